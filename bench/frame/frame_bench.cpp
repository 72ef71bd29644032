// Whole frames through the effect and the simulated host: time, throughput,
// peak image memory, and the bytes the frame's steps must move per second
// next to the bandwidth of a plain plane copy at the same thread count,
// measured in the same run. Each frame runs at one thread and at the
// default count (UMBRIX_THREADS, else all the CPUs the process may use):
// `taskset -c 5 frame_bench --benchmark_filter=threads:1/` for one core,
// `frame_bench --benchmark_filter=threads:8/` for all eight.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/frame/copy_yardstick.h"
#include "bench/frame/frame_traffic.h"
#include "hostsim/host.h"
#include "hostsim/world.h"
#include "platform/primitives/allocation_faults.h"
#include "platform/primitives/imaging_primitives.h"
#include "platform/primitives/parallel.h"
#include "shell/Umbrix.h"

namespace frame_bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double kMB = 1e6;
constexpr double kGB = 1e9;

// The effect's own time: the simulated host's work, around each command
// and inside its render callbacks (it snapshots the input world at check-out
// and compares it at check-in), is not the effect's cost.
double gEntrySeconds = 0.0;
double gHostCallbackSeconds = 0.0;
PF_SmartRenderCallbacks gHostCallbacks{};

template <class Call>
PF_Err HostTimed(Call call) {
  const auto start = Clock::now();
  const PF_Err err = call();
  gHostCallbackSeconds += std::chrono::duration<double>(Clock::now() - start).count();
  return err;
}

PF_Err TimedCheckoutLayerPixels(PF_ProgPtr ref, A_long id, PF_EffectWorld** pixels) {
  return HostTimed([&] { return gHostCallbacks.checkout_layer_pixels(ref, id, pixels); });
}
PF_Err TimedCheckinLayerPixels(PF_ProgPtr ref, A_long id) {
  return HostTimed([&] { return gHostCallbacks.checkin_layer_pixels(ref, id); });
}
PF_Err TimedCheckoutOutput(PF_ProgPtr ref, PF_EffectWorld** output) {
  return HostTimed([&] { return gHostCallbacks.checkout_output(ref, output); });
}

PF_Err TimedEntry(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamList params, PF_LayerDef* output,
                  void* extra) {
  auto* render = cmd == PF_Cmd_SMART_RENDER ? static_cast<PF_SmartRenderExtra*>(extra) : nullptr;
  PF_SmartRenderCallbacks timed{TimedCheckoutLayerPixels, TimedCheckinLayerPixels, TimedCheckoutOutput};
  PF_SmartRenderCallbacks* hosts = nullptr;
  if (render != nullptr && render->cb != nullptr) {
    hosts = render->cb;
    gHostCallbacks = *hosts;
    render->cb = &timed;
  }
  const auto start = Clock::now();
  const PF_Err err = EntryPointFunc(cmd, in_data, out_data, params, output, extra);
  gEntrySeconds += std::chrono::duration<double>(Clock::now() - start).count();
  if (hosts != nullptr) render->cb = hosts;
  return err;
}

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// A plain copy of one 3840x2160 plane's bytes over `threads` threads, once
// per count in a run.
double PlainCopyBandwidthAt(int threads) {
  static std::map<int, double> measured;
  auto found = measured.find(threads);
  if (found == measured.end()) {
    found = measured.emplace(threads, PlainCopyBandwidth(std::size_t{3840} * 2160 * sizeof(float), threads)).first;
  }
  return found->second;
}

// The thread counts each frame runs at: one, and what the effect uses by
// default here.
std::set<int> FrameThreadCounts() { return {1, umbrix_primitives::ThreadCount()}; }

class ThreadCountFor {
 public:
  explicit ThreadCountFor(int threads) { umbrix_primitives::SetThreadCount(threads); }
  ~ThreadCountFor() { umbrix_primitives::SetThreadCount(0); }
};

PF_PixelFormat FormatOf(int bits) {
  return bits == 8 ? PF_PixelFormat_ARGB32 : bits == 16 ? PF_PixelFormat_ARGB64 : PF_PixelFormat_ARGB128;
}

