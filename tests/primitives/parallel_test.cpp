#include "platform/primitives/parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using umbrix_primitives::ParallelFor;
using umbrix_primitives::SetThreadCount;
using umbrix_primitives::Split;

struct ThreadCountGuard {
  explicit ThreadCountGuard(int n) { SetThreadCount(n); }
  ~ThreadCountGuard() { SetThreadCount(0); }
};

// Counts how often each item is visited; every item must be visited once.
std::vector<int> Visits(const Split& split) {
  std::vector<std::atomic<int>> hits(static_cast<std::size_t>(split.count));
  ParallelFor(split, [&](std::int64_t begin, std::int64_t end, void* area) {
    if (area != nullptr) {
      // A worker's area is its own for the band: write all of it.
      std::memset(area, 0x5a, split.workAreaBytes);
    }
    for (std::int64_t i = begin; i < end; ++i) {
      hits[static_cast<std::size_t>(i)].fetch_add(1);
    }
  });
  std::vector<int> out;
  for (auto& h : hits) out.push_back(h.load());
  return out;
}

TEST(Parallel, EveryItemRunsExactlyOnceAtAnyThreadCount) {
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
        ASSERT_EQ(hits[static_cast<std::size_t>(i)], 1) << "threads " << threads << " count " << c.count << " item " << i;
      }
    }
  }
}

TEST(Parallel, BandsFollowTheSplit) {
  using umbrix_primitives::BandsFor;
  EXPECT_EQ(BandsFor(Split{1000, 1, 0, 0}, 1), 1);
  EXPECT_EQ(BandsFor(Split{1000, 1, 0, 0}, 8), 32);
  EXPECT_EQ(BandsFor(Split{1000, 300, 0, 0}, 8), 3);
  EXPECT_EQ(BandsFor(Split{1000, 1, 5, 0}, 8), 5);
  EXPECT_EQ(BandsFor(Split{299, 300, 0, 0}, 8), 1);
}

TEST(Parallel, SpreadsOverSeveralThreads) {
  ThreadCountGuard guard(4);
  std::mutex m;
  std::vector<std::thread::id> ids;
  std::atomic<int> arrived{0};
  ParallelFor(Split{4, 1, 4, 0}, [&](std::int64_t, std::int64_t, void*) {
    {
      std::lock_guard<std::mutex> lock(m);
      ids.push_back(std::this_thread::get_id());
    }
    // Hold each band until a second one has started, so one thread cannot take them all.
    arrived.fetch_add(1);
    for (int spin = 0; spin < 200000 && arrived.load() < 2; ++spin) std::this_thread::yield();
  });
  std::sort(ids.begin(), ids.end());
  EXPECT_GT(std::unique(ids.begin(), ids.end()) - ids.begin(), 1);
}

TEST(Parallel, NestedAndConcurrentCallsStillCoverEverything) {
  ThreadCountGuard guard(8);
  std::vector<std::atomic<int>> hits(64 * 64);
  ParallelFor(Split{64, 1, 0, 0}, [&](std::int64_t b, std::int64_t e, void*) {
    for (std::int64_t row = b; row < e; ++row) {
      ParallelFor(Split{64, 1, 0, 0}, [&](std::int64_t cb, std::int64_t ce, void*) {
        for (std::int64_t col = cb; col < ce; ++col) hits[static_cast<std::size_t>(row * 64 + col)].fetch_add(1);
      });
    }
  });
  for (auto& h : hits) ASSERT_EQ(h.load(), 1);

  std::vector<int> a, b;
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

}  // namespace
