// The pool's own cost: one call of empty bands at eight threads, on a pool
// that has never held more workers than that and after a call at 64 threads
// has grown it. Growth lasts for the process, so the first row must run
// first (it is registered first; keep it in any filter).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "platform/primitives/parallel.h"

namespace {

using umbrix_primitives::ParallelFor;
using umbrix_primitives::SetThreadCount;
using umbrix_primitives::Split;

constexpr int kThreads = 8;
constexpr int kGrownTo = 64;

void EmptyCall(int threads) {
  SetThreadCount(threads);
  ParallelFor(Split{threads * 4, 1, 0, 0}, [](std::int64_t begin, std::int64_t end, void*) {
    benchmark::DoNotOptimize(begin + end);
  });
}

void BM_PoolCall(benchmark::State& state) {
  const bool grown = state.range(0) != 0;
  if (grown) EmptyCall(kGrownTo);
  for (auto _ : state) EmptyCall(kThreads);
  SetThreadCount(0);
  state.SetLabel(grown ? "after a call at 64 threads" : "pool never above 8 threads");
}

BENCHMARK(BM_PoolCall)->ArgName("grown")->Arg(0)->Arg(1)->UseRealTime();

}  // namespace
