// Vector kernel of the threshold primitive.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/primitives/threshold_hwy.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep

#include "hwy/highway.h"
#include "platform/primitives/pointwise_kernels.h"
#include "platform/primitives/pointwise_loop-inl.h"

HWY_BEFORE_NAMESPACE();
namespace umbrix_primitives {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void ThresholdRowImpl(const float* s, float* d, size_t n, float tLT, float vLT, float tGT, float vGT, bool stream) {
  MapRow(s, d, n, stream, [=](auto tag, auto x) {
    // A NaN bound compares false, so it never selects; a NaN pixel always
    // takes the low value.
    const auto low = hn::Or(hn::Lt(x, hn::Set(tag, tLT)), hn::IsNaN(x));
    const auto high = hn::Gt(x, hn::Set(tag, tGT));
    return hn::IfThenElse(low, hn::Set(tag, vLT), hn::IfThenElse(high, hn::Set(tag, vGT), x));
  });
}

}  // namespace HWY_NAMESPACE
}  // namespace umbrix_primitives
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace umbrix_primitives {

HWY_EXPORT(ThresholdRowImpl);

void ThresholdRow(const float* s, float* d, std::size_t n, float tLT, float vLT, float tGT, float vGT, bool stream) {
  HWY_DYNAMIC_DISPATCH(ThresholdRowImpl)(s, d, n, tLT, vLT, tGT, vGT, stream);
}

}  // namespace umbrix_primitives
#endif  // HWY_ONCE
