// Row kernels of the point-wise primitives. Each runs on the best code path
// that ippStaticInit selected and touches exactly n floats from each pointer.
// With stream set, a kernel writes its destination around the cache; see
// StreamsPay for when that is worth it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "platform/primitives/imaging_primitives.h"

namespace umbrix_primitives {

enum class ConstOp { kAdd, kSub, kMul };
enum class PlaneOp { kAdd, kSub, kMul, kDiv };

// d = s op c.
void ConstOpRow(ConstOp op, const float* s, float c, float* d, std::size_t n, bool stream);
// d = a op b. Returns true when a Div met a zero divisor.
bool PlaneOpRow(PlaneOp op, const float* a, const float* b, float* d, std::size_t n, bool stream);
// p = v / p. Returns true when a zero divisor was met.
bool DivCRevRow(float v, float* p, std::size_t n);

// Never streamed: arithmetic, not memory, sets their pace, and ordinary
// stores measured faster for them.
void ExpRow(const float* s, float* d, std::size_t n);
void LnRow(const float* s, float* d, std::size_t n);

void ThresholdRow(const float* s, float* d, std::size_t n, float tLT, float vLT, float tGT, float vGT, bool stream);

// Reads all three sources of a pixel before writing any destination.
void ColorTwistRow(const float* const s[3], float* const d[3], std::size_t n, const float twist[3][4], bool stream);

// A plane's first byte and its row step; its extent follows from the region.
struct PlaneSpan {
  const void* data;
  int step;
};

// Records a row's code path and whether it was streamed, for the test seam,
// while it watches: otherwise a row costs one read of a flag nobody writes,
// instead of a store to a line that every core would fight over.
extern std::atomic<bool> gWatchRows;
void NoteRow(int64_t codePath, bool streamed);

// Destinations from this size up are written around the cache: a plane
// this large, besides the sources of the same pass, outgrows a core's share
// of the last-level cache, so whoever reads it next finds it gone anyway,
// and the stores no longer have to fetch each line before they fill it.
// Smaller planes stay cached for the step that reads them right back.
constexpr std::size_t kStreamingBytes = std::size_t{16} << 20;

// Whether a pass over roi should stream its stores into dst. A destination
// that overlaps a source has its lines fetched by the reads anyway.
inline bool StreamsPay(PlaneSpan dst, std::initializer_list<PlaneSpan> sources, IppiSize roi) {
  const auto extent = [roi](PlaneSpan p) {
    return static_cast<std::size_t>(roi.height - 1) * static_cast<std::size_t>(p.step) +
           static_cast<std::size_t>(roi.width) * sizeof(float);
  };
  const std::uintptr_t dBegin = reinterpret_cast<std::uintptr_t>(dst.data);
  const std::uintptr_t dEnd = dBegin + extent(dst);
  if (extent(dst) < kStreamingBytes) {
    return false;
  }
  for (PlaneSpan s : sources) {
    const std::uintptr_t sBegin = reinterpret_cast<std::uintptr_t>(s.data);
    if (sBegin < dEnd && dBegin < sBegin + extent(s)) {
      return false;
    }
  }
  return true;
}

}  // namespace umbrix_primitives
