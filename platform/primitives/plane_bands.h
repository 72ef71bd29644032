// One pass over a plane cut into bands of whole rows for the worker pool.
// Every row is still handed to the same row kernel with the same arguments
// as in a single-threaded pass, so the bits do not depend on the banding.
//
// Streamed rows: each row kernel fences its own non-temporal stores
// (hwy::FlushStream, an sfence, at the end of the row), so they are globally
// visible before the worker's next ordinary store, and hence before it
// releases the pool's mutex to report its band done; the caller reacquires
// that mutex before it returns. No further fence is needed.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "platform/primitives/parallel.h"

namespace umbrix_primitives {

// The least work, in floats of a plain point-wise pass, worth a band of
// its own: 2^20 (4 MiB), so such a pass splits from 2M pixels up (3840x2160
// in seven bands; 1920x1080 stays whole). From bench/primitives/bands_bench
// on the 8-vCPU Zen 5 VM, quiet: a call on all threads costs some 40 us
// even in one-row bands of a 64x64 plane, and about 100-150 us more than
// one thread on a 1-2 MP in-cache plane (workers woken on other vCPUs, the
// plane pulled over from the caller's cache). One thread against one-row
// bands on all 8, us: copy 1024x1024 85 vs 154, 1920x1080 215 vs 157,
// 3840x2160 1289 vs 550; MulC in place 1920x1080 124 vs 204, 3840x2160 917
// vs 343; e^x then ln 1024x512 367 vs 413, 1024x1024 535 vs 355; 5-tap row
// filter 1024x512 89 vs 148, 1024x1024 182 vs 154, 1920x1080 367 vs 170.
// So a band must hold some 100 us of one thread's work: passes dearer per
// pixel weigh their rows up (see the callers).
constexpr std::int64_t kMinFloatsPerBand = std::int64_t{1} << 20;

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
