/*
 * Drives the effect's render code inside a simulated smart-render command. WithRenderContext
 * points the render globals at that command's in_data, the two worlds and a suite holder that
 * lives only while the callback runs, then runs the caller's body. RenderCorrected builds on it to
 * convert, correct and write back one frame. Bits and FromBits copy a float's bytes to and from an
 * integer so tests can compare exact bit patterns.
 */
#include "RenderHarness.h"

#include <cstring>

namespace render_testing {

PF_Err IdleEntry(PF_Cmd, PF_InData*, PF_OutData*, PF_ParamList, PF_LayerDef*, void*) { return PF_Err_NONE; }

PF_Err WithRenderContext(hostsim::Host& host, hostsim::World& input, hostsim::World& output,
                         const std::function<void(PF_InData*)>& body) {
  hostsim::Frame frame;
  frame.input = &input;
  frame.output = &output;
  return host.Run(PF_Cmd_SMART_RENDER, &frame, [&](PF_InData* in_data, PF_OutData*, void*) -> PF_Err {
    try {
      // The suite holder is a local of this lambda, so gpSuites is only valid while body runs;
      // every global is set here rather than outside so it holds this command's values.
      AEGP_SuiteHandler suites(in_data->pica_basicP);
      gIn_data = in_data;
      gpInputWorld = input.Get();
      gpOutputWorld = output.Get();
      gpSuites = &suites;
      body(in_data);
      return PF_Err_NONE;
    } catch (int code) {
      return code;
    }
  });
}

PF_Err RenderCorrected(hostsim::Host& host, hostsim::World& input, hostsim::World& output, const Settings& settings) {
  const int format = input.Format();
  return WithRenderContext(host, input, output, [&](PF_InData* in_data) {
    LxImage inputImage = ConvertFromAE({input.Width(), input.Height()}, format);
    LxImage resultImage;
    // level is a percentage: the default 50 gives a strength k of 0.5.
    const float k = static_cast<float>(settings.level / 100.0);
    CorrectFrame(in_data, inputImage, resultImage, FullScaleOf(format), settings.sigma, settings.threshold,
                 settings.luminosity ? 1 : 0, k);
    ConvertToAE(resultImage, format);
  });
}

std::uint32_t Bits(float value) {
  std::uint32_t bits;
  // memcpy reinterprets the bytes without the aliasing problems of a pointer cast.
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

float FromBits(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace render_testing
