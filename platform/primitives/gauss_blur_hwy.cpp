// Vector kernels of the Gaussian blur. The kernel is symmetric, so each pair
// of taps is folded into one add and one multiply-add; several vectors are
// kept in flight so each weight broadcast serves several loads.
#include <cstring>
#include <utility>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/primitives/gauss_blur_hwy.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
#include "platform/primitives/gauss_kernels.h"

HWY_BEFORE_NAMESPACE();
namespace umbrix_primitives {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
// With 16 lanes almost every shifted load straddles two cache lines, which
// made the row pass load-bound. Here each vector of the row is loaded once
// per block of 16 taps and the shifted neighbours come from lane rotations
// of adjacent vectors; taps are summed in the same order as before, so the
// results are the same bits.
constexpr int kLanes = 16;
constexpr int kRowVectors = 4;

// Lanes [T, T + 16) of the concatenation lo:hi.
template <int T>
HWY_INLINE __m512 Window(__m512 lo, __m512 hi) {
  if constexpr (T == 0) {
    return lo;
  } else {
    return _mm512_castsi512_ps(_mm512_alignr_epi32(_mm512_castps_si512(hi), _mm512_castps_si512(lo), T));
  }
}

// Vectors up[i] start at lane (q + i) * 16 and down[i] at (i - q - 1) * 16.
template <int T>
HWY_INLINE void Tap(const __m512* up, const __m512* down, int j, const float* h, __m512* acc) {
  const __m512 w = _mm512_set1_ps(h[j]);
  for (int k = 0; k < kRowVectors; ++k) {
    const __m512 lo = T == 0 ? down[k + 1] : Window<(kLanes - T) % kLanes>(down[k], down[k + 1]);
    const __m512 hi = Window<T>(up[k], up[k + 1]);
    acc[k] = _mm512_fmadd_ps(_mm512_add_ps(lo, hi), w, acc[k]);
  }
}

template <int... T>
HWY_INLINE void TapBlock(const __m512* up, const __m512* down, int first, int r, const float* h, __m512* acc,
                         std::integer_sequence<int, T...>) {
  // Taps 1..r in order; the fold stops at the first one past r.
  (void)((first + T > r ? false : (first + T == 0 ? true : (Tap<T>(up, down, first + T, h, acc), true))) && ...);
}

void BlurRowImpl(const float* src, const float* h, int r, float* out, int64_t count) {
  const __m512i iota = _mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  for (int64_t x = 0; x < count; x += kRowVectors * kLanes) {
    const float* p = src + x;
    __m512 acc[kRowVectors];
    const __m512 h0 = _mm512_set1_ps(h[0]);
    for (int k = 0; k < kRowVectors; ++k) {
      acc[k] = _mm512_mul_ps(_mm512_loadu_ps(p + k * kLanes), h0);
    }
    for (int q = 0; q * kLanes <= r; ++q) {
      __m512 up[kRowVectors + 1];
      __m512 down[kRowVectors + 1];
      for (int i = 1; i < kRowVectors; ++i) {
        up[i] = _mm512_loadu_ps(p + (q + i) * kLanes);
        down[i] = _mm512_loadu_ps(p + (i - q - 1) * kLanes);
      }
      up[0] = _mm512_loadu_ps(p + q * kLanes);
      down[kRowVectors] = _mm512_loadu_ps(p + (kRowVectors - q - 1) * kLanes);
      const int rest = r - q * kLanes;
      if (rest >= kLanes) {
        up[kRowVectors] = _mm512_loadu_ps(p + (q + kRowVectors) * kLanes);
        down[0] = _mm512_loadu_ps(p - (q + 1) * kLanes);
      } else {
        // The outermost vectors would reach past the row's reach: load the
        // last (first) 16 readable floats and rotate the needed lanes into
        // place; the lanes left over are never used.
        const __m512i shift = _mm512_set1_epi32(kLanes - rest);
        up[kRowVectors] =
            _mm512_permutexvar_ps(_mm512_add_epi32(iota, shift), _mm512_loadu_ps(p + kRowVectors * kLanes + r - kLanes));
        down[0] = _mm512_permutexvar_ps(_mm512_sub_epi32(iota, shift), _mm512_loadu_ps(p - r));
      }
      TapBlock(up, down, q * kLanes, r, h, acc, std::make_integer_sequence<int, kLanes>());
    }
    for (int k = 0; k < kRowVectors; ++k) {
      _mm512_storeu_ps(out + x + k * kLanes, acc[k]);
    }
  }
}
#else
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
#endif

// Stores the last, partial vector of a row without touching what follows it.
template <class D, class V>
void StorePartial(D d, V v, float* out, int64_t valid) {
  alignas(64) float last[HWY_MAX_BYTES / sizeof(float)];
  hn::Store(v, d, last);
  std::memcpy(out, last, static_cast<size_t>(valid) * sizeof(float));
}

template <class D, class V>
void StoreUpTo(D d, V v, float* out, int64_t valid) {
  if (valid >= static_cast<int64_t>(hn::Lanes(d))) {
    hn::StoreU(v, d, out);
  } else {
    StorePartial(d, v, out, valid);
  }
}

void BlurColumnImpl(const float* const* rows, int64_t offset, const float* h, int r, float* out, int64_t count) {
  const hn::ScalableTag<float> d;
  const int64_t n = static_cast<int64_t>(hn::Lanes(d));
  const float* const* mid = rows + r;
  for (int64_t x = offset; x < offset + count; x += n) {
    auto a = hn::Mul(hn::LoadU(d, mid[0] + x), hn::Set(d, h[0]));
    for (int j = 1; j <= r; ++j) {
      a = hn::MulAdd(hn::Add(hn::LoadU(d, mid[-j] + x), hn::LoadU(d, mid[j] + x)), hn::Set(d, h[j]), a);
    }
    StoreUpTo(d, a, out + (x - offset), offset + count - x);
  }
}

// Two neighbouring output rows y and y+1 share all but two source rows: the
// row y+j that output y pairs with y-j is the one output y+1 paired with
// y+1+(j-1) a step earlier, and likewise below, so each step loads two rows
// for two outputs.
void BlurColumnPairImpl(const float* const* rows, int64_t offset, const float* h, int r, float* out0,
                        float* out1, int64_t count) {
  const hn::ScalableTag<float> d;
  const int64_t n = static_cast<int64_t>(hn::Lanes(d));
  const float* const* c0 = rows + r;      // centre of output y
  const float* const* c1 = rows + r + 1;  // centre of output y+1
  int64_t x = 0;
  // Four vectors wide while whole: eight multiply-add chains in flight.
  for (; x + 4 * n <= count; x += 4 * n) {
    const int64_t at = offset + x;
    const auto h0 = hn::Set(d, h[0]);
    hn::Vec<decltype(d)> lo[4], hi[4], a[4], b[4];
    for (int v = 0; v < 4; ++v) {
      lo[v] = hn::LoadU(d, c0[0] + at + v * n);
      hi[v] = hn::LoadU(d, c1[0] + at + v * n);
      a[v] = hn::Mul(lo[v], h0);
      b[v] = hn::Mul(hi[v], h0);
    }
    for (int j = 1; j <= r; ++j) {
      const auto w = hn::Set(d, h[j]);
      const float* up = c0[-j] + at;
      const float* down = c1[j] + at;
      for (int v = 0; v < 4; ++v) {
        const auto u = hn::LoadU(d, up + v * n);
        const auto dn = hn::LoadU(d, down + v * n);
        a[v] = hn::MulAdd(hn::Add(u, hi[v]), w, a[v]);
        b[v] = hn::MulAdd(hn::Add(lo[v], dn), w, b[v]);
        lo[v] = u;
        hi[v] = dn;
      }
    }
    for (int v = 0; v < 4; ++v) {
      hn::StoreU(a[v], d, out0 + x + v * n);
      hn::StoreU(b[v], d, out1 + x + v * n);
    }
  }
  for (; x < count; x += 2 * n) {
    const int64_t at = offset + x;
    auto lo0 = hn::LoadU(d, c0[0] + at);
    auto lo1 = hn::LoadU(d, c0[0] + at + n);
    auto hi0 = hn::LoadU(d, c1[0] + at);
    auto hi1 = hn::LoadU(d, c1[0] + at + n);
    const auto h0 = hn::Set(d, h[0]);
    auto a0 = hn::Mul(lo0, h0);  // output y
    auto a1 = hn::Mul(lo1, h0);
    auto b0 = hn::Mul(hi0, h0);  // output y+1
    auto b1 = hn::Mul(hi1, h0);
    for (int j = 1; j <= r; ++j) {
      const auto w = hn::Set(d, h[j]);
      const float* up = c0[-j] + at;    // row y-j
      const float* down = c1[j] + at;  // row y+1+j
      const auto up0 = hn::LoadU(d, up);
      const auto up1 = hn::LoadU(d, up + n);
      const auto down0 = hn::LoadU(d, down);
      const auto down1 = hn::LoadU(d, down + n);
      a0 = hn::MulAdd(hn::Add(up0, hi0), w, a0);
      a1 = hn::MulAdd(hn::Add(up1, hi1), w, a1);
      b0 = hn::MulAdd(hn::Add(lo0, down0), w, b0);
      b1 = hn::MulAdd(hn::Add(lo1, down1), w, b1);
      lo0 = up0;
      lo1 = up1;
      hi0 = down0;
      hi1 = down1;
    }
    StoreUpTo(d, a0, out0 + x, count - x);
    StoreUpTo(d, b0, out1 + x, count - x);
    if (x + n < count) {
      StoreUpTo(d, a1, out0 + x + n, count - x - n);
      StoreUpTo(d, b1, out1 + x + n, count - x - n);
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
HWY_EXPORT(BlurColumnPairImpl);

void BlurRow(const float* src, const float* h, int r, float* out, int64_t count) {
  HWY_DYNAMIC_DISPATCH(BlurRowImpl)(src, h, r, out, count);
}

void BlurColumn(const float* const* rows, int64_t offset, const float* h, int r, float* out, int64_t count) {
  HWY_DYNAMIC_DISPATCH(BlurColumnImpl)(rows, offset, h, r, out, count);
}

void BlurColumnPair(const float* const* rows, int64_t offset, const float* h, int r, float* out0, float* out1,
                    int64_t count) {
  HWY_DYNAMIC_DISPATCH(BlurColumnPairImpl)(rows, offset, h, r, out0, out1, count);
}

}  // namespace umbrix_primitives
#endif
