// Vector kernels of the general row and column filters, dispatched to the
// best code path of this processor. Every path gives the same bits: the sum
// runs over the taps in order, each product rounded, with no fused steps.
#pragma once

#include <cstdint>

namespace umbrix_primitives {

// out[x] = sum_{k=0..n-1} c[k] * src[x - k] for x in [0, count);
// reads src[1 - n, count).
void FilterRow(const float* src, const float* c, int n, float* out, int64_t count);

// out[x] = sum_{k=0..n-1} c[k] * (src - k rows)[x], rows stepBytes apart, for
// x in [0, count); reads columns [0, count) of those n rows.
void FilterColumn(const float* src, int64_t stepBytes, const float* c, int n, float* out, int64_t count);

}  // namespace umbrix_primitives
