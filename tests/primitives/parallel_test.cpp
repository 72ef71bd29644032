/*
 * Tests for ParallelFor, which splits a count of items into bands and runs them on the calling
 * thread and a pool of workers. The tests check that every item is visited exactly once across
 * thread counts and splits, what band counts BandsFor gives, that work reaches more than one
 * thread, and that nested and concurrent calls still cover everything. They also cover parsing a
 * thread count from text, calls made while new threads are refused (the heap must not grow), and a
 * band that throws. The pool size is global state, so each test sets it through a ThreadCountGuard
 * for its own scope.
 */
#include "platform/primitives/parallel.h"

#include "platform/primitives/thread_faults.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <cstdint>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' runtimes count what their allocator hands out (GCC ships
// no header that declares it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using umbrix_primitives::ParallelFor;
using umbrix_primitives::SetThreadCount;
using umbrix_primitives::Split;

// Sets the pool size for one scope and passes 0 on exit, so a test never inherits another test's
// count.
struct ThreadCountGuard {
  explicit ThreadCountGuard(int n) { SetThreadCount(n); }
  ~ThreadCountGuard() { SetThreadCount(0); }
};

// Counts how often each item is visited; every item must be visited once.
std::vector<int> Visits(const Split& split) {
  // Atomic counters, because bands run at once on several threads; a missed or repeated item shows
  // as a count other than 1.
  std::vector<std::atomic<int>> hits(static_cast<std::size_t>(split.count));
  ParallelFor(split, [&](std::int64_t begin, std::int64_t end, void* area) {
    // The area is null when the split asks for no work area; otherwise the whole workAreaBytes is
    // written, so the full extent the split requested is exercised.
    if (area != nullptr) {
      // A worker's area is its own for the band: write all of it.
      std::memset(area, 0x5a, split.workAreaBytes);
    }
    for (std::int64_t i = begin; i < end; ++i) {
      hits[static_cast<std::size_t>(i)].fetch_add(1);
    }
  });
  // Copied into plain ints so callers can compare whole vectors.
  std::vector<int> out;
  for (auto& h : hits) out.push_back(h.load());
  return out;
}

TEST(Parallel, EveryItemRunsExactlyOnceAtAnyThreadCount) {
  // Fields follow Split's order: count, minPerBand, maxBands, work area bytes. The cases include a
  // single item, fewer items than threads, a large minimum per band, band caps of 3 and 1, and
  // areas both zero and not.
  const struct {
    std::int64_t count, minPerBand, maxBands;
    std::size_t area;
  } cases[] = {{1, 1, 0, 0}, {3, 1, 0, 64}, {7, 2, 0, 100}, {1000, 1, 0, 0}, {1000, 300, 0, 4096},
               {4097, 16, 3, 0}, {263, 1, 1, 0}};
  for (int threads : {1, 2, 3, 8}) {
    ThreadCountGuard guard(threads);
    for (const auto& c : cases) {
      const std::vector<int> hits = Visits(Split{c.count, c.minPerBand, c.maxBands, c.area});
      for (std::int64_t i = 0; i < c.count; ++i) {
        // ASSERT stops at the first bad item, with enough context to find the case.
        ASSERT_EQ(hits[static_cast<std::size_t>(i)], 1) << "threads " << threads << " count " << c.count << " item " << i;
      }
    }
  }
}

TEST(Parallel, BandsFollowTheSplit) {
  using umbrix_primitives::BandsFor;
  EXPECT_EQ(BandsFor(Split{1000, 1, 0, 0}, 1), 1);
  // With 8 threads and one item per band allowed, 1000 items give 32 bands, four per thread.
  EXPECT_EQ(BandsFor(Split{1000, 1, 0, 0}, 8), 32);
  // At least 300 items per band caps 1000 items at 3 bands (1000 / 300 rounded down).
  EXPECT_EQ(BandsFor(Split{1000, 300, 0, 0}, 8), 3);
  // An explicit maxBands of 5 wins over the 32 that 8 threads would give.
  EXPECT_EQ(BandsFor(Split{1000, 1, 5, 0}, 8), 5);
  // Fewer items than minPerBand still give one band, never zero.
  EXPECT_EQ(BandsFor(Split{299, 300, 0, 0}, 8), 1);
}

