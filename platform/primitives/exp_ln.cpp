// Exponential and natural logarithm of planes.
#include <cstddef>
#include <cstdint>

#include "platform/primitives/argument_checks.h"
#include "platform/primitives/imaging_primitives.h"
#include "platform/primitives/plane_bands.h"
#include "platform/primitives/pointwise_kernels.h"

using umbrix_primitives::CheckPlanes;
using umbrix_primitives::RowOf;

namespace {

using RowKernel = void (*)(const float*, float*, std::size_t);

// Shared by e^x and ln x; kernel is the dispatched row function, and pSrc may equal pDst for the
// in-place forms.
IppStatus MapPlane(RowKernel kernel, const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep, IppiSize roi) {
  const IppStatus status = CheckPlanes({pSrc, pDst}, roi, {srcStep, dstStep});
  if (status != ippStsNoErr) {
    return status;
  }
  // About three times a copy's time a pixel, measured.
  umbrix_primitives::ForEachRowBand(roi.height, std::int64_t{3} * roi.width, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      kernel(RowOf(pSrc, srcStep, y), RowOf(pDst, dstStep, y), static_cast<std::size_t>(roi.width));
    }
  });
  return ippStsNoErr;
}

}  // namespace

// In place; arguments above 88.72283172607421875 give +inf and NaN passes through unchanged.
IppStatus ippiExp_32f_C1IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize) {
  return MapPlane(umbrix_primitives::ExpRow, pSrcDst, srcDstStep, pSrcDst, srcDstStep, roiSize);
}

// In place; 0 gives -inf, negatives give NaN, +inf stays +inf and NaN passes through.
IppStatus ippiLn_32f_C1IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize) {
  return MapPlane(umbrix_primitives::LnRow, pSrcDst, srcDstStep, pSrcDst, srcDstStep, roiSize);
}

// Same kernel and edge cases as the in-place form, into a separate destination.
IppStatus ippiLn_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep, IppiSize roiSize) {
  return MapPlane(umbrix_primitives::LnRow, pSrc, srcStep, pDst, dstStep, roiSize);
}
