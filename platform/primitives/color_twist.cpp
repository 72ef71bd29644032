// Affine colour transform of three planes.
#include <cstddef>
#include <cstdint>

#include "platform/primitives/argument_checks.h"
#include "platform/primitives/imaging_primitives.h"
#include "platform/primitives/plane_bands.h"
#include "platform/primitives/pointwise_kernels.h"

using umbrix_primitives::CheckPlanes;
using umbrix_primitives::RowOf;

// Computes dst[c] = t[c][0]*s0 + t[c][1]*s1 + t[c][2]*s2 + t[c][3] per pixel; the three sources
// share srcStep and the three destinations share dstStep.
IppStatus ippiColorTwist_32f_P3R(const Ipp32f* const pSrc[3], int srcStep, Ipp32f* const pDst[3], int dstStep,
                                 IppiSize roiSize, const Ipp32f twist[3][4]) {
  // The outer arrays are checked first, because CheckPlanes reads their entries.
  if (pSrc == nullptr || pDst == nullptr || twist == nullptr) {
    return ippStsNullPtrErr;
  }
  const IppStatus status =
      CheckPlanes({pSrc[0], pSrc[1], pSrc[2], pDst[0], pDst[1], pDst[2]}, roiSize, {srcStep, dstStep});
  if (status != ippStsNoErr) {
    return status;
  }
  // Every destination must stay clear of every source to stream.
  bool stream = true;
  // Once one destination fails, the && skips the remaining checks.
  for (int c = 0; c < 3; ++c) {
    stream = stream && umbrix_primitives::StreamsPay({pDst[c], dstStep},
                                                     {{pSrc[0], srcStep}, {pSrc[1], srcStep}, {pSrc[2], srcStep}},
                                                     roiSize);
  }
  // Three planes in and three out: a row weighs three copies' rows.
  umbrix_primitives::ForEachRowBand(roiSize.height, std::int64_t{3} * roiSize.width, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const float* const src[3] = {RowOf(pSrc[0], srcStep, y), RowOf(pSrc[1], srcStep, y),
                                   RowOf(pSrc[2], srcStep, y)};
      float* const dst[3] = {RowOf(pDst[0], dstStep, y), RowOf(pDst[1], dstStep, y), RowOf(pDst[2], dstStep, y)};
      // The kernel still falls back to ordinary stores when the three destination rows sit
      // differently against the vector boundaries.
      umbrix_primitives::ColorTwistRow(src, dst, static_cast<std::size_t>(roiSize.width), twist, stream);
    }
  });
  return ippStsNoErr;
}
