// Vector kernels of the general row and column filters. Products and sums
// are rounded one at a time, so the scalar tail matches the vector body.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/primitives/filter_row_column_hwy.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
#include "platform/primitives/filter_kernels.h"

HWY_BEFORE_NAMESPACE();
namespace umbrix_primitives {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

const float* RowAbove(const float* row, int64_t stepBytes, int k) {
  return reinterpret_cast<const float*>(reinterpret_cast<const char*>(row) - k * stepBytes);
}

// out[x] = sum over k of c[k] * tap(k)[x], the taps added in order; tap(k)
// is the row that tap k reads, already shifted for a row or a column pass.
template <class TapRow>
void SumTaps(const TapRow& tap, const float* c, int n, float* out, int64_t count) {
  const hn::ScalableTag<float> d;
  const int64_t lanes = static_cast<int64_t>(hn::Lanes(d));
  int64_t x = 0;
  for (; x + 2 * lanes <= count; x += 2 * lanes) {
    const auto c0 = hn::Set(d, c[0]);
    const float* row0 = tap(0);
    auto a0 = hn::Mul(c0, hn::LoadU(d, row0 + x));
    auto a1 = hn::Mul(c0, hn::LoadU(d, row0 + x + lanes));
    for (int k = 1; k < n; ++k) {
      const auto ck = hn::Set(d, c[k]);
      const float* row = tap(k);
      a0 = hn::Add(a0, hn::Mul(ck, hn::LoadU(d, row + x)));
      a1 = hn::Add(a1, hn::Mul(ck, hn::LoadU(d, row + x + lanes)));
    }
    hn::StoreU(a0, d, out + x);
    hn::StoreU(a1, d, out + x + lanes);
  }
  for (; x < count; ++x) {
    float a = c[0] * tap(0)[x];
    for (int k = 1; k < n; ++k) {
      a = a + c[k] * tap(k)[x];
    }
    out[x] = a;
  }
}

void FilterRowImpl(const float* src, const float* c, int n, float* out, int64_t count) {
  SumTaps([src](int k) { return src - k; }, c, n, out, count);
}

void FilterColumnImpl(const float* src, int64_t stepBytes, const float* c, int n, float* out, int64_t count) {
  SumTaps([src, stepBytes](int k) { return RowAbove(src, stepBytes, k); }, c, n, out, count);
}

}  // namespace HWY_NAMESPACE
}  // namespace umbrix_primitives
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace umbrix_primitives {

HWY_EXPORT(FilterRowImpl);
HWY_EXPORT(FilterColumnImpl);

void FilterRow(const float* src, const float* c, int n, float* out, int64_t count) {
  HWY_DYNAMIC_DISPATCH(FilterRowImpl)(src, c, n, out, count);
}

void FilterColumn(const float* src, int64_t stepBytes, const float* c, int n, float* out, int64_t count) {
  HWY_DYNAMIC_DISPATCH(FilterColumnImpl)(src, stepBytes, c, n, out, count);
}

}  // namespace umbrix_primitives
#endif
