// Copy of a plane into a larger one, the margin repeating the nearest edge pixel.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/primitives/argument_checks.h"
#include "platform/primitives/imaging_primitives.h"
#include "platform/primitives/plane_bands.h"

using umbrix_primitives::CheckPlanes;
using umbrix_primitives::RowOf;

// The source and destination are checked separately, each against its own size and step.
IppStatus ippiCopyReplicateBorder_32f_C1R(const Ipp32f* pSrc, int srcStep, IppiSize srcRoiSize, Ipp32f* pDst,
                                          int dstStep, IppiSize dstRoiSize, int topBorderHeight,
                                          int leftBorderWidth) {
  IppStatus status = CheckPlanes({pSrc}, srcRoiSize, {srcStep});
  if (status == ippStsNoErr) {
    status = CheckPlanes({pDst}, dstRoiSize, {dstStep});
  }
  if (status != ippStsNoErr) {
    return status;
  }
  // 64-bit, so a huge border cannot wrap around and pass the fit check.
  const int64_t top = topBorderHeight;
  const int64_t left = leftBorderWidth;
  const int64_t sw = srcRoiSize.width;
  const int sh = srcRoiSize.height;
  const int64_t dw = dstRoiSize.width;
  // All terms are 64-bit; for example a 4x3 source with top 2 fits a destination of height 6,
  // since 2 + 3 <= 6.
  if (top < 0 || left < 0 || top + sh > dstRoiSize.height || left + sw > dw) {
    return ippStsSizeErr;
  }
  umbrix_primitives::ForEachRowBand(dstRoiSize.height, dw, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      // Rows above the source repeat row 0 and rows below repeat row sh - 1: with top 2 and sh 3,
      // destination rows 0 and 1 read row 0 and row 5 reads row 2.
      const Ipp32f* in = RowOf(pSrc, srcStep, std::clamp(y - topBorderHeight, 0, sh - 1));
      Ipp32f* out = RowOf(pDst, dstStep, y);
      // The left margin takes the row's first pixel, the middle is copied, and the right margin of
      // dw - left - sw pixels takes its last.
      std::fill(out, out + left, in[0]);
      std::memcpy(out + left, in, static_cast<size_t>(sw) * sizeof(Ipp32f));
      std::fill(out + left + sw, out + dw, in[sw - 1]);
    }
  });
  return ippStsNoErr;
}
