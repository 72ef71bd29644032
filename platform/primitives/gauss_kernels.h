// Vector kernels of the Gaussian blur, dispatched to the best code path of
// this processor. Callers guarantee every read and write stated here is valid.
#pragma once

#include <cstdint>

namespace umbrix_primitives {

// out[x] = h[0]*src[x] + sum_{j=1..r} h[j]*(src[x-j] + src[x+j]) for
// x in [0, count); reads src[-r, count + r). count is a multiple of 64.
void BlurRow(const float* src, const float* h, int r, float* out, int64_t count);

// out[x] = h[0]*rows[r][x] + sum_{j=1..r} h[j]*(rows[r-j][x] + rows[r+j][x])
// for x in [0, count); any count > 0. Each row is readable to count rounded
// up to 64, so the last vector may load past count but stores only to it.
void BlurColumn(const float* const* rows, const float* h, int r, float* out, int64_t count);

}  // namespace umbrix_primitives
