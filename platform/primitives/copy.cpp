// Plane copy.
#include <cstring>

#include "platform/primitives/argument_checks.h"
#include "platform/primitives/imaging_primitives.h"
#include "platform/primitives/plane_bands.h"

using umbrix_primitives::CheckPlanes;
using umbrix_primitives::RowOf;

IppStatus ippiCopy_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep, IppiSize roiSize) {
  const IppStatus status = CheckPlanes({pSrc, pDst}, roiSize, {srcStep, dstStep});
  if (status != ippStsNoErr) {
    return status;
  }
  // memmove: a copy onto itself is allowed. Bits move untouched, NaN
  // payloads included.
  const std::size_t rowBytes = static_cast<std::size_t>(roiSize.width) * sizeof(Ipp32f);
  // Each band moves its own rows in ascending order, weighted by the row width.
  umbrix_primitives::ForEachRowBand(roiSize.height, roiSize.width, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      std::memmove(RowOf(pDst, dstStep, y), RowOf(pSrc, srcStep, y), rowBytes);
    }
  });
  return ippStsNoErr;
}
