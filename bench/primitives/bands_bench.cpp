// Plane passes cut into bands: one thread against all of them, over plane
// sizes from 64x64 to 3840x2160, so as to see from what work a band pays
// for the pool's hand-off (kMinFloatsPerBand).
//
// Arguments: width, height, threads (0: all), least floats a band (0: the
// built-in limit, 1: a band per row wherever the pool allows).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/primitives/imaging_primitives.h"
#include "platform/primitives/parallel.h"
#include "platform/primitives/plane_bands.h"

namespace {

using umbrix_primitives::SetMinFloatsPerBand;
using umbrix_primitives::SetThreadCount;

class Plane {
 public:
  Plane(int width, int height) : size_{width, height}, data_(ippiMalloc_32f_C1(width, height, &step_)) {}
  ~Plane() { ippiFree(data_); }
  Plane(const Plane&) = delete;
  Plane& operator=(const Plane&) = delete;
  Ipp32f* data() { return data_; }
  int step() const { return step_; }
  IppiSize size() const { return size_; }
  Ipp32f* row(int y) { return reinterpret_cast<Ipp32f*>(reinterpret_cast<char*>(data_) + std::ptrdiff_t{y} * step_); }
  // Moderate positive values: every kernel stays on its ordinary path.
  void Fill(float base) {
    for (int y = 0; y < size_.height; ++y)
      for (int x = 0; x < size_.width; ++x) row(y)[x] = base + 0.001f * static_cast<float>((x * 7 + y * 13) % 997);
  }

