// Arithmetic with a constant and between planes.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/primitives/argument_checks.h"
#include "platform/primitives/imaging_primitives.h"
#include "platform/primitives/plane_bands.h"
#include "platform/primitives/pointwise_kernels.h"

using umbrix_primitives::BandFlag;
using umbrix_primitives::CheckPlanes;
using umbrix_primitives::ForEachRowBand;
using umbrix_primitives::ConstOp;
using umbrix_primitives::PlaneOp;
using umbrix_primitives::RowOf;
using umbrix_primitives::StreamsPay;

namespace {

// Shared by the in-place and out-of-place constant variants: pSrc may equal pDst with the same
// step, since each row is read and written by one ConstOpRow call.
IppStatus ConstOpPlane(ConstOp op, const Ipp32f* pSrc, int srcStep, Ipp32f value, Ipp32f* pDst, int dstStep,
                       IppiSize roi) {
  const IppStatus status = CheckPlanes({pSrc, pDst}, roi, {srcStep, dstStep});
  if (status != ippStsNoErr) {
    return status;
  }
  // The streaming choice is made once for the whole plane, so every band and row writes its pixels
  // the same way.
  const bool stream = StreamsPay({pDst, dstStep}, {{pSrc, srcStep}}, roi);
  // ForEachRowBand hands out disjoint row ranges [y0, y1) weighted by roi.width; each call touches
  // only those rows of pDst, and the lambda reads the arguments by reference.
  ForEachRowBand(roi.height, roi.width, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      umbrix_primitives::ConstOpRow(op, RowOf(pSrc, srcStep, y), value, RowOf(pDst, dstStep, y),
                                    static_cast<std::size_t>(roi.width), stream);
    }
  });
  return ippStsNoErr;
}

// Plane checks run before the zero test, so a bad pointer or size is reported ahead of a zero
// divisor; on either error nothing is written.
IppStatus DivCPlane(const Ipp32f* pSrc, int srcStep, Ipp32f value, Ipp32f* pDst, int dstStep, IppiSize roi) {
  const IppStatus status = CheckPlanes({pSrc, pDst}, roi, {srcStep, dstStep});
  if (status != ippStsNoErr) {
    return status;
  }
  // Also true for -0.0f; NaN and infinities pass on to the reciprocal.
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
  // pA is always the left operand and pB the right, so d = pA - pB and d = pA / pB.
  const IppStatus status = CheckPlanes({pA, pB, pDst}, roi, {aStep, bStep, dstStep});
  if (status != ippStsNoErr) {
    return status;
  }
  const bool stream = StreamsPay({pDst, dstStep}, {{pA, aStep}, {pB, bStep}}, roi);
  // Collects the zero-divisor result across bands; only kDiv rows can raise it.
  BandFlag zeroDivisor;
  ForEachRowBand(roi.height, roi.width, [&](int y0, int y1) {
    // Gathered per band, so the shared flag is touched once per band rather than once per row.
    bool met = false;
    for (int y = y0; y < y1; ++y) {
      // PlaneOpRow writes the whole row even when a divisor lane is zero, leaving the IEEE
      // quotient there, and returns true for that row.
      met |= umbrix_primitives::PlaneOpRow(op, RowOf(pA, aStep, y), RowOf(pB, bStep, y), RowOf(pDst, dstStep, y),
                                           static_cast<std::size_t>(roi.width), stream);
    }
    zeroDivisor.RaiseIf(met);
  });
  // Unlike ippStsDivByZeroErr from DivCPlane, this status comes back after the full plane has been
  // written.
  return zeroDivisor.Raised() ? ippStsDivByZero : ippStsNoErr;
}

}  // namespace

// The in-place forms pass the same pointer and step as both source and destination.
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
  // Same reciprocal path and zero check as the out-of-place DivC.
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

// pSrcDst is the left operand: pSrcDst = pSrcDst op pSrc, so Sub leaves pSrcDst - pSrc.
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
  // dst = src2 - src1; for example src2 = 5, src1 = 2 gives 3.
  return PlaneOpPlane(PlaneOp::kSub, pSrc2, src2Step, pSrc1, src1Step, pDst, dstStep, roiSize);
}
IppStatus ippiMul_32f_C1R(const Ipp32f* pSrc1, int src1Step, const Ipp32f* pSrc2, int src2Step, Ipp32f* pDst,
                          int dstStep, IppiSize roiSize) {
  return PlaneOpPlane(PlaneOp::kMul, pSrc2, src2Step, pSrc1, src1Step, pDst, dstStep, roiSize);
}
IppStatus ippiDiv_32f_C1R(const Ipp32f* pSrc1, int src1Step, const Ipp32f* pSrc2, int src2Step, Ipp32f* pDst,
                          int dstStep, IppiSize roiSize) {
  // dst = src2 / src1, so zeros in pSrc1 raise ippStsDivByZero while the quotients are still
  // written.
  return PlaneOpPlane(PlaneOp::kDiv, pSrc2, src2Step, pSrc1, src1Step, pDst, dstStep, roiSize);
}

// Replaces each of the len floats p[i] with value / p[i]; a null pointer is checked before the
// length.
IppStatus ippsDivCRev_32f_I(Ipp32f value, Ipp32f* pSrcDst, int len) {
  if (pSrcDst == nullptr) {
    return ippStsNullPtrErr;
  }
  if (len <= 0) {
    return ippStsSizeErr;
  }
  // Ranges start on multiples of kChunk floats (4 KB), a whole number of
  // vectors on every code path, so each float is divided in the same vector
  // lane or scalar step as in one pass over all of them; only the last range
  // has a scalar tail, the same one.
  constexpr std::int64_t kChunk = 1024;
  // Rounds up: len 2500 gives 3 chunks, the last holding 452 floats.
  const std::int64_t chunks = (static_cast<std::int64_t>(len) + kChunk - 1) / kChunk;
  // At least one chunk per range even when MinFloatsPerBand() is below kChunk.
  const std::int64_t minChunks = std::max<std::int64_t>(umbrix_primitives::MinFloatsPerBand() / kChunk, 1);
  const umbrix_primitives::Split split{chunks, minChunks, 0, 0};
  BandFlag zeroDivisor;
  // The work-area argument is unused here; each call owns chunks [begin, end) and writes only
  // those floats.
  umbrix_primitives::ParallelFor(split, [&](std::int64_t begin, std::int64_t end, void*) {
    const std::int64_t first = begin * kChunk;
    // Clamped to len so the final range stops at the vector end: with len 2500, range [2, 3)
    // covers floats 2048 to 2500.
    const std::int64_t last = std::min<std::int64_t>(end * kChunk, len);
    // A zero element becomes value / 0 (an infinity, or NaN when value is 0 or NaN) and raises the
    // flag for this range.
    zeroDivisor.RaiseIf(
        umbrix_primitives::DivCRevRow(value, pSrcDst + first, static_cast<std::size_t>(last - first)));
  });
  return zeroDivisor.Raised() ? ippStsDivByZero : ippStsNoErr;
}
