// Gaussian blur of one 3840x2160 plane at several kernel sizes.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/primitives/imaging_primitives.h"

namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;

void BM_GaussBlur(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  // For the odd sizes registered, the radius (k - 1) / 2 is three sigma: k = 7 gives 3 / 3 = 1.0,
  // k = 13 gives 2.0, k = 31 gives 5.0 and k = 121 gives 20.0. The division is on integers, so an
  // even k would lose half a step.
  const float sigma = static_cast<float>((k - 1) / 2) / 3.0f;
  const IppiSize roi{kWidth, kHeight};
  ippStaticInit();
  int srcStep = 0, dstStep = 0, bytes = 0;
  Ipp32f* src = ippiMalloc_32f_C1(kWidth, kHeight, &srcStep);
  Ipp32f* dst = ippiMalloc_32f_C1(kWidth, kHeight, &dstStep);
  ippiFilterGaussGetBufferSize_32f_C1R(roi, k, &bytes);
  Ipp8u* buffer = static_cast<Ipp8u*>(ippMalloc(bytes));
  if (src == nullptr || dst == nullptr || buffer == nullptr) {
    state.SkipWithError("out of memory");
  } else {
    for (int y = 0; y < kHeight; ++y) {
      // The step is in bytes, so the row address is formed on a char pointer before turning back
      // to float.
      float* row = reinterpret_cast<float*>(reinterpret_cast<char*>(src) + static_cast<long>(y) * srcStep);
      for (int x = 0; x < kWidth; ++x) {
        row[x] = 0.5f + 0.5f * std::sin(0.01f * static_cast<float>(x) + 0.013f * static_cast<float>(y));
      }
    }
    // One untimed pass, so the first touches of dst and buffer fall outside the timed loop.
    ippiFilterGaussBorder_32f_C1R(src, srcStep, dst, dstStep, roi, k, sigma, ippBorderRepl, 0.0f, buffer);
    for (auto _ : state) {
      ippiFilterGaussBorder_32f_C1R(src, srcStep, dst, dstStep, roi, k, sigma, ippBorderRepl, 0.0f, buffer);
      benchmark::DoNotOptimize(dst);
      benchmark::ClobberMemory();
    }
    const int64_t pixels = int64_t{kWidth} * kHeight;
    state.SetItemsProcessed(state.iterations() * pixels);
    // One read of the source and one write of the destination.
    state.SetBytesProcessed(state.iterations() * pixels * 2 * int64_t{sizeof(float)});
    // kIsRate divides the pixel count by the elapsed time and kInvert takes its reciprocal, which
    // leaves time per pixel.
    state.counters["ns_per_px"] = benchmark::Counter(static_cast<double>(state.iterations() * pixels),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  }
  ippFree(buffer);
  ippiFree(dst);
  ippiFree(src);
}

BENCHMARK(BM_GaussBlur)->Arg(7)->Arg(13)->Arg(31)->Arg(121)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
