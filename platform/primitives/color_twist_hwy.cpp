// Vector kernel of the colour twist.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/primitives/color_twist_hwy.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep

#include "hwy/highway.h"
#include "platform/primitives/pointwise_kernels.h"
#include "platform/primitives/pointwise_loop-inl.h"

HWY_BEFORE_NAMESPACE();
namespace umbrix_primitives {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Separate multiplies and adds in a fixed order: a fused multiply-add would
// round differently from one code path to the next.
template <class D, class Put>
HWY_INLINE void TwistAt(D tag, const float* const s[3], float* const d[3], size_t i, const float t[3][4],
                        const Put& put) {
  const auto s0 = hn::LoadU(tag, s[0] + i);
  const auto s1 = hn::LoadU(tag, s[1] + i);
  const auto s2 = hn::LoadU(tag, s[2] + i);
  hn::Vec<D> out[3];
  for (int c = 0; c < 3; ++c) {
    const auto sum01 = hn::Add(hn::Mul(hn::Set(tag, t[c][0]), s0), hn::Mul(hn::Set(tag, t[c][1]), s1));
    const auto sum012 = hn::Add(sum01, hn::Mul(hn::Set(tag, t[c][2]), s2));
    out[c] = hn::Add(sum012, hn::Set(tag, t[c][3]));
  }
  for (int c = 0; c < 3; ++c) {
    put(out[c], tag, d[c] + i);
  }
}

template <bool kStream>
void TwistRow(const float* const s[3], float* const d[3], size_t n, const float t[3][4]) {
  ForEachVector<kStream>(d[0], n, [&](auto tag, size_t i, const auto& put) { TwistAt(tag, s, d, i, t, put); });
}

void ColorTwistRowImpl(const float* const s[3], float* const d[3], size_t n, const float twist[3][4], bool stream) {
  // A local copy: the stores could alias the caller's matrix, which would
  // force a reload of every coefficient on every step.
  float t[3][4];
  for (int c = 0; c < 3; ++c) {
    for (int k = 0; k < 4; ++k) {
      t[c][k] = twist[c][k];
    }
  }
  // The three destinations share one head only when they sit alike
  // against the vector boundaries.
  const size_t head = FloatsToVectorBoundary(d[0], n);
  if (stream && head == FloatsToVectorBoundary(d[1], n) && head == FloatsToVectorBoundary(d[2], n)) {
    TwistRow<true>(s, d, n, t);
  } else {
    TwistRow<false>(s, d, n, t);
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace umbrix_primitives
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace umbrix_primitives {

HWY_EXPORT(ColorTwistRowImpl);

void ColorTwistRow(const float* const s[3], float* const d[3], std::size_t n, const float twist[3][4],
                   bool stream) {
  HWY_DYNAMIC_DISPATCH(ColorTwistRowImpl)(s, d, n, twist, stream);
}

}  // namespace umbrix_primitives
#endif  // HWY_ONCE
