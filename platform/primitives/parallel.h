// Work of one primitive call spread over the machine's cores. A call hands
// its items (rows, strips) to a pool of worker threads that lives as long as
// the module, takes part itself, and returns when every item is done. Each
// item is computed by the same code whichever thread runs it, so results do
// not depend on the thread count.
#pragma once

#include <cstddef>
#include <cstdint>

namespace umbrix_primitives {

// Threads one call may use, at least 1: set by SetThreadCount, else
// UMBRIX_THREADS when it holds a whole number from 1 up (at most
// kMaxThreads), else the CPUs this process may run on. The environment is
// read once, on first use.
constexpr int kMaxThreads = 256;
int ThreadCount();

// The count that text asks for: a whole number from 1 up, capped at
// kMaxThreads; 0 for anything else (sign, spaces, other characters, empty).
int ParseThreadCount(const char* text);

// Overrides the count for later calls; 0 or less returns to the default.
void SetThreadCount(int threads);

// How [0, count) may be cut: contiguous bands of at least minPerBand items
// (at least 1), at most maxBands of them (0: a few per thread, so that a
// busy core holds back no more than its share).
struct Split {
  std::int64_t count = 0;
  std::int64_t minPerBand = 1;
  std::int64_t maxBands = 0;
  // Bytes of work area that each worker thread gets, 64-byte aligned.
  std::size_t workAreaBytes = 0;
};

// body(context, begin, end, workArea) for each band. workArea is null for
// bands run on the calling thread, which brings its own; a worker's area is
// its alone while it runs a band. Everything runs on the calling thread, as
// one band [0, count), when there would be one band only, when another call
// holds the pool (two callers never share or wait for it), when called from
// inside a band, after the pool was closed at unload or exit, or when no
// worker or work area can be had; refused threads or areas leave the call on
// the workers there are. When a band throws, the call's later bands are
// skipped and the first exception reaches the caller once every band of the
// call has ended. Bodies must not allocate planes: a fork may hold the
// allocator's lock while it waits for the call in progress to end.
using BandBody = void (*)(const void* context, std::int64_t begin, std::int64_t end, void* workArea);
void RunBands(const Split& split, BandBody body, const void* context);

template <class F>
void ParallelFor(const Split& split, const F& f) {
  RunBands(
      split,
      [](const void* context, std::int64_t begin, std::int64_t end, void* workArea) {
        (*static_cast<const F*>(context))(begin, end, workArea);
      },
      &f);
}

// Bands the split would run on `threads` threads (1 when it stays whole).
std::int64_t BandsFor(const Split& split, int threads);

}  // namespace umbrix_primitives
