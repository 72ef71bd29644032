// Whole frames through the module: pre-render then render, in each pixel
// format and mode, with the host's accounting checked after each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "shell_test_support.h"

namespace {

using hostsim::Host;
using hostsim::HostCall;
using hostsim::World;
using shell_testing::EffectFrom;

constexpr A_long kWidth = 37, kHeight = 23;

struct Format {
  const char* name;
  PF_PixelFormat code;
  double fullScale;
  // 1 for the integer formats, whose stored values step by one; 0 for float, where the tolerance
  // is only the relative part.
  double unit;  // one step of the stored value, in the format's units
};
// Full scale is 255 for 8-bit, 32768 for 16-bit and 1.0 for float.
const Format kFormats[] = {
    {"8bit", PF_PixelFormat_ARGB32, 255.0, 1.0},
    {"16bit", PF_PixelFormat_ARGB64, 32768.0, 1.0},
    {"float", PF_PixelFormat_ARGB128, 1.0, 0.0},
};

// Channel values in the format's own units.
struct Argb {
  double a, r, g, b;
};

void Put(World& w, A_long x, A_long y, Argb p) {
  // Values are rounded to nearest before being stored, so a whole number such as 0.75 × 255 =
  // 191.25 becomes 191.
  auto u8 = [](double v) { return static_cast<A_u_char>(std::lround(v)); };
  auto u16 = [](double v) { return static_cast<A_u_short>(std::lround(v)); };
  switch (w.Format()) {
    case PF_PixelFormat_ARGB32: w.Set8(x, y, {u8(p.a), u8(p.r), u8(p.g), u8(p.b)}); break;
    case PF_PixelFormat_ARGB64: w.Set16(x, y, {u16(p.a), u16(p.r), u16(p.g), u16(p.b)}); break;
    default:
      w.SetFloat(x, y, {static_cast<float>(p.a), static_cast<float>(p.r), static_cast<float>(p.g),
                        static_cast<float>(p.b)});
  }
}

Argb Take(World const& w, A_long x, A_long y) {
  switch (w.Format()) {
    case PF_PixelFormat_ARGB32: {
      PF_Pixel8 p = w.Get8(x, y);
      return {double(p.alpha), double(p.red), double(p.green), double(p.blue)};
    }
    case PF_PixelFormat_ARGB64: {
      PF_Pixel16 p = w.Get16(x, y);
      return {double(p.alpha), double(p.red), double(p.green), double(p.blue)};
    }
    default: {
      PF_PixelFloat p = w.GetFloat(x, y);
      return {p.alpha, p.red, p.green, p.blue};
    }
  }
}

// The corrected value of a plane value P whose neighbourhood is P itself
// (a uniform frame), above any threshold below it.
double Corrected(double p) { return 1.0 - std::pow(1.0 - p, std::exp2(1.0 - 2.0 * p)); }

class FrameTest : public ::testing::TestWithParam<std::tuple<Format, bool>> {
 protected:
  FrameTest()
      : format(std::get<0>(GetParam())),
        luminosity(std::get<1>(GetParam())),
        // Padded rows, and different ones: each world keeps its own step.
        input(kWidth, kHeight, format.code, static_cast<A_long>(hostsim::BytesPerPixel(format.code)) * (kWidth + 3)),
        output(kWidth, kHeight, format.code, static_cast<A_long>(hostsim::BytesPerPixel(format.code)) * (kWidth + 8),
               0x5C),
        host(shell_testing::MakeHost(EffectFrom::Module)) {
    frame.input = &input;
    frame.output = &output;
    frame.params.luminosity_mode = luminosity ? 1 : 0;
  }

  // A frame passes only if both commands succeed, render actually ran and the host got back
  // everything it lent without breaches.
  void RenderOk() {
    Host::FrameResult r = host->RenderFrame(frame);
    EXPECT_EQ(r.pre_render, PF_Err_NONE);
    EXPECT_TRUE(r.rendered);
    EXPECT_EQ(r.render, PF_Err_NONE);
    EXPECT_TRUE(host->Outstanding().empty()) << ::testing::PrintToString(host->Outstanding());
    EXPECT_TRUE(host->Breaches().empty()) << ::testing::PrintToString(host->Breaches());
  }

  Format format;
  bool luminosity;
  World input, output;
  hostsim::Frame frame;
  std::unique_ptr<Host> host;
};

TEST_P(FrameTest, UniformFrameIsCorrectedAndMixedByTheParameters) {
  const double fs = format.fullScale;
  const double p[3] = {0.2, 0.4, 0.6};
  // Alpha at three quarters of full scale, so the exact alpha check shows it passes through
  // untouched.
  const double alpha = 0.75 * fs;
  for (A_long y = 0; y < kHeight; ++y)
    for (A_long x = 0; x < kWidth; ++x) Put(input, x, y, {alpha, p[0] * fs, p[1] * fs, p[2] * fs});

  struct Case {
    double level, threshold;
  };
  // Full strength, 30 percent strength, and a threshold of 1 that must leave every value as it
  // was.
  for (Case c : {Case{100.0, 0.0}, Case{30.0, 0.0}, Case{100.0, 1.0}}) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << " threshold " << c.threshold);
    frame.params.intensity_level = c.level;
    frame.params.tonal_threshold = c.threshold;
    RenderOk();

