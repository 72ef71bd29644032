// Whole frames whose neighbourhoods differ from their pixels, rendered as the
// render runs them and measured against the double-precision model of
// CorrectionModel.h, in every pixel format, both modes, radius 1 and 20.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <string>

#include "CorrectionModel.h"
#include "RenderHarness.h"

namespace {

using hostsim::World;
using render_testing::RenderCorrected;

// The render rounds every step to float; the model does not. In units of full
// scale: normalising, the two colour twists, e^x and ln x, the scale-back and
// the mix each leave a few parts in 1e7; the blur's float weights and sums
// move G by up to a few 1e-7, of which at most 0.6 reaches C (|dC/dG| peaks
// near 0.51). Over these frames the float render strays from the model by at
// most 2.3e-7. Allow 1e-6 of full scale: 2.6e-4 of an 8-bit code, 0.033 of a
// 16-bit code. Where the clamp acts, everything before it is gone and only
// the mix's roundings (and k rounded to float) are left: a few units in the
// last place of full scale.
constexpr double kBeforeClamp = 1e-6;
constexpr double kAfterClamp = 4.0 * 0x1p-24;

struct Format {
  const char* name;
  PF_PixelFormat code;
  double fullScale;
};
const Format kFormats[] = {
    {"8-bit", PF_PixelFormat_ARGB32, 255.0},
    {"16-bit", PF_PixelFormat_ARGB64, 32768.0},
    {"float", PF_PixelFormat_ARGB128, 1.0},
};

constexpr int kWidth = 64, kHeight = 6;

// Normalised colours; each frame is wide enough that radius 20's 121 taps
// reach content a narrower kernel would not.
struct Rgb {
  double r, g, b;
};

Rgb Edge(int x, int y) {
  // Dark on the left, bright on the right, each drifting down the rows.
  return x < 23 ? Rgb{0.12 + 0.01 * y, 0.3, 0.2 + 0.02 * y} : Rgb{0.8, 0.62 - 0.015 * y, 0.93};
}

Rgb Ramp(int x, int y) { return {x / 63.0, 0.9 * (63 - x) / 63.0, 0.5 + 0.4 * std::sin(x / 7.0 + y)}; }

// Saturated colours between black blocks, which keep their neighbourhoods
// dark: in luminosity mode the brightened luma drives a channel past full
// scale, where the clamp acts.
Rgb Saturated(int x, int y) {
  static const Rgb colours[] = {
      {1, 0, 0}, {0, 0, 0}, {40 / 255.0, 200 / 255.0, 90 / 255.0},
      {0, 0, 1}, {0, 0, 0}, {250 / 255.0, 30 / 255.0, 220 / 255.0},
      {0, 1, 0}, {1, 0, 1}, {0, 0, 0},
      {1, 1, 0},
  };
  return colours[(x / 6 + 3 * y) % 10];
}

struct Pattern {
  const char* name;
  Rgb (*colour)(int x, int y);
};
const Pattern kPatterns[] = {{"edge", Edge}, {"ramp", Ramp}, {"saturated", Saturated}};

// The pattern stored in a world of the format, and what was stored, in the
// format's units, as the model's input.
correction_model::Planes Paint(World& world, const Pattern& pattern, double fullScale) {
  correction_model::Planes stored(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const Rgb c = pattern.colour(x, y);
      const double rgb[3] = {c.r, c.g, c.b};
      double units[3];
      for (int i = 0; i < 3; ++i) {
        units[i] =
            world.Format() == PF_PixelFormat_ARGB128 ? static_cast<float>(rgb[i]) : std::round(rgb[i] * fullScale);
        stored.At(i, x, y) = units[i];
      }
      switch (world.Format()) {
        case PF_PixelFormat_ARGB32:
          world.Set8(
              x, y,
              {77, static_cast<A_u_char>(units[0]), static_cast<A_u_char>(units[1]), static_cast<A_u_char>(units[2])});
          break;
        case PF_PixelFormat_ARGB64:
          world.Set16(x, y,
                      {77, static_cast<A_u_short>(units[0]), static_cast<A_u_short>(units[1]),
                       static_cast<A_u_short>(units[2])});
          break;
        default:
          world.SetFloat(
              x, y, {0.5f, static_cast<float>(units[0]), static_cast<float>(units[1]), static_cast<float>(units[2])});
      }
    }
  return stored;
}

double Written(const World& world, int c, int x, int y) {
  switch (world.Format()) {
    case PF_PixelFormat_ARGB32: {
      const PF_Pixel8 p = world.Get8(x, y);
      return c == 0 ? p.red : c == 1 ? p.green : p.blue;
    }
    case PF_PixelFormat_ARGB64: {
      const PF_Pixel16 p = world.Get16(x, y);
      return c == 0 ? p.red : c == 1 ? p.green : p.blue;
    }
    default: {
      const PF_PixelFloat p = world.GetFloat(x, y);
      return c == 0 ? p.red : c == 1 ? p.green : p.blue;
    }
  }
}

// The model's sample against what the render wrote. Integer formats: the
// truncated model value exactly, or one code either side where the model lies
// within `slack` codes of a whole number, so that rounding can tip it. Float:
// within `slack`.
::testing::AssertionResult Agrees(double written, double model, double slack, bool integer) {
  if (integer) {
    const double nearest = std::round(model);
    const bool tippable = std::fabs(model - nearest) <= slack;
    if (written == std::trunc(model) || (tippable && (written == nearest || written == nearest - 1.0)))
      return ::testing::AssertionSuccess();
  } else if (std::fabs(written - model) <= slack) {
    return ::testing::AssertionSuccess();
  }
  char text[96];
  std::snprintf(text, sizeof text, "wrote %.9g, model %.9g (slack %.3g)", written, model, slack);
  return ::testing::AssertionFailure() << text;
}

// Every sample of the written frame against the model; reports how many
// disagree and the first of them.
::testing::AssertionResult FrameAgrees(const World& output, const correction_model::Result& model, double fs) {
  const bool integer = output.Format() != PF_PixelFormat_ARGB128;
  int wrong = 0;
  ::testing::AssertionResult first = ::testing::AssertionSuccess();
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const double before = model.beforeClamp.At(c, x, y);
        const bool clamps = before > fs * (1.0 + kBeforeClamp) || before < -fs * kBeforeClamp;
        const double slack = fs * (clamps ? kAfterClamp : kBeforeClamp);
        ::testing::AssertionResult agrees = Agrees(Written(output, c, x, y), model.output.At(c, x, y), slack, integer);
        if (!agrees && wrong++ == 0) first = agrees << " in channel " << c << " at (" << x << ", " << y << ")";
      }
  if (wrong == 0) return first;
  return ::testing::AssertionFailure() << wrong << " samples differ, first: " << first.message();
}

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
              const correction_model::Planes stored = Paint(input, pattern, format.fullScale);
              ASSERT_EQ(RenderCorrected(host, input, output, {sigma, threshold, luminosity, level}), PF_Err_NONE)
                  << what;

              const double fs = format.fullScale;
              const correction_model::Result model =
                  correction_model::Correct(stored, {fs, sigma, threshold, luminosity, level / 100.0});
              // A sample at the threshold takes the mask t, which the model's
              // doubles and the render's floats could place on either side.
              ASSERT_GT(model.closestToThreshold, 1e-4) << what;
              EXPECT_TRUE(FrameAgrees(output, model, fs)) << what;

              // The saturated frame brightened in luminosity mode passes full
              // scale, so the clamp is measured where it acts.
              if (luminosity && threshold == 0.0f && pattern.colour == Saturated) {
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
