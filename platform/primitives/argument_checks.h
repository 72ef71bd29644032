// Shared argument checks and row addressing for the plane primitives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "platform/primitives/imaging_primitives.h"

namespace umbrix_primitives {

// Checks in the order callers can tell apart: pointers, region, then steps.
// A step must hold a row of the region and keep every row float-aligned.
inline IppStatus CheckPlanes(std::initializer_list<const void*> planes, IppiSize roi,
                             std::initializer_list<int> steps) {
  for (const void* plane : planes) {
    if (plane == nullptr) {
      return ippStsNullPtrErr;
    }
  }
  if (roi.width <= 0 || roi.height <= 0) {
    return ippStsSizeErr;
  }
  for (int step : steps) {
    if (step <= 0 || step % 4 != 0 || step < int64_t{4} * roi.width) {
      return ippStsStepErr;
    }
  }
  return ippStsNoErr;
}

// Row y of a plane; 64-bit offsets, since y * step can pass 2^31.
inline const Ipp32f* RowOf(const Ipp32f* plane, int step, int y) {
  return reinterpret_cast<const Ipp32f*>(reinterpret_cast<const unsigned char*>(plane) +
                                         static_cast<std::ptrdiff_t>(y) * step);
}
inline Ipp32f* RowOf(Ipp32f* plane, int step, int y) {
  return reinterpret_cast<Ipp32f*>(reinterpret_cast<unsigned char*>(plane) + static_cast<std::ptrdiff_t>(y) * step);
}

}  // namespace umbrix_primitives
