// Arithmetic with a constant and between planes.
#include <cstddef>

#include "platform/primitives/argument_checks.h"
#include "platform/primitives/imaging_primitives.h"
#include "platform/primitives/pointwise_kernels.h"

using umbrix_primitives::CheckPlanes;
using umbrix_primitives::ConstOp;
using umbrix_primitives::PlaneOp;
using umbrix_primitives::RowOf;
using umbrix_primitives::StreamsPay;

namespace {

IppStatus ConstOpPlane(ConstOp op, const Ipp32f* pSrc, int srcStep, Ipp32f value, Ipp32f* pDst, int dstStep,
                       IppiSize roi) {
  const IppStatus status = CheckPlanes({pSrc, pDst}, roi, {srcStep, dstStep});
  if (status != ippStsNoErr) {
    return status;
  }
  const bool stream = StreamsPay({pDst, dstStep}, {{pSrc, srcStep}}, roi);
  for (int y = 0; y < roi.height; ++y) {
    umbrix_primitives::ConstOpRow(op, RowOf(pSrc, srcStep, y), value, RowOf(pDst, dstStep, y),
                                  static_cast<std::size_t>(roi.width), stream);
  }
  return ippStsNoErr;
}

IppStatus DivCPlane(const Ipp32f* pSrc, int srcStep, Ipp32f value, Ipp32f* pDst, int dstStep, IppiSize roi) {
  const IppStatus status = CheckPlanes({pSrc, pDst}, roi, {srcStep, dstStep});
  if (status != ippStsNoErr) {
    return status;
  }
  if (value == 0.0f) {
    return ippStsDivByZeroErr;
  }
  // One reciprocal rounded to float, then products: callers rely on exactly
  // this rounding, and 1/inf = 0, 1/NaN = NaN follow from it.
  return ConstOpPlane(ConstOp::kMul, pSrc, srcStep, 1.0f / value, pDst, dstStep, roi);
}

// d = a op b, row by row.
IppStatus PlaneOpPlane(PlaneOp op, const Ipp32f* pA, int aStep, const Ipp32f* pB, int bStep, Ipp32f* pDst,
                       int dstStep, IppiSize roi) {
  const IppStatus status = CheckPlanes({pA, pB, pDst}, roi, {aStep, bStep, dstStep});
  if (status != ippStsNoErr) {
    return status;
  }
  const bool stream = StreamsPay({pDst, dstStep}, {{pA, aStep}, {pB, bStep}}, roi);
  bool zeroDivisor = false;
  for (int y = 0; y < roi.height; ++y) {
    zeroDivisor |= umbrix_primitives::PlaneOpRow(op, RowOf(pA, aStep, y), RowOf(pB, bStep, y), RowOf(pDst, dstStep, y),
                                                 static_cast<std::size_t>(roi.width), stream);
  }
  return zeroDivisor ? ippStsDivByZero : ippStsNoErr;
}

}  // namespace

IppStatus ippiAddC_32f_C1IR(Ipp32f value, Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize) {
  return ConstOpPlane(ConstOp::kAdd, pSrcDst, srcDstStep, value, pSrcDst, srcDstStep, roiSize);
}
IppStatus ippiSubC_32f_C1IR(Ipp32f value, Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize) {
  return ConstOpPlane(ConstOp::kSub, pSrcDst, srcDstStep, value, pSrcDst, srcDstStep, roiSize);
}
IppStatus ippiMulC_32f_C1IR(Ipp32f value, Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize) {
  return ConstOpPlane(ConstOp::kMul, pSrcDst, srcDstStep, value, pSrcDst, srcDstStep, roiSize);
}
IppStatus ippiDivC_32f_C1IR(Ipp32f value, Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize) {
  return DivCPlane(pSrcDst, srcDstStep, value, pSrcDst, srcDstStep, roiSize);
}

IppStatus ippiAddC_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f value, Ipp32f* pDst, int dstStep,
                           IppiSize roiSize) {
  return ConstOpPlane(ConstOp::kAdd, pSrc, srcStep, value, pDst, dstStep, roiSize);
}
IppStatus ippiSubC_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f value, Ipp32f* pDst, int dstStep,
                           IppiSize roiSize) {
  return ConstOpPlane(ConstOp::kSub, pSrc, srcStep, value, pDst, dstStep, roiSize);
}
IppStatus ippiMulC_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f value, Ipp32f* pDst, int dstStep,
                           IppiSize roiSize) {
  return ConstOpPlane(ConstOp::kMul, pSrc, srcStep, value, pDst, dstStep, roiSize);
}
IppStatus ippiDivC_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f value, Ipp32f* pDst, int dstStep,
                           IppiSize roiSize) {
  return DivCPlane(pSrc, srcStep, value, pDst, dstStep, roiSize);
}

IppStatus ippiAdd_32f_C1IR(const Ipp32f* pSrc, int srcStep, Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize) {
  return PlaneOpPlane(PlaneOp::kAdd, pSrcDst, srcDstStep, pSrc, srcStep, pSrcDst, srcDstStep, roiSize);
}
IppStatus ippiSub_32f_C1IR(const Ipp32f* pSrc, int srcStep, Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize) {
  return PlaneOpPlane(PlaneOp::kSub, pSrcDst, srcDstStep, pSrc, srcStep, pSrcDst, srcDstStep, roiSize);
}
IppStatus ippiMul_32f_C1IR(const Ipp32f* pSrc, int srcStep, Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize) {
  return PlaneOpPlane(PlaneOp::kMul, pSrcDst, srcDstStep, pSrc, srcStep, pSrcDst, srcDstStep, roiSize);
}

// The second source is the left operand.
IppStatus ippiAdd_32f_C1R(const Ipp32f* pSrc1, int src1Step, const Ipp32f* pSrc2, int src2Step, Ipp32f* pDst,
                          int dstStep, IppiSize roiSize) {
  return PlaneOpPlane(PlaneOp::kAdd, pSrc2, src2Step, pSrc1, src1Step, pDst, dstStep, roiSize);
}
IppStatus ippiSub_32f_C1R(const Ipp32f* pSrc1, int src1Step, const Ipp32f* pSrc2, int src2Step, Ipp32f* pDst,
                          int dstStep, IppiSize roiSize) {
  return PlaneOpPlane(PlaneOp::kSub, pSrc2, src2Step, pSrc1, src1Step, pDst, dstStep, roiSize);
}
IppStatus ippiMul_32f_C1R(const Ipp32f* pSrc1, int src1Step, const Ipp32f* pSrc2, int src2Step, Ipp32f* pDst,
                          int dstStep, IppiSize roiSize) {
  return PlaneOpPlane(PlaneOp::kMul, pSrc2, src2Step, pSrc1, src1Step, pDst, dstStep, roiSize);
}
IppStatus ippiDiv_32f_C1R(const Ipp32f* pSrc1, int src1Step, const Ipp32f* pSrc2, int src2Step, Ipp32f* pDst,
                          int dstStep, IppiSize roiSize) {
  return PlaneOpPlane(PlaneOp::kDiv, pSrc2, src2Step, pSrc1, src1Step, pDst, dstStep, roiSize);
}

IppStatus ippsDivCRev_32f_I(Ipp32f value, Ipp32f* pSrcDst, int len) {
  if (pSrcDst == nullptr) {
    return ippStsNullPtrErr;
  }
  if (len <= 0) {
    return ippStsSizeErr;
  }
  return umbrix_primitives::DivCRevRow(value, pSrcDst, static_cast<std::size_t>(len)) ? ippStsDivByZero
                                                                                      : ippStsNoErr;
}