 private:
  IppiSize size_;
  int step_ = 0;
  Ipp32f* data_;
};

// Sets the thread count and band limit from the arguments for one run.
struct Setting {
  explicit Setting(const benchmark::State& state) {
    ippStaticInit();
    SetThreadCount(static_cast<int>(state.range(2)));
    SetMinFloatsPerBand(state.range(3));
  }
  ~Setting() {
    SetThreadCount(0);
    SetMinFloatsPerBand(0);
  }
};

IppiSize SizeOf(const benchmark::State& state) {
  return {static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
}

void Report(benchmark::State& state, IppiSize size, int planesMoved) {
  const int64_t pixels = int64_t{size.width} * size.height;
  state.SetItemsProcessed(state.iterations() * pixels);
  state.SetBytesProcessed(state.iterations() * pixels * static_cast<int64_t>(sizeof(float)) * planesMoved);
  state.counters["ns/px"] = benchmark::Counter(static_cast<double>(state.iterations() * pixels),
                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A pass from one plane into another.
template <IppStatus (*kPass)(const Ipp32f*, int, Ipp32f*, int, IppiSize)>
void BM_BandsOneSource(benchmark::State& state) {
  const Setting setting(state);
  const IppiSize size = SizeOf(state);
  Plane a(size.width, size.height), d(size.width, size.height);
  a.Fill(0.5f);
  d.Fill(0.0f);
  for (auto _ : state) {
    kPass(a.data(), a.step(), d.data(), d.step(), size);
    benchmark::ClobberMemory();
  }
  Report(state, size, 2);
}

// Alternating inverse constants keep the plane on ordinary values.
void BM_BandsMulC_I(benchmark::State& state) {
  const Setting setting(state);
  const IppiSize size = SizeOf(state);
  Plane p(size.width, size.height);
  p.Fill(0.5f);
  int64_t pass = 0;
  for (auto _ : state) {
    ippiMulC_32f_C1IR(pass++ % 2 == 0 ? 0.7f : 1.0f / 0.7f, p.data(), p.step(), size);
    benchmark::ClobberMemory();
  }
  Report(state, size, 2);
}

void BM_BandsAdd(benchmark::State& state) {
  const Setting setting(state);
  const IppiSize size = SizeOf(state);
  Plane a(size.width, size.height), b(size.width, size.height), d(size.width, size.height);
  a.Fill(0.5f);
  b.Fill(1.5f);
  d.Fill(0.0f);
  for (auto _ : state) {
    ippiAdd_32f_C1R(a.data(), a.step(), b.data(), b.step(), d.data(), d.step(), size);
    benchmark::ClobberMemory();
  }
  Report(state, size, 3);
}

// e^x then ln x in place: the pair returns the plane to (nearly) where it
// was, so no restoring copy runs between the timed passes. Reported per
// pass.
void BM_BandsExpLn_I(benchmark::State& state) {
  const Setting setting(state);
  const IppiSize size = SizeOf(state);
  Plane p(size.width, size.height);
  p.Fill(0.5f);
  for (auto _ : state) {
    ippiExp_32f_C1IR(p.data(), p.step(), size);
    ippiLn_32f_C1IR(p.data(), p.step(), size);
    benchmark::ClobberMemory();
  }
  Report(state, size, 2);
  state.counters["ns/px"] = benchmark::Counter(
      static_cast<double>(state.iterations() * 2 * int64_t{size.width} * size.height),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BandsColorTwist(benchmark::State& state) {
  const Setting setting(state);
  const IppiSize size = SizeOf(state);
  std::vector<Plane*> planes;
  for (int i = 0; i < 6; ++i) {
    planes.push_back(new Plane(size.width, size.height));
    planes.back()->Fill(0.25f * static_cast<float>(i + 1));
  }
  const Ipp32f* src[3] = {planes[0]->data(), planes[1]->data(), planes[2]->data()};
  Ipp32f* dst[3] = {planes[3]->data(), planes[4]->data(), planes[5]->data()};
  const float twist[3][4] = {{0.299f, 0.587f, 0.114f, 0.0f},
                             {-0.14713f, -0.28886f, 0.436f, 0.5f},
                             {0.615f, -0.51499f, -0.10001f, 0.5f}};
  for (auto _ : state) {
    ippiColorTwist_32f_P3R(src, planes[0]->step(), dst, planes[3]->step(), size, twist);
    benchmark::ClobberMemory();
  }
  Report(state, size, 6);
  for (Plane* p : planes) delete p;
}

// A 5-tap filter over the interior of a plane bordered by its taps, as the
// separable filters of the image layer call it.
constexpr int kTaps = 5;
constexpr float kKernel[kTaps] = {0.0625f, 0.25f, 0.375f, 0.25f, 0.0625f};

void BM_BandsFilterRow(benchmark::State& state) {
  const Setting setting(state);
  const IppiSize size = SizeOf(state);
  Plane s(size.width + kTaps, size.height), d(size.width, size.height);
  s.Fill(0.5f);
  d.Fill(0.0f);
  for (auto _ : state) {
    ippiFilterRow_32f_C1R(s.data() + kTaps / 2, s.step(), d.data(), d.step(), size, kKernel, kTaps, kTaps / 2);
    benchmark::ClobberMemory();
  }
  Report(state, size, 2);
}

void BM_BandsFilterColumn(benchmark::State& state) {
  const Setting setting(state);
  const IppiSize size = SizeOf(state);
  Plane s(size.width, size.height + kTaps), d(size.width, size.height);
  s.Fill(0.5f);
  d.Fill(0.0f);
  for (auto _ : state) {
    ippiFilterColumn_32f_C1R(s.row(kTaps / 2), s.step(), d.data(), d.step(), size, kKernel, kTaps, kTaps / 2);
    benchmark::ClobberMemory();
  }
  Report(state, size, 2);
}

// Sizes from a few cache lines a row up to a 4K frame, each on one thread,
// on all threads as shipped, and on all threads banded down to single rows.
void Sizes(benchmark::internal::Benchmark* b) {
  const int sizes[][2] = {{64, 64}, {128, 128}, {256, 128}, {256, 256},  {512, 256},   {512, 512},
                          {1024, 512}, {1024, 1024}, {1920, 1080}, {3840, 2160}};
  for (const auto& s : sizes) {
    b->Args({s[0], s[1], 1, 0});
    b->Args({s[0], s[1], 0, 0});
    b->Args({s[0], s[1], 0, 1});
  }
  b->ArgNames({"w", "h", "threads", "minFloats"})->UseRealTime()->MinTime(0.1);
}

// The 4K frame only, one thread and all, for the figures.
void Frame(benchmark::internal::Benchmark* b) {
  b->Args({3840, 2160, 1, 0})->Args({3840, 2160, 0, 0});
  b->ArgNames({"w", "h", "threads", "minFloats"})->UseRealTime()->MinTime(0.2);
}

BENCHMARK_TEMPLATE(BM_BandsOneSource, ippiCopy_32f_C1R)->Apply(Sizes);
BENCHMARK(BM_BandsMulC_I)->Apply(Sizes);
BENCHMARK(BM_BandsExpLn_I)->Apply(Sizes);
BENCHMARK(BM_BandsFilterRow)->Apply(Sizes);
BENCHMARK(BM_BandsFilterColumn)->Apply(Frame);
BENCHMARK(BM_BandsAdd)->Apply(Frame);
BENCHMARK_TEMPLATE(BM_BandsOneSource, ippiLn_32f_C1R)->Apply(Frame);
BENCHMARK(BM_BandsColorTwist)->Apply(Frame);

}  // namespace
