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
  Bytes src = Allocate(bytes), dst = Allocate(bytes);
  if (!src || !dst) return 0.0;
  // Pages faulted in before any copy is timed.
  std::memset(src.get(), 0x3c, bytes);
  std::memset(dst.get(), 0, bytes);

  // Band i of the copy, its edges on cache lines.
  const auto copyBand = [&](int i) {
    const auto edge = [&](int k) { return bytes * static_cast<std::size_t>(k) / threads / kAlign * kAlign; };
    const std::size_t begin = edge(i), end = i + 1 == threads ? bytes : edge(i + 1);
    std::memcpy(dst.get() + begin, src.get() + begin, end - begin);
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
          copyBand(i);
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
    copyBand(0);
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
