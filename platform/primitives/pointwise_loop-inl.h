// Lane-wise loops shared by the point-wise kernels: whole vectors, then one
// lane at a time, so that nothing past the n-th float is read or written
// and the remainder gets the same instructions as the vector lanes.

// Per-target include guard.
#if defined(UMBRIX_POINTWISE_LOOP_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef UMBRIX_POINTWISE_LOOP_INL_H_
#undef UMBRIX_POINTWISE_LOOP_INL_H_
#else
#define UMBRIX_POINTWISE_LOOP_INL_H_
#endif

#include <cstddef>

#include "hwy/highway.h"

HWY_BEFORE_NAMESPACE();
namespace umbrix_primitives {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// d[i] = op(tag, s[i]).
template <class Op>
HWY_INLINE void MapRow(const float* s, float* d, size_t n, const Op& op) {
  const hn::ScalableTag<float> df;
  const size_t lanes = hn::Lanes(df);
  size_t i = 0;
  for (; i + 2 * lanes <= n; i += 2 * lanes) {
    const auto v0 = hn::LoadU(df, s + i);
    const auto v1 = hn::LoadU(df, s + i + lanes);
    hn::StoreU(op(df, v0), df, d + i);
    hn::StoreU(op(df, v1), df, d + i + lanes);
  }
  for (; i + lanes <= n; i += lanes) {
    hn::StoreU(op(df, hn::LoadU(df, s + i)), df, d + i);
  }
  const hn::CappedTag<float, 1> d1;
  for (; i < n; ++i) {
    hn::StoreU(op(d1, hn::LoadU(d1, s + i)), d1, d + i);
  }
}

// d[i] = op(tag, a[i], b[i]).
template <class Op>
HWY_INLINE void MapRow2(const float* a, const float* b, float* d, size_t n, const Op& op) {
  const hn::ScalableTag<float> df;
  const size_t lanes = hn::Lanes(df);
  size_t i = 0;
  for (; i + 2 * lanes <= n; i += 2 * lanes) {
    const auto va0 = hn::LoadU(df, a + i);
    const auto vb0 = hn::LoadU(df, b + i);
    const auto va1 = hn::LoadU(df, a + i + lanes);
    const auto vb1 = hn::LoadU(df, b + i + lanes);
    hn::StoreU(op(df, va0, vb0), df, d + i);
    hn::StoreU(op(df, va1, vb1), df, d + i + lanes);
  }
  for (; i + lanes <= n; i += lanes) {
    const auto va = hn::LoadU(df, a + i);
    const auto vb = hn::LoadU(df, b + i);
    hn::StoreU(op(df, va, vb), df, d + i);
  }
  const hn::CappedTag<float, 1> d1;
  for (; i < n; ++i) {
    const auto va = hn::LoadU(d1, a + i);
    const auto vb = hn::LoadU(d1, b + i);
    hn::StoreU(op(d1, va, vb), d1, d + i);
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace umbrix_primitives
HWY_AFTER_NAMESPACE();

#endif  // UMBRIX_POINTWISE_LOOP_INL_H_
