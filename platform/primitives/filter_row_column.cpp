// General 1-D filters along rows and along columns. The source may point into
// a bigger, bordered plane: reads before it are the caller's to make valid.
#include <cstddef>
#include <cstdint>

#include "platform/primitives/argument_checks.h"
#include "platform/primitives/filter_kernels.h"
#include "platform/primitives/imaging_primitives.h"
#include "platform/primitives/plane_bands.h"

using umbrix_primitives::CheckPlanes;
using umbrix_primitives::ForEachRowBand;
using umbrix_primitives::RowOf;

namespace {

// Check order: a null kernel is reported before any plane error, and the kernel size is checked
// last.
IppStatus CheckFilter(const Ipp32f* pSrc, int srcStep, const Ipp32f* pDst, int dstStep, IppiSize roi,
                      const Ipp32f* pKernel, int kernelSize) {
  if (pKernel == nullptr) {
    return ippStsNullPtrErr;
  }
  const IppStatus status = CheckPlanes({pSrc, pDst}, roi, {srcStep, dstStep});
  if (status != ippStsNoErr) {
    return status;
  }
  // Only the lower bound is enforced; kernelSize 0 or below gives ippStsKernelSizeErr.
  return kernelSize > 0 ? ippStsNoErr : ippStsKernelSizeErr;
}

// A row's weight for banding: a 5-tap pass measured about twice a copy's
// time a pixel, and the time grows with the taps.
std::int64_t FilterRowWork(int width, int kernelSize) {
  // Width 1000 with 5 taps weighs 1000 * 3 = 3000, with 1 tap 1000; 64-bit, so it cannot overflow.
  return std::int64_t{width} * ((std::int64_t{kernelSize} + 1) / 2);
}

}  // namespace

IppStatus ippiFilterRow_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep, IppiSize dstRoiSize,
                                const Ipp32f* pKernel, int kernelSize, int xAnchor) {
  const IppStatus status = CheckFilter(pSrc, srcStep, pDst, dstStep, dstRoiSize, pKernel, kernelSize);
  if (status != ippStsNoErr) {
    return status;
  }
  ForEachRowBand(dstRoiSize.height, FilterRowWork(dstRoiSize.width, kernelSize), [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      // Shifting the source by xAnchor makes output x read columns x + xAnchor - (n - 1) to x +
      // xAnchor; with n = 3 and xAnchor = 1 that is x - 1 to x + 1, with c[0] on x + 1.
      umbrix_primitives::FilterRow(RowOf(pSrc, srcStep, y) + static_cast<std::ptrdiff_t>(xAnchor), pKernel,
                                   kernelSize, RowOf(pDst, dstStep, y), dstRoiSize.width);
    }
  });
  return ippStsNoErr;
}

IppStatus ippiFilterColumn_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep, IppiSize dstRoiSize,
                                   const Ipp32f* pKernel, int kernelSize, int yAnchor) {
  const IppStatus status = CheckFilter(pSrc, srcStep, pDst, dstStep, dstRoiSize, pKernel, kernelSize);
  if (status != ippStsNoErr) {
    return status;
  }
  // Moves yAnchor rows down in bytes, with the product in ptrdiff_t; since FilterColumn reads rows
  // above, output row y uses source rows y + yAnchor - (n - 1) to y + yAnchor.
  const auto* anchored =
      reinterpret_cast<const Ipp32f*>(reinterpret_cast<const unsigned char*>(pSrc) +
                                      static_cast<std::ptrdiff_t>(yAnchor) * srcStep);
  ForEachRowBand(dstRoiSize.height, FilterRowWork(dstRoiSize.width, kernelSize), [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      // srcStep is passed as the byte distance between taps, so the kernel steps upward by whole
      // source rows.
      umbrix_primitives::FilterColumn(RowOf(anchored, srcStep, y), srcStep, pKernel, kernelSize,
                                      RowOf(pDst, dstStep, y), dstRoiSize.width);
    }
  });
  return ippStsNoErr;
}