// Distinct threads that ran bands of one call of `bands` bands, each band
// held until a second one has started, so that one thread cannot take them all.
std::size_t ThreadsTakingPart(std::int64_t bands) {
  std::mutex m;
  std::vector<std::thread::id> ids;
  std::atomic<int> arrived{0};
  // One item per band and maxBands equal to the count, so there are exactly `bands` bands. Each
  // band waits for a second band to arrive, but for at most 200000 yields, so a lone thread cannot
  // hang the call.
  ParallelFor(Split{bands, 1, bands, 0}, [&](std::int64_t, std::int64_t, void*) {
    {
      std::lock_guard<std::mutex> lock(m);
      ids.push_back(std::this_thread::get_id());
    }
    arrived.fetch_add(1);
    for (int spin = 0; spin < 200000 && arrived.load() < 2; ++spin) std::this_thread::yield();
  });
  // Sorting and then unique leaves one entry per distinct thread id.
  std::sort(ids.begin(), ids.end());
  return static_cast<std::size_t>(std::unique(ids.begin(), ids.end()) - ids.begin());
}

TEST(Parallel, SpreadsOverSeveralThreads) {
  ThreadCountGuard guard(4);
  EXPECT_GT(ThreadsTakingPart(4), 1u);
}

TEST(Parallel, NestedAndConcurrentCallsStillCoverEverything) {
  ThreadCountGuard guard(8);
  std::vector<std::atomic<int>> hits(64 * 64);
  // Each outer band starts inner ParallelFor calls from whatever thread runs it; every row*64+col
  // cell must still be hit exactly once, and the call must return.
  ParallelFor(Split{64, 1, 0, 0}, [&](std::int64_t b, std::int64_t e, void*) {
    for (std::int64_t row = b; row < e; ++row) {
      ParallelFor(Split{64, 1, 0, 0}, [&](std::int64_t cb, std::int64_t ce, void*) {
        for (std::int64_t col = cb; col < ce; ++col) hits[static_cast<std::size_t>(row * 64 + col)].fetch_add(1);
      });
    }
  });
  for (auto& h : hits) ASSERT_EQ(h.load(), 1);

  std::vector<int> a, b;
  // Two threads issue ParallelFor calls at the same time with different counts and area sizes; a
  // and b keep the result of the last call.
  std::thread first([&] { for (int i = 0; i < 50; ++i) a = Visits(Split{5000, 1, 0, 256}); });
  std::thread second([&] { for (int i = 0; i < 50; ++i) b = Visits(Split{3000, 1, 0, 512}); });
  first.join();
  second.join();
  EXPECT_EQ(a, std::vector<int>(5000, 1));
  EXPECT_EQ(b, std::vector<int>(3000, 1));
}

TEST(Parallel, ThreadCountFromText) {
  const struct {
    const char* text;
    int threads;
  } cases[] = {{"4", 4},   {"1", 1},  {"08", 8},   {"0", 0},  {"-2", 0}, {"+2", 0},
               {" 4", 0},  {"4 ", 0}, {"3x", 0},   {"", 0},   {"1.5", 0}, {nullptr, 0},
               {"256", 256}, {"257", 256}, {"99999999999999999999999", 256}};
  for (const auto& c : cases) {
    EXPECT_EQ(umbrix_primitives::ParseThreadCount(c.text), c.threads) << (c.text ? c.text : "(null)");
  }
}

// Heap bytes the process holds: the sanitizers' own count where they
// replace the allocator, the C library's otherwise.
std::size_t HeapBytesInUse() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  // glibc's in-use bytes from the main heap (uordblks) plus those held in mmapped blocks (hblkhd).
  return info.uordblks + info.hblkhd;
#endif
}

