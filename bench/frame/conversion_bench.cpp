// The pixel-world conversions of one 3840x2160 frame through the simulated
// host, at several thread counts: read into three planes, write back.
//   build/release/bench/frame/conversion_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include "hostsim/host.h"
#include "platform/primitives/parallel.h"
#include "render/UmbrixEffect.h"

namespace {

// One 3840x2160 frame, 8,294,400 pixels, at every format and thread count in the list below.
constexpr int kWidth = 3840;
constexpr int kHeight = 2160;

// Answers every command with no error; the timed conversions run in the lambda handed to host.Run.
PF_Err IdleEntry(PF_Cmd, PF_InData*, PF_OutData*, PF_ParamList, PF_LayerDef*, void*) { return PF_Err_NONE; }

// Arguments: pixel format, thread count, 0 to read or 1 to write.
void BM_Conversion(benchmark::State& state) {
  // range(0) is one of the three PF_PixelFormat values listed in ArgsProduct, cast back from its
  // integer argument.
  const auto format = static_cast<PF_PixelFormat>(state.range(0));
  umbrix_primitives::SetThreadCount(static_cast<int>(state.range(1)));
  const bool write = state.range(2) != 0;
  hostsim::Host host(&IdleEntry);
  hostsim::World input(kWidth, kHeight, format, 0, 0x40), output(kWidth, kHeight, format);
  hostsim::Frame frame;
  frame.input = &input;
  frame.output = &output;
  host.Run(PF_Cmd_SMART_RENDER, &frame, [&](PF_InData* in_data, PF_OutData*, void*) -> PF_Err {
    try {
      AEGP_SuiteHandler suites(in_data->pica_basicP);
      // These globals point at this lambda's local suite handler and at the two worlds, so they
      // are valid only while this callback runs.
      gIn_data = in_data;
      gpInputWorld = input.Get();
      gpOutputWorld = output.Get();
      gpSuites = &suites;
      // This untimed first read gives the write case a filled image to convert back; the read case
      // replaces it on each iteration.
      LxImage image = ConvertFromAE({kWidth, kHeight}, format);
      for (auto _ : state) {
        if (write) {
          ConvertToAE(image, format);
        } else {
          image = ConvertFromAE({kWidth, kHeight}, format);
        }
        benchmark::ClobberMemory();
      }
      return PF_Err_NONE;
    } catch (int code) {
      state.SkipWithError("conversion failed");
      return code;
    }
  });
  // Zero returns the pool to its default count, so a later argument set does not inherit this
  // one's threads.
  umbrix_primitives::SetThreadCount(0);
}
// Three formats by four thread counts by two directions: 24 runs.
BENCHMARK(BM_Conversion)
    ->ArgsProduct({{PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB64, PF_PixelFormat_ARGB128}, {1, 2, 4, 8}, {0, 1}})
    ->ArgNames({"format", "threads", "write"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
