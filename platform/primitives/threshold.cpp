// Two-sided threshold of a plane.
#include <cstddef>

#include "platform/primitives/argument_checks.h"
#include "platform/primitives/imaging_primitives.h"
#include "platform/primitives/plane_bands.h"
#include "platform/primitives/pointwise_kernels.h"

using umbrix_primitives::CheckPlanes;
using umbrix_primitives::RowOf;

IppStatus ippiThreshold_LTValGTVal_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                           IppiSize roiSize, Ipp32f thresholdLT, Ipp32f valueLT,
                                           Ipp32f thresholdGT, Ipp32f valueGT) {
  // Pointers, size and steps are checked before any pixel is written, and a failure is returned
  // unchanged.
  const IppStatus status = CheckPlanes({pSrc, pDst}, roiSize, {srcStep, dstStep});
  if (status != ippStsNoErr) {
    return status;
  }
  // Crossed bounds are refused; a NaN bound is not, it compares false.
  if (thresholdLT > thresholdGT) {
    // Equal bounds pass, and then only pixels equal to that bound keep their value.
    return ippStsThresholdErr;
  }
  const bool stream = umbrix_primitives::StreamsPay({pDst, dstStep}, {{pSrc, srcStep}}, roiSize);
  // Rows are handed out in bands [y0, y1), and each row's result depends only on that row.
  umbrix_primitives::ForEachRowBand(roiSize.height, roiSize.width, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      umbrix_primitives::ThresholdRow(RowOf(pSrc, srcStep, y), RowOf(pDst, dstStep, y),
                                      static_cast<std::size_t>(roiSize.width), thresholdLT, valueLT, thresholdGT,
                                      valueGT, stream);
    }
  });
  return ippStsNoErr;
}

IppStatus ippiThreshold_LTValGTVal_32f_C1IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize, Ipp32f thresholdLT,
                                            Ipp32f valueLT, Ipp32f thresholdGT, Ipp32f valueGT) {
  return ippiThreshold_LTValGTVal_32f_C1R(pSrcDst, srcDstStep, pSrcDst, srcDstStep, roiSize, thresholdLT, valueLT,
                                          thresholdGT, valueGT);
}
