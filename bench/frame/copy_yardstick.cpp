#include "bench/frame/copy_yardstick.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace frame_bench {
namespace {

constexpr int kWarmUps = 2;
constexpr int kRounds = 13;
constexpr std::size_t kAlign = 64;
constexpr std::size_t kWorkingSet = std::size_t{512} << 20;

struct FreeBytes {
  void operator()(char* p) const { std::free(p); }
};
using Bytes = std::unique_ptr<char, FreeBytes>;

Bytes Allocate(std::size_t bytes) {
  const std::size_t rounded = (bytes + kAlign - 1) / kAlign * kAlign;
  return Bytes(static_cast<char*>(std::aligned_alloc(kAlign, rounded)));
}

}  // namespace

double PlainCopyBandwidth(std::size_t bytes, int threads) {
  threads = std::max(threads, 1);
  // Each round copies a different pair, together far more than the caches
  // hold, as a frame's planes are: a band copied again from cache would
  // measure the cache, not memory.
  const std::size_t pairs = std::clamp<std::size_t>(kWorkingSet / (2 * std::max<std::size_t>(bytes, 1)) + 1, 1, 16);
  std::vector<Bytes> srcs, dsts;
  for (std::size_t i = 0; i < pairs; ++i) {
    srcs.push_back(Allocate(bytes));
    dsts.push_back(Allocate(bytes));
    if (!srcs.back() || !dsts.back()) return 0.0;
    // Pages faulted in before any copy is timed.
    std::memset(srcs.back().get(), 0x3c, bytes);
    std::memset(dsts.back().get(), 0, bytes);
  }

  // Band i of round `round`'s copy, its edges on cache lines.
  const auto copyBand = [&](int i, int round) {
    const auto edge = [&](int k) { return bytes * static_cast<std::size_t>(k) / threads / kAlign * kAlign; };
    const std::size_t begin = edge(i), end = i + 1 == threads ? bytes : edge(i + 1);
    const std::size_t pair = static_cast<std::size_t>(round) % pairs;
    std::memcpy(dsts[pair].get() + begin, srcs[pair].get() + begin, end - begin);
    benchmark::ClobberMemory();
  };

  // The helpers wait by spinning for the short while the measurement lasts,
  // so that every band starts when the clock does; a sleeping thread's
  // wake-up would be counted as copy time.
  std::atomic<int> go{0}, done{0};
  std::vector<std::thread> helpers;
  try {
    for (int i = 1; i < threads; ++i) {
      helpers.emplace_back([&, i] {
        for (int round = 1; round <= kRounds; ++round) {
          while (go.load(std::memory_order_acquire) < round) std::this_thread::yield();
          copyBand(i, round);
          done.fetch_add(1, std::memory_order_release);
        }
      });
    }
  } catch (const std::system_error&) {
    go.store(kRounds, std::memory_order_release);  // let the ones started finish
    for (std::thread& t : helpers) t.join();
    return 0.0;
  }

  std::vector<double> seconds;
  for (int round = 1; round <= kRounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    go.store(round, std::memory_order_release);
    copyBand(0, round);
    while (done.load(std::memory_order_acquire) < (threads - 1) * round) std::this_thread::yield();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (round > kWarmUps) seconds.push_back(s);
  }
  for (std::thread& t : helpers) t.join();

  std::sort(seconds.begin(), seconds.end());
  const std::size_t n = seconds.size();
  const double median = n % 2 ? seconds[n / 2] : 0.5 * (seconds[n / 2 - 1] + seconds[n / 2]);
  return 2.0 * static_cast<double>(bytes) / median;
}

}  // namespace frame_bench
