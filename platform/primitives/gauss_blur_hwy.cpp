// Vector kernels of the Gaussian blur. The kernel is symmetric, so each pair
// of taps is folded into one add and one multiply-add; four vectors are kept
// in flight so each weight broadcast serves several loads.
#include <cstring>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/primitives/gauss_blur_hwy.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
#include "platform/primitives/gauss_kernels.h"

HWY_BEFORE_NAMESPACE();
namespace umbrix_primitives {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void BlurRowImpl(const float* src, const float* h, int r, float* out, int64_t count) {
  const hn::ScalableTag<float> d;
  const int64_t n = static_cast<int64_t>(hn::Lanes(d));
  for (int64_t x = 0; x < count; x += 4 * n) {
    const float* p = src + x;
    const auto h0 = hn::Set(d, h[0]);
    auto a0 = hn::Mul(hn::LoadU(d, p), h0);
    auto a1 = hn::Mul(hn::LoadU(d, p + n), h0);
    auto a2 = hn::Mul(hn::LoadU(d, p + 2 * n), h0);
    auto a3 = hn::Mul(hn::LoadU(d, p + 3 * n), h0);
    for (int j = 1; j <= r; ++j) {
      const auto w = hn::Set(d, h[j]);
      const float* lo = p - j;
      const float* hi = p + j;
      a0 = hn::MulAdd(hn::Add(hn::LoadU(d, lo), hn::LoadU(d, hi)), w, a0);
      a1 = hn::MulAdd(hn::Add(hn::LoadU(d, lo + n), hn::LoadU(d, hi + n)), w, a1);
      a2 = hn::MulAdd(hn::Add(hn::LoadU(d, lo + 2 * n), hn::LoadU(d, hi + 2 * n)), w, a2);
      a3 = hn::MulAdd(hn::Add(hn::LoadU(d, lo + 3 * n), hn::LoadU(d, hi + 3 * n)), w, a3);
    }
    hn::StoreU(a0, d, out + x);
    hn::StoreU(a1, d, out + x + n);
    hn::StoreU(a2, d, out + x + 2 * n);
    hn::StoreU(a3, d, out + x + 3 * n);
  }
}

void BlurColumnImpl(const float* const* rows, const float* h, int r, float* out, int64_t count) {
  const hn::ScalableTag<float> d;
  const int64_t n = static_cast<int64_t>(hn::Lanes(d));
  const float* const* mid = rows + r;
  int64_t x = 0;
  for (; x + 4 * n <= count; x += 4 * n) {
    const float* c = mid[0] + x;
    const auto h0 = hn::Set(d, h[0]);
    auto a0 = hn::Mul(hn::LoadU(d, c), h0);
    auto a1 = hn::Mul(hn::LoadU(d, c + n), h0);
    auto a2 = hn::Mul(hn::LoadU(d, c + 2 * n), h0);
    auto a3 = hn::Mul(hn::LoadU(d, c + 3 * n), h0);
    for (int j = 1; j <= r; ++j) {
      const auto w = hn::Set(d, h[j]);
      const float* lo = mid[-j] + x;
      const float* hi = mid[j] + x;
      a0 = hn::MulAdd(hn::Add(hn::LoadU(d, lo), hn::LoadU(d, hi)), w, a0);
      a1 = hn::MulAdd(hn::Add(hn::LoadU(d, lo + n), hn::LoadU(d, hi + n)), w, a1);
      a2 = hn::MulAdd(hn::Add(hn::LoadU(d, lo + 2 * n), hn::LoadU(d, hi + 2 * n)), w, a2);
      a3 = hn::MulAdd(hn::Add(hn::LoadU(d, lo + 3 * n), hn::LoadU(d, hi + 3 * n)), w, a3);
    }
    hn::StoreU(a0, d, out + x);
    hn::StoreU(a1, d, out + x + n);
    hn::StoreU(a2, d, out + x + 2 * n);
    hn::StoreU(a3, d, out + x + 3 * n);
  }
  for (; x < count; x += n) {
    auto a = hn::Mul(hn::LoadU(d, mid[0] + x), hn::Set(d, h[0]));
    for (int j = 1; j <= r; ++j) {
      a = hn::MulAdd(hn::Add(hn::LoadU(d, mid[-j] + x), hn::LoadU(d, mid[j] + x)), hn::Set(d, h[j]), a);
    }
    if (x + n <= count) {
      hn::StoreU(a, d, out + x);
    } else {
      // The destination row ends mid-vector: never touch the bytes after it.
      alignas(64) float last[HWY_MAX_BYTES / sizeof(float)];
      hn::Store(a, d, last);
      std::memcpy(out + x, last, static_cast<size_t>(count - x) * sizeof(float));
    }
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace umbrix_primitives
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace umbrix_primitives {

HWY_EXPORT(BlurRowImpl);
HWY_EXPORT(BlurColumnImpl);

void BlurRow(const float* src, const float* h, int r, float* out, int64_t count) {
  HWY_DYNAMIC_DISPATCH(BlurRowImpl)(src, h, r, out, count);
}

void BlurColumn(const float* const* rows, const float* h, int r, float* out, int64_t count) {
  HWY_DYNAMIC_DISPATCH(BlurColumnImpl)(rows, h, r, out, count);
}

}  // namespace umbrix_primitives
#endif