// A smooth gradient with noise on it, so that neither the blur nor the
// curve meets a flat frame; opaque alpha. Deterministic.
void FillInput(hostsim::World& world, int bits) {
  uint32_t seed = 12345u;
  auto noise = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / 16777216.0 - 0.5;  // -0.5 .. 0.5
  };
  const double full = bits == 8 ? 255.0 : bits == 16 ? 32768.0 : 1.0;
  const A_long w = world.Width(), h = world.Height();
  for (A_long y = 0; y < h; ++y) {
    auto* row = static_cast<char*>(world.FirstPixel()) + static_cast<std::ptrdiff_t>(y) * world.RowBytes();
    for (A_long x = 0; x < w; ++x) {
      double c[3];
      for (int k = 0; k < 3; ++k) {
        const double ramp = (0.2 + 0.6 * (x + (k + 1) * y) / (w + 3.0 * h));
        c[k] = std::clamp(ramp + 0.2 * noise(), 0.0, 1.0) * full;
      }
      if (bits == 8) {
        PF_Pixel8 p{255, static_cast<A_u_char>(c[0]), static_cast<A_u_char>(c[1]), static_cast<A_u_char>(c[2])};
        std::memcpy(row + x * sizeof p, &p, sizeof p);
      } else if (bits == 16) {
        PF_Pixel16 p{32768, static_cast<A_u_short>(c[0]), static_cast<A_u_short>(c[1]),
                     static_cast<A_u_short>(c[2])};
        std::memcpy(row + x * sizeof p, &p, sizeof p);
      } else {
        PF_PixelFloat p{1.0f, static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
        std::memcpy(row + x * sizeof p, &p, sizeof p);
      }
    }
  }
}

struct FrameSetup {
  A_long width, height;
  int bits;
  bool luminosity;
  double radius;
  int threads;  // 0: the default count
};

// One host, its two worlds and a frame's parameter values.
class FrameRunner {
 public:
  explicit FrameRunner(const FrameSetup& s)
      : host_(&TimedEntry),
        input_(s.width, s.height, FormatOf(s.bits)),
        output_(s.width, s.height, FormatOf(s.bits)) {
    FillInput(input_, s.bits);
    frame_.input = &input_;
    frame_.output = &output_;
    frame_.bitdepth = static_cast<A_short>(s.bits);
    frame_.params.tonal_radius = s.radius;
    frame_.params.luminosity_mode = s.luminosity ? 1 : 0;
    host_.GlobalSetup();
    host_.ParamsSetup();
  }

  struct Result {
    bool ok;
    double effectSeconds;  // pre-render plus render, inside the entry, less the host's callbacks
    double hostSeconds;    // the same, with all the simulated host's bookkeeping
    long long peakBytes;   // image planes and work buffers live at once
    long faults;           // pages first touched during the frame, host's included
  };

  Result Run() {
    const long long before = primitives_testing::LiveBytes();
    primitives_testing::ResetPeakBytes();
    gEntrySeconds = 0.0;
    gHostCallbackSeconds = 0.0;
    const long faultsBefore = MinorFaults();
    const auto start = Clock::now();
    const PF_Err pre = host_.SmartPreRender(frame_);
    const PF_Err render = pre == PF_Err_NONE ? host_.SmartRender(frame_) : pre;
    const double hostSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double effectSeconds = gEntrySeconds - gHostCallbackSeconds;
    host_.DisposePreRenderData();
    const bool ok = pre == PF_Err_NONE && render == PF_Err_NONE && host_.Outstanding().empty() &&
                    primitives_testing::LiveBytes() == before;
    return {ok, effectSeconds, hostSeconds, primitives_testing::PeakBytes() - before, MinorFaults() - faultsBefore};
  }

  double WorldBytes() const {
    auto bytes = [](const hostsim::World& w) { return static_cast<double>(w.RowBytes()) * w.Height(); };
    return bytes(input_) + bytes(output_);
  }

 private:
  hostsim::Host host_;
  hostsim::World input_, output_;
  hostsim::Frame frame_;
};

