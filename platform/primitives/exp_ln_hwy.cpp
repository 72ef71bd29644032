// Vector kernels of e^x and ln x: Highway's approximations, with the edges
// they do not cover settled exactly.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/primitives/exp_ln_hwy.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep

#include <limits>

#include "hwy/contrib/math/math-inl.h"
#include "hwy/highway.h"
#include "platform/primitives/pointwise_kernels.h"
#include "platform/primitives/pointwise_loop-inl.h"

HWY_BEFORE_NAMESPACE();
namespace umbrix_primitives {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The largest float whose e^x rounds to a finite float.
constexpr float kLargestFiniteExpArg = 88.72283172607421875f;
// Highway's Exp converts x / ln 2 to an integer and builds powers of two
// from it: it is only sound for moderate arguments, so larger magnitudes
// (whose results are 0 or infinity anyway) never reach it.
constexpr float kExpArgLow = -120.0f;
constexpr float kExpArgHigh = 100.0f;

template <class D, class V>
HWY_INLINE V ExpExact(D tag, V x) {
  // Ordinary pixels skip the edge work; the result is the same either way.
  const auto ordinary = hn::And(hn::Ge(x, hn::Set(tag, kExpArgLow)), hn::Le(x, hn::Set(tag, kLargestFiniteExpArg)));
  if (HWY_LIKELY(hn::AllTrue(tag, ordinary))) {
    return hn::Exp(tag, x);
  }
  const auto nan = hn::IsNaN(x);
  const V bounded = hn::Min(hn::Max(hn::IfThenZeroElse(nan, x), hn::Set(tag, kExpArgLow)), hn::Set(tag, kExpArgHigh));
  V y = hn::Exp(tag, bounded);
  y = hn::IfThenElse(hn::Gt(x, hn::Set(tag, kLargestFiniteExpArg)), hn::Set(tag, std::numeric_limits<float>::infinity()), y);
  return hn::IfThenElse(nan, x, y);
}

template <class D, class V>
HWY_INLINE V LnExact(D tag, V x) {
  const V zero = hn::Zero(tag);
  const V inf = hn::Set(tag, std::numeric_limits<float>::infinity());
  // Highway's Log reads the bit pattern of its argument; it is only sound
  // for positive finite floats (subnormals included), so the rest are
  // replaced before and settled after.
  const auto regular = hn::And(hn::Gt(x, zero), hn::Lt(x, inf));
  if (HWY_LIKELY(hn::AllTrue(tag, regular))) {
    return hn::Log(tag, x);
  }
  V y = hn::Log(tag, hn::IfThenElse(regular, x, hn::Set(tag, 1.0f)));
  y = hn::IfThenElse(hn::Eq(x, zero), hn::Neg(inf), y);
  y = hn::IfThenElse(hn::Lt(x, zero), hn::Set(tag, std::numeric_limits<float>::quiet_NaN()), y);
  y = hn::IfThenElse(hn::Eq(x, inf), inf, y);
  return hn::IfThenElse(hn::IsNaN(x), x, y);
}

void ExpRowImpl(const float* s, float* d, size_t n) {
  MapRow(s, d, n, false, [](auto tag, auto x) { return ExpExact(tag, x); });
}

void LnRowImpl(const float* s, float* d, size_t n) {
  MapRow(s, d, n, false, [](auto tag, auto x) { return LnExact(tag, x); });
}

}  // namespace HWY_NAMESPACE
}  // namespace umbrix_primitives
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace umbrix_primitives {

HWY_EXPORT(ExpRowImpl);
HWY_EXPORT(LnRowImpl);

void ExpRow(const float* s, float* d, std::size_t n) { HWY_DYNAMIC_DISPATCH(ExpRowImpl)(s, d, n); }

void LnRow(const float* s, float* d, std::size_t n) { HWY_DYNAMIC_DISPATCH(LnRowImpl)(s, d, n); }

}  // namespace umbrix_primitives
#endif  // HWY_ONCE