// Turns the thread-refusal hook on for one scope and off again on exit.
struct RefusedThreads {
  RefusedThreads() { primitives_testing::RefuseNewThreads(true); }
  ~RefusedThreads() { primitives_testing::RefuseNewThreads(false); }
};

TEST(Parallel, RefusedThreadsLeaveTheCallOnThoseThatExistAndNothingGrows) {
  {
    // Two workers started while threads could still be had.
    ThreadCountGuard three(3);
    ASSERT_GT(ThreadsTakingPart(3), 1u);
  }
  const RefusedThreads refused;
  ThreadCountGuard many(umbrix_primitives::kMaxThreads);
  // The limit is raised while no new thread can start, so the call must run on the workers created
  // above instead of failing or running alone.
  EXPECT_GT(ThreadsTakingPart(64), 1u) << "the workers that exist no longer take part";

  const Split split{256, 1, 0, 4096};
  std::vector<std::atomic<int>> hits(static_cast<std::size_t>(split.count));
  const auto visit = [&](std::int64_t begin, std::int64_t end, void*) {
    for (std::int64_t i = begin; i < end; ++i) hits[static_cast<std::size_t>(i)].fetch_add(1);
  };
  constexpr int kWarmUp = 100, kCalls = 5000;
  // The warm-up calls make any one-time allocations before the heap is measured.
  for (int call = 0; call < kWarmUp; ++call) ParallelFor(split, visit);
  const std::size_t before = HeapBytesInUse();
  for (int call = 0; call < kCalls; ++call) ParallelFor(split, visit);
  const std::size_t after = HeapBytesInUse();
  // A few bytes a call would show as hundreds of kilobytes.
  EXPECT_LT(after, before + 16 * 1024) << "the heap grew by " << after - before << " bytes over " << kCalls << " calls";
  // Each item is visited once per call: 100 + 5000 = 5100 times.
  for (auto& h : hits) ASSERT_EQ(h.load(), kWarmUp + kCalls);
}

TEST(Parallel, BandThatThrowsReachesTheCallerOnceEveryBandHasEnded) {
  ThreadCountGuard guard(4);
  const std::thread::id caller = std::this_thread::get_id();
  // The same exception is thrown once from the calling thread and once from a worker.
  for (const bool onCaller : {true, false}) {
    SCOPED_TRACE(onCaller ? "thrown on the calling thread" : "thrown on a worker");
    // started counts bands that have begun; running counts bands still inside the body; thrown
    // lets only one band throw.
    std::atomic<int> started{0}, running{0};
    std::atomic<bool> thrown{false};
    int runningWhenCaught = -1;
    try {
      ParallelFor(Split{32, 1, 32, 0}, [&](std::int64_t, std::int64_t, void*) {
        running.fetch_add(1);
        started.fetch_add(1);
        // Held until a second band has started: a worker takes part.
        for (int spin = 0; spin < 200000 && started.load() < 2; ++spin) std::this_thread::yield();
        // exchange(true) returns false to only the first band that claims it, so exactly one
        // exception is thrown per round.
        if ((std::this_thread::get_id() == caller) == onCaller && !thrown.exchange(true)) {
          // The throwing band counts itself as ended before it leaves, so running can reach 0 once
          // the others finish.
          running.fetch_sub(1);
          throw std::runtime_error("band failed");
        }
        // Still busy when the other band throws.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        running.fetch_sub(1);
      });
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "band failed");
      // Read in the handler: 0 means ParallelFor waited for every other band, including those
      // still sleeping, before it rethrew.
      runningWhenCaught = running.load();
    }
    // If no band ran on the chosen side, nothing was thrown and runningWhenCaught is still -1.
    ASSERT_TRUE(thrown.load()) << "no band ran on the thread it was meant to throw on";
    EXPECT_EQ(runningWhenCaught, 0) << "the exception arrived while bands were still running";
    // The calling thread and the pool are as usable as before.
    EXPECT_GT(ThreadsTakingPart(4), 1u);
    EXPECT_EQ(Visits(Split{1000, 1, 0, 64}), std::vector<int>(1000, 1));
  }
}

}  // namespace