// Arguments w, h, bits, lum, radius, and threads when withThreads.
FrameSetup SetupOf(const benchmark::State& state, bool withThreads) {
  return {static_cast<A_long>(state.range(0)), static_cast<A_long>(state.range(1)), static_cast<int>(state.range(2)),
          state.range(3) != 0, static_cast<double>(state.range(4)),
          withThreads ? static_cast<int>(state.range(5)) : 0};
}

double PlaneBytes(const FrameSetup& s) {
  const int64_t step = (int64_t{4} * s.width + 63) / 64 * 64;  // the allocator's row step
  return static_cast<double>(step) * s.height;
}

Traffic TrafficOf(const FrameSetup& s) {
  return FrameTraffic({s.width, s.height, s.bits == 8 ? 4 : s.bits == 16 ? 8 : 16, s.bits != 32,
                       s.luminosity ? Mode::kLuminosity : Mode::kPerChannel});
}

void BM_Frame(benchmark::State& state) {
  const FrameSetup setup = SetupOf(state, true);
  const double bandwidth = PlainCopyBandwidthAt(setup.threads);
  if (bandwidth <= 0.0) {
    state.SkipWithError("no copy yardstick at this thread count");
    return;
  }
  const ThreadCountFor threads(setup.threads);
  FrameRunner runner(setup);
  // Warm-up, and a check that the frame renders cleanly: the first frames
  // fault in the planes and the host's own copies of the input.
  for (int i = 0; i < 2; ++i) {
    if (!runner.Run().ok) {
      state.SkipWithError("the frame did not render cleanly");
      return;
    }
  }
  std::vector<double> effect, host;
  long long peak = 0;
  for (auto _ : state) {
    const FrameRunner::Result r = runner.Run();
    if (!r.ok) {
      state.SkipWithError("the frame did not render cleanly");
      return;
    }
    state.SetIterationTime(r.effectSeconds);
    if (std::getenv("FRAME_BENCH_TRACE")) {
      std::fprintf(stderr, "frame %.1f ms, %ld page faults\n", r.effectSeconds * 1e3, r.faults);
    }
    effect.push_back(r.effectSeconds);
    host.push_back(r.hostSeconds);
    peak = std::max(peak, r.peakBytes);
  }
  const double seconds = Median(effect);
  const double pixels = static_cast<double>(setup.width) * setup.height;
  const Traffic traffic = TrafficOf(setup);
  const double limitSeconds = traffic.bytes / bandwidth;
  state.counters["median_ms"] = seconds * 1e3;
  state.counters["host_ms"] = Median(host) * 1e3;
  state.counters["MP/s"] = pixels / seconds / 1e6;
  state.counters["ns_per_px"] = seconds / pixels * 1e9;
  state.counters["peak_MB"] = peak / kMB;
  state.counters["peak_planes"] = peak / PlaneBytes(setup);
  state.counters["worlds_MB"] = runner.WorldBytes() / kMB;
  state.counters["moved_GB"] = traffic.bytes / kGB;
  state.counters["moved_GB/s"] = traffic.bytes / seconds / kGB;
  state.counters["copy_GB/s"] = bandwidth / kGB;
  state.counters["threads"] = setup.threads;
  // 1.0 would be a frame as fast as copying its prescribed bytes with as
  // many threads.
  state.counters["x_traffic_limit"] = seconds / limitSeconds;
}

void FrameArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"w", "h", "bits", "lum", "radius", "threads"});
  for (auto [w, h] : {std::pair<int, int>{1920, 1080}, {3840, 2160}}) {
    for (int bits : {8, 16, 32}) {
      for (int lum : {1, 0}) {
        for (int radius : {2, 20}) {
          for (int threads : FrameThreadCounts()) b->Args({w, h, bits, lum, radius, threads});
        }
      }
    }
  }
}
BENCHMARK(BM_Frame)->Apply(FrameArgs)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

