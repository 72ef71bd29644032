// Whole frames whose neighbourhoods differ from their pixels, rendered as the
// render runs them and measured against the double-precision model of
// CorrectionModel.h, in every pixel format, both modes, radius 1 and 20.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <string>

#include "RenderHarness.h"
#include "tests/model/CorrectionModel.h"
#include "tests/model/ModelFrames.h"

namespace {

using hostsim::World;
using model_frames::FrameAgrees;
using model_frames::Format;
using model_frames::kFormats;
using model_frames::kHeight;
using model_frames::kPatterns;
using model_frames::kWidth;
using model_frames::Pattern;
using render_testing::RenderCorrected;

TEST(CorrectionAgainstModel, FramesWithNeighbourhoodsInEveryFormatAndMode) {
  hostsim::Host host(&render_testing::IdleEntry);
  for (const Format& format : kFormats)
    for (const Pattern& pattern : kPatterns)
      for (bool luminosity : {true, false})
        for (float sigma : {1.0f, 20.0f})
          for (float threshold : {0.0f, 0.45f})
            for (int level : {100, 75, 30}) {
              const std::string what =
                  (::testing::Message() << std::setprecision(3) << format.name << " " << pattern.name
                                        << (luminosity ? " luma" : " channels") << " radius " << sigma << " threshold "
                                        << threshold << " level " << level)
                      .GetString();
              World input(kWidth, kHeight, format.code), output(kWidth, kHeight, format.code);
              const correction_model::Planes stored = model_frames::Paint(input, pattern, format.fullScale);
              ASSERT_EQ(RenderCorrected(host, input, output, {sigma, threshold, luminosity, level}), PF_Err_NONE)
                  << what;

              const double fs = format.fullScale;
              // The intensity as the record holds it.
              const float k = static_cast<float>(level / 100.0);
              const correction_model::Result model =
                  correction_model::Correct(stored, {fs, sigma, threshold, luminosity, k});
              // A sample at the threshold takes the mask t, which the model's
              // doubles and the render's floats could place on either side.
              ASSERT_GT(model.closestToThreshold, 1e-4) << what;
              EXPECT_TRUE(FrameAgrees(output, model, fs)) << what;

              // The saturated frame brightened in luminosity mode passes full
              // scale, so the clamp is measured where it acts.
              if (luminosity && threshold == 0.0f && pattern.colour == model_frames::Saturated) {
                const auto& over = model.beforeClamp.samples;
                int clamped = 0;
                for (const auto& plane : over)
                  clamped += int(std::count_if(plane.begin(), plane.end(), [&](double v) { return v > 1.01 * fs; }));
                EXPECT_GT(clamped, 20) << what;
              }
            }
}

// The reference itself, on uniform frames whose results were worked by hand:
// 8-bit (64, 128, 192) per channel at threshold 0 and level 50 is written as
// (74, 127, 175); a float 0.25 whose neighbourhood is 0.25 becomes
// 1 - 0.75^sqrt(2) = 0.33425.
TEST(CorrectionAgainstModel, ModelGivesTheWorkedValues) {
  correction_model::Planes uniform(5, 4);
  const double colour[3] = {64, 128, 192};
  for (int c = 0; c < 3; ++c) uniform.samples[c].assign(20, colour[c]);
  const correction_model::Result mixed = correction_model::Correct(uniform, {255.0, 2.0, 0.0, false, 0.5});
  EXPECT_EQ(std::trunc(mixed.output.At(0, 2, 1)), 74);
  EXPECT_EQ(std::trunc(mixed.output.At(1, 2, 1)), 127);
  EXPECT_EQ(std::trunc(mixed.output.At(2, 2, 1)), 175);

  for (auto& plane : uniform.samples) plane.assign(20, 0.25);
  const correction_model::Result curve = correction_model::Correct(uniform, {1.0, 2.0, 0.0, false, 1.0});
  EXPECT_NEAR(curve.output.At(1, 4, 3), 0.33425, 5e-6);
  EXPECT_EQ(correction_model::KernelSize(1.0), 7);
  EXPECT_EQ(correction_model::KernelSize(2.0), 13);
  EXPECT_EQ(correction_model::KernelSize(20.0), 121);
  // 3σ is 7 in float, just below 7 in double.
  EXPECT_EQ(correction_model::KernelSize(2.3333333f), 15);
}

// The measure itself: the codes it takes for a model value, by the band that
// ModelFrames.h describes (8-bit slack 2.55e-4 of a code here).
TEST(CorrectionAgainstModel, AWholeModelCodeIsMetExactlyAndOnlyTheBandMayTip) {
  struct Case {
    double written, model;
    bool integer, agrees;
  };
  constexpr double kSlack = 2.55e-4;
  const Case cases[] = {
      {255, 255.0, true, true},
      {254, 255.0, true, false},  // on a code: nothing to tip
      {254, 255.0 - 0x1p-45, true, false},  // a double's rounding off the code
      {0, 0.0, true, true},
      {254, 254.9999, true, true},  // inside the band, either side
      {255, 254.9999, true, true},
      {253, 254.9999, true, false},
      {200, 200.0001, true, true},
      {199, 200.0001, true, true},
      {254, 254.99, true, true},  // outside it: the truncation only
      {255, 254.99, true, false},
      {119, 120.01, true, false},
      {0.5, 0.5 + 2e-4, false, true},
      {0.5, 0.5 - 3e-4, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(bool(model_frames::Agrees(c.written, c.model, kSlack, c.integer)), c.agrees)
        << "wrote " << c.written << ", model " << std::setprecision(17) << c.model;
}

// At threshold 1 nothing below white is corrected; the colour only passes
// through both matrices, and the write-back truncates. Worked by hand with the
// float-stored weights, in codes (R, G, B before truncation), and the channel
// each small weight of YUVtoRGB decides:
//   (255, 0, 0):    255.0005, -0.004, -0.0005; R is 254.96 without -0.0009·U
//   (40, 200, 90):  39.998, 200.002, 89.998;   B is 90.07 without 0.001·V
//   (250, 30, 220): 250.003, 29.997, 220.003;  B is 219.91 without 0.001·V
TEST(CorrectionAgainstModel, LumaRoundTripKeepsBothSmallWeights) {
  struct Case {
    PF_Pixel8 in, out;
  };
  const Case cases[] = {
      {{9, 255, 0, 0}, {9, 255, 0, 0}},
      {{9, 40, 200, 90}, {9, 39, 200, 89}},
      {{9, 250, 30, 220}, {9, 250, 29, 220}},
  };
  hostsim::Host host(&render_testing::IdleEntry);
  World input(3, 1, PF_PixelFormat_ARGB32), output(3, 1, PF_PixelFormat_ARGB32);
  correction_model::Planes stored(3, 1);
  for (int x = 0; x < 3; ++x) {
    input.Set8(x, 0, cases[x].in);
    stored.At(0, x, 0) = cases[x].in.red;
    stored.At(1, x, 0) = cases[x].in.green;
    stored.At(2, x, 0) = cases[x].in.blue;
  }
  ASSERT_EQ(RenderCorrected(host, input, output, {2.0f, 1.0f, true, 100}), PF_Err_NONE);
  const correction_model::Result model = correction_model::Correct(stored, {255.0, 2.0, 1.0, true, 1.0});
  for (int x = 0; x < 3; ++x) {
    const PF_Pixel8 want = cases[x].out, got = output.Get8(x, 0);
    SCOPED_TRACE(::testing::Message() << "colour (" << int(cases[x].in.red) << ", " << int(cases[x].in.green) << ", "
                                      << int(cases[x].in.blue) << ")");
    EXPECT_EQ(got.red, want.red);
    EXPECT_EQ(got.green, want.green);
    EXPECT_EQ(got.blue, want.blue);
    EXPECT_EQ(got.alpha, want.alpha);
    // The hand values and the model agree.
    EXPECT_EQ(std::trunc(model.output.At(0, x, 0)), want.red);
    EXPECT_EQ(std::trunc(model.output.At(1, x, 0)), want.green);
    EXPECT_EQ(std::trunc(model.output.At(2, x, 0)), want.blue);
  }
}

}  // namespace
