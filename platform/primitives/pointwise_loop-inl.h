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
#include <cstdint>

#include "hwy/cache_control.h"
#include "hwy/highway.h"
#include "platform/primitives/pointwise_kernels.h"

HWY_BEFORE_NAMESPACE();
namespace umbrix_primitives {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Floats to handle one at a time before p + result sits on a whole-vector
// boundary, as non-temporal stores require; n when p is not even
// float-aligned, so that no vector store is streamed at all.
HWY_INLINE size_t FloatsToVectorBoundary(const float* p, size_t n) {
  const hn::ScalableTag<float> df;
  const size_t vectorBytes = hn::Lanes(df) * sizeof(float);
  const uintptr_t address = reinterpret_cast<uintptr_t>(p);
  if (address % sizeof(float) != 0) {
    return n;
  }
  const size_t head = ((vectorBytes - address % vectorBytes) % vectorBytes) / sizeof(float);
  return head < n ? head : n;
}

// Runs at(tag, i, put) over [0, n): at loads lane i on, computes, and hands
// each result vector to put(v, tag, pointer). With kStream the whole
// vectors go around the cache (the caller has made sure the destination
// holds no source) and are fenced before returning; the unaligned head and
// the tail take ordinary stores.
template <bool kStream, class At>
HWY_INLINE void ForEachVector(const float* alignTo, size_t n, const At& at) {
  const hn::ScalableTag<float> df;
  const hn::CappedTag<float, 1> d1;
  const auto storeU = [](auto v, auto tag, float* p) { hn::StoreU(v, tag, p); };
  const size_t lanes = hn::Lanes(df);
  size_t i = 0;
  if constexpr (kStream) {
    const auto stream = [](auto v, auto tag, float* p) { hn::Stream(v, tag, p); };
    for (const size_t head = FloatsToVectorBoundary(alignTo, n); i < head; ++i) {
      at(d1, i, storeU);
    }
    for (; i + 2 * lanes <= n; i += 2 * lanes) {
      at(df, i, stream);
      at(df, i + lanes, stream);
    }
    for (; i + lanes <= n; i += lanes) {
      at(df, i, stream);
    }
    hwy::FlushStream();
  } else {
    (void)alignTo;
    for (; i + 2 * lanes <= n; i += 2 * lanes) {
      at(df, i, storeU);
      at(df, i + lanes, storeU);
    }
    for (; i + lanes <= n; i += lanes) {
      at(df, i, storeU);
    }
  }
  for (; i < n; ++i) {
    at(d1, i, storeU);
  }
  if (gWatchRows.load(std::memory_order_relaxed)) {
    NoteRow(HWY_TARGET, kStream);
  }
}

// d[i] = op(tag, s[i]).
template <bool kStream, class Op>
HWY_INLINE void MapRowWith(const float* s, float* d, size_t n, const Op& op) {
  ForEachVector<kStream>(d, n, [s, d, &op](auto tag, size_t i, const auto& put) {
    put(op(tag, hn::LoadU(tag, s + i)), tag, d + i);
  });
}

template <class Op>
HWY_INLINE void MapRow(const float* s, float* d, size_t n, bool stream, const Op& op) {
  if (stream) {
    MapRowWith<true>(s, d, n, op);
  } else {
    MapRowWith<false>(s, d, n, op);
  }
}

// d[i] = op(tag, a[i], b[i]).
template <bool kStream, class Op>
HWY_INLINE void MapRow2With(const float* a, const float* b, float* d, size_t n, const Op& op) {
  ForEachVector<kStream>(d, n, [a, b, d, &op](auto tag, size_t i, const auto& put) {
    const auto va = hn::LoadU(tag, a + i);
    const auto vb = hn::LoadU(tag, b + i);
    put(op(tag, va, vb), tag, d + i);
  });
}

template <class Op>
HWY_INLINE void MapRow2(const float* a, const float* b, float* d, size_t n, bool stream, const Op& op) {
  if (stream) {
    MapRow2With<true>(a, b, d, n, op);
  } else {
    MapRow2With<false>(a, b, d, n, op);
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace umbrix_primitives
HWY_AFTER_NAMESPACE();

#endif  // UMBRIX_POINTWISE_LOOP_INL_H_
