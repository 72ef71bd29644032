// Vector kernels of the Gaussian blur, dispatched to the best code path of
// this processor. Callers guarantee every read and write stated here is valid.
#pragma once

#include <cstdint>

namespace umbrix_primitives {

// out[x] = h[0]*src[x] + sum_{j=1..r} h[j]*(src[x-j] + src[x+j]) for
// x in [0, count); reads src[-r, count + r). count is a multiple of 64.
void BlurRow(const float* src, const float* h, int r, float* out, int64_t count);

// out[x - offset] = h[0]*rows[r][x] + sum_{j=1..r} h[j]*(rows[r-j][x] + rows[r+j][x])
// for x in [offset, offset + count); offset is a multiple of 64, count > 0.
// Each row is readable to offset + count rounded up to 64, so the last
// vector may load past the end but stores only up to out[count - 1].
void BlurColumn(const float* const* rows, int64_t offset, const float* h, int r, float* out, int64_t count);

// Two neighbouring output rows at once: out0 centred on rows[r], out1 on
// rows[r+1], from the 2r+2 rows rows[0..2r+1], with the same reach.
void BlurColumnPair(const float* const* rows, int64_t offset, const float* h, int r, float* out0, float* out1,
                    int64_t count);

}  // namespace umbrix_primitives