// Linearity in the pixel count: 0.5, 2 and 8 megapixels, same frame kind.
void LinearityArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"w", "h", "bits", "lum", "radius", "threads"});
  for (int threads : FrameThreadCounts()) {
    for (int radius : {2, 20}) {
      for (auto [w, h] : {std::pair<int, int>{960, 540}, {1920, 1080}, {3840, 2160}}) {
        b->Args({w, h, 8, 1, radius, threads});
      }
    }
  }
}
BENCHMARK(BM_Frame)
    ->Name("BM_FrameLinearity")
    ->Apply(LinearityArgs)
    ->UseManualTime()
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

long ResidentMB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * 4096 / 1000000;
}

// A hundred frames in a row: the peak of the first and of the last, and
// the process's resident memory, which must not creep either.
void BM_PeakOverFrames(benchmark::State& state) {
  const FrameSetup setup = SetupOf(state, false);
  FrameRunner runner(setup);
  constexpr int kFrames = 100;
  for (auto _ : state) {
    std::vector<double> peaks, seconds;
    long rssSecond = 0;
    for (int i = 0; i < kFrames; ++i) {
      const FrameRunner::Result r = runner.Run();
      if (!r.ok) {
        state.SkipWithError("the frame did not render cleanly");
        return;
      }
      peaks.push_back(static_cast<double>(r.peakBytes));
      seconds.push_back(r.effectSeconds);
      if (i == 1) rssSecond = ResidentMB();  // the host keeps a second copy of the input from here on
      if (std::getenv("FRAME_BENCH_TRACE")) {
        std::fprintf(stderr, "frame %d: peak %.1f MB, resident %ld MB\n", i, r.peakBytes / kMB, ResidentMB());
      }
    }
    state.SetIterationTime(Median(seconds));
    state.counters["first_peak_MB"] = peaks.front() / kMB;
    state.counters["last_peak_MB"] = peaks.back() / kMB;
    state.counters["max_peak_MB"] = *std::max_element(peaks.begin(), peaks.end()) / kMB;
    state.counters["min_peak_MB"] = *std::min_element(peaks.begin(), peaks.end()) / kMB;
    state.counters["rss_frame2_MB"] = static_cast<double>(rssSecond);
    state.counters["rss_last_MB"] = static_cast<double>(ResidentMB());
    state.counters["median_ms"] = Median(seconds) * 1e3;
  }
}
BENCHMARK(BM_PeakOverFrames)
    ->ArgNames({"w", "h", "bits", "lum", "radius"})
    ->Args({3840, 2160, 8, 1, 2})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The yardstick on its own: bytes read plus written per second.
void BM_CopyYardstick(benchmark::State& state) {
  const int w = 3840, h = 2160;
  int srcStep = 0, dstStep = 0;
  Ipp32f* src = ippiMalloc_32f_C1(w, h, &srcStep);
  Ipp32f* dst = ippiMalloc_32f_C1(w, h, &dstStep);
  if (src == nullptr || dst == nullptr) {
    state.SkipWithError("no memory for the planes");
  } else {
    std::memset(src, 0x3c, static_cast<size_t>(srcStep) * h);
    std::memset(dst, 0, static_cast<size_t>(dstStep) * h);
    for (auto _ : state) {
      ippiCopy_32f_C1R(src, srcStep, dst, dstStep, {w, h});
      benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 2 * int64_t{w} * h * 4);
  }
  ippiFree(src);
  ippiFree(dst);
}
BENCHMARK(BM_CopyYardstick)->Unit(benchmark::kMillisecond);

// The plain copy the frames are held to, at each of their thread counts.
void BM_PlainCopy(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  double bandwidth = 0.0;
  for (auto _ : state) {
    bandwidth = PlainCopyBandwidth(std::size_t{3840} * 2160 * sizeof(float), threads);
    if (bandwidth <= 0.0) {
      state.SkipWithError("no buffers or threads for the copy");
      return;
    }
  }
  state.counters["copy_GB/s"] = bandwidth / kGB;
  state.counters["threads"] = threads;
}
BENCHMARK(BM_PlainCopy)->ArgName("threads")->Apply([](benchmark::internal::Benchmark* b) {
  for (int threads : FrameThreadCounts()) b->Arg(threads);
})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace frame_bench

BENCHMARK_MAIN();
