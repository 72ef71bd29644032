// One pass over a plane cut into bands of whole rows for the worker pool.
// Every row is still handed to the same row kernel with the same arguments
// as in a single-threaded pass, so the bits do not depend on the banding.
//
// Streamed rows: each row kernel fences its own non-temporal stores
// (hwy::FlushStream, an sfence, at the end of the row), so they are globally
// visible before the worker's next ordinary store, and hence before it
// reports its band done (a release on the pool's count of ended bands); the
// caller acquires that count before it returns. No further fence is needed.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "platform/primitives/parallel.h"

namespace umbrix_primitives {

// The least work, in floats of a plain point-wise pass, worth a band of
// its own: 2^16 (256 KiB), so a pass splits from 128K pixels up and frame
// planes are cut into as many bands as the pool allows, which keeps every
// core busy to the end of the pass. A call on all threads costs some 40 us
// even in one-row bands of a 64x64 plane (bench/primitives/bands_bench, on
// the 8-vCPU Zen 5 VM), and on in-cache 1-2 MP planes more than one thread
// would take; but a frame's planes come from memory, where the split pays
// much earlier. Whole frames at 8 threads (bench/frame/frame_bench, 8-bit
// luminosity, medians of 3 alternating runs, ms), limit 2^20 / 2^18 / 2^16:
// 1920x1080 radius 2 18.7 / 12.1 / 10.5, radius 20 21.4 / 15.5 / 12.6;
// 3840x2160 radius 2 31.8 / 30.0 / 26.7, radius 20 38.4 / 30.5 / 30.1.
// Passes dearer per pixel weigh their rows up (see the callers).
constexpr std::int64_t kMinFloatsPerBand = std::int64_t{1} << 16;

// Overrides kMinFloatsPerBand for later calls, so that tests can band tiny
// planes and benchmarks can find the limit; 0 or less restores it.
void SetMinFloatsPerBand(std::int64_t floats);
std::int64_t MinFloatsPerBand();

// Rows that hold at least MinFloatsPerBand() of work at rowWork a row.
inline std::int64_t MinRowsPerBand(std::int64_t rowWork) {
  const std::int64_t work = std::max<std::int64_t>(rowWork, 1);
  return std::max<std::int64_t>((MinFloatsPerBand() + work - 1) / work, 1);
}

// body(y0, y1) for bands [y0, y1) covering [0, height), on the pool; returns
// when all are done. rowWork weighs a row: its width for a point-wise pass,
// width times taps for a filter.
template <class Body>
void ForEachRowBand(int height, std::int64_t rowWork, const Body& body) {
  ParallelFor(Split{height, MinRowsPerBand(rowWork), 0, 0}, [&body](std::int64_t begin, std::int64_t end, void*) {
    body(static_cast<int>(begin), static_cast<int>(end));
  });
}

// A warning raised by any band, for the caller to read after the pass: one
// relaxed store per band that met it, none otherwise; the pool's join
// orders every band's store before the caller's read.
class BandFlag {
 public:
  void RaiseIf(bool met) {
    if (met) raised_.store(true, std::memory_order_relaxed);
  }
  bool Raised() const { return raised_.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> raised_{false};
};

}  // namespace umbrix_primitives
