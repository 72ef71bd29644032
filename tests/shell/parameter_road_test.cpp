// The four parameters' road from the host to the pixels: values set in the
// simulated host, pre-render and render through the module's entry, frames
// with neighbourhoods measured against the double-precision model.
#include <gtest/gtest.h>

#include <iomanip>
#include <string>

#include "shell_test_support.h"
#include "tests/model/CorrectionModel.h"
#include "tests/model/ModelFrames.h"

namespace {

using hostsim::Host;
using hostsim::World;
using model_frames::Format;
using model_frames::Pattern;

struct Case {
  double radius, threshold, level;
  bool luminosity;
};

// Fractional radii, which a radius cut or rounded to whole pixels changes;
// 7/3, whose 3σ is 7 in float and just below it in double (15 taps, not 13).
// Within a case no two of radius, threshold and level/100 are equal, so a
// swap of two of them changes the frame; both modes at several values of
// each. Levels 4, 9 and 48 are avoided (ModelFrames.h).
const Case kCases[] = {
    {1.0, 0.0, 85, true},
    {2.5, 0.45, 75, false},
    {2.5, 0.0, 60, true},
    {7.3, 0.0, 100, false},
    {7.3, 0.35, 30, true},
    {7.0 / 3.0, 0.0, 100, true},
    {7.0 / 3.0, 0.55, 85, false},
    {20.0, 0.55, 100, true},
    {20.0, 0.25, 60, false},
    {2.0, 0.65, 0, false},
};

TEST(ParameterRoad, EveryParameterReachesThePixelsAsTheHostSetIt) {
  std::unique_ptr<Host> host = shell_testing::MakeHost(shell_testing::EffectFrom::Module);
  for (const Format& format : model_frames::kFormats)
    for (const Pattern& pattern : model_frames::kPatterns)
      for (const Case& c : kCases) {
        const std::string what =
            (::testing::Message() << std::setprecision(9) << format.name << " " << pattern.name << " radius "
                                  << c.radius << " threshold " << c.threshold << " level " << c.level
                                  << (c.luminosity ? " luma" : " channels"))
                .GetString();
        World input(model_frames::kWidth, model_frames::kHeight, format.code);
        World output(model_frames::kWidth, model_frames::kHeight, format.code);
        const correction_model::Planes stored = model_frames::Paint(input, pattern, format.fullScale);

        hostsim::Frame frame;
        frame.input = &input;
        frame.output = &output;
        frame.params.tonal_radius = c.radius;
        frame.params.tonal_threshold = c.threshold;
        frame.params.intensity_level = c.level;
        frame.params.luminosity_mode = c.luminosity ? 1 : 0;
        const Host::FrameResult r = host->RenderFrame(frame);
        ASSERT_EQ(r.pre_render, PF_Err_NONE) << what;
        ASSERT_TRUE(r.rendered) << what;
        ASSERT_EQ(r.render, PF_Err_NONE) << what;

        // The values as the record carries them to the blur, the mask and the
        // mix: each rounded to float, the level divided by 100 first.
        const double fs = format.fullScale;
        const correction_model::Result model = correction_model::Correct(
            stored, {fs, static_cast<float>(c.radius), static_cast<float>(c.threshold), c.luminosity,
                     static_cast<float>(c.level / 100.0)});
        // A sample at the threshold takes the mask t, which the model's
        // doubles and the render's floats could place on either side.
        ASSERT_GT(model.closestToThreshold, 1e-4) << what;
        EXPECT_TRUE(model_frames::FrameAgrees(output, model, fs)) << what;
      }
  EXPECT_TRUE(host->Outstanding().empty()) << ::testing::PrintToString(host->Outstanding());
  EXPECT_TRUE(host->Breaches().empty()) << ::testing::PrintToString(host->Breaches());
}

}  // namespace