    const double k = c.level / 100.0;
    double want[3];
    // Rec. 601 luma weights: here y is about 0.363, and in luminosity mode all three channels
    // shift by the same Corrected(y) − y.
    const double y = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    for (int i = 0; i < 3; ++i) {
      // A threshold of 1 keeps every value below it as it was.
      double delta = c.threshold >= 1.0 ? 0.0 : luminosity ? Corrected(y) - y : Corrected(p[i]) - p[i];
      // Per channel at level 30 with p = 0.2: delta is about 0.087, so the value is about 0.2 +
      // 0.3 × 0.087 ≈ 0.226 of full scale.
      want[i] = std::clamp(p[i] + k * delta, 0.0, 1.0) * fs;
    }
    // Stored values of the integer formats are truncated; the colour
    // matrices are given to three decimals.
    const double tolerance = format.unit + 0.002 * fs;
    for (A_long yy = 0; yy < kHeight; ++yy)
      for (A_long x = 0; x < kWidth; ++x) {
        Argb got = Take(output, x, yy);
        // Alpha must match exactly in every mode and at every level.
        ASSERT_EQ(got.a, Take(input, x, yy).a) << x << "," << yy;
        ASSERT_NEAR(got.r, want[0], tolerance) << x << "," << yy;
        ASSERT_NEAR(got.g, want[1], tolerance) << x << "," << yy;
        ASSERT_NEAR(got.b, want[2], tolerance) << x << "," << yy;
      }
  }
}

TEST_P(FrameTest, NoIntensityGivesTheInputBackPixelForPixel) {
  const double fs = format.fullScale;
  // A varied pattern, alpha included, so any pixel the render moves shows up.
  for (A_long y = 0; y < kHeight; ++y)
    for (A_long x = 0; x < kWidth; ++x)
      Put(input, x, y,
          {fs * ((x * 7 + y) % 11) / 10.0, fs * x / (kWidth - 1), fs * y / (kHeight - 1),
           fs * ((x + 2 * y) % 13) / 12.0});
  // A non-default radius shows that level 0 gives the input back whatever else is set.
  frame.params.intensity_level = 0.0;
  frame.params.tonal_radius = 3.5;
  RenderOk();
  for (A_long y = 0; y < kHeight; ++y)
    for (A_long x = 0; x < kWidth; ++x) {
      Argb in = Take(input, x, y), out = Take(output, x, y);
      // Only the rounding of one stored step, or 1e-5 of full scale, is allowed.
      const double tolerance = format.unit + 1e-5 * fs;
      ASSERT_EQ(out.a, in.a) << x << "," << y;
      ASSERT_NEAR(out.r, in.r, tolerance) << x << "," << y;
      ASSERT_NEAR(out.g, in.g, tolerance) << x << "," << y;
      ASSERT_NEAR(out.b, in.b, tolerance) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, FrameTest, ::testing::Combine(::testing::ValuesIn(kFormats), ::testing::Bool()),
                         [](auto const& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "_Luminosity" : "_PerChannel");
                         });

// Frames the render must not convert.
TEST(FrameEdgeTest, UnknownPixelFormatLeavesTheOutputAsTheHostMadeIt) {
  // A format value outside the three the render converts.
  const PF_PixelFormat unknown = 0x7a7a7a7a;
  World input(9, 4, unknown, 0, 0x31), output(9, 4, unknown, 0, 0x77);
  const std::vector<uint8_t> before = output.Snapshot();
  hostsim::Frame frame;
  frame.input = &input;
  frame.output = &output;
  auto host = shell_testing::MakeHost(EffectFrom::Module);
  Host::FrameResult r = host->RenderFrame(frame);
  EXPECT_EQ(r.pre_render, PF_Err_NONE);
  EXPECT_EQ(r.render, PF_Err_NONE);
  // Render reports success and the output keeps every byte the host put there.
  EXPECT_EQ(output.Snapshot(), before);
  // The render asked for the format once and stopped there, without checking out any pixel data.
  EXPECT_EQ(host->Calls(HostCall::GetPixelFormat), 1);
  EXPECT_TRUE(host->Outstanding().empty()) << ::testing::PrintToString(host->Outstanding());
  EXPECT_TRUE(host->Breaches().empty()) << ::testing::PrintToString(host->Breaches());
}

}  // namespace
