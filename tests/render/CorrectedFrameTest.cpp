// Whole frames through the conversions and the correction, in the three
// pixel formats, as the render runs them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "RenderHarness.h"

namespace {

using hostsim::World;
using render_testing::Bits;
using render_testing::RenderCorrected;
using render_testing::Settings;

class CorrectedFrame : public ::testing::Test {
 protected:
  void Render(World& input, World& output, const Settings& settings) {
    ASSERT_EQ(RenderCorrected(host, input, output, settings), PF_Err_NONE);
    EXPECT_TRUE(host.Outstanding().empty());
    EXPECT_TRUE(host.Breaches().empty());
  }
  hostsim::Host host{&render_testing::IdleEntry};
};

void Fill8(World& world, PF_Pixel8 p) {
  for (int y = 0; y < world.Height(); ++y)
    for (int x = 0; x < world.Width(); ++x) world.Set8(x, y, p);
}

void Fill16(World& world, PF_Pixel16 p) {
  for (int y = 0; y < world.Height(); ++y)
    for (int x = 0; x < world.Width(); ++x) world.Set16(x, y, p);
}

void FillFloat(World& world, PF_PixelFloat p) {
  for (int y = 0; y < world.Height(); ++y)
    for (int x = 0; x < world.Width(); ++x) world.SetFloat(x, y, p);
}

TEST_F(CorrectedFrame, OneColourPerChannelAtHalfIntensity) {
  World input(4, 3, PF_PixelFormat_ARGB32), output(4, 3, PF_PixelFormat_ARGB32);
  Fill8(input, {200, 64, 128, 192});
  Render(input, output, {2.0f, 0.0f, false, 50});
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      const PF_Pixel8 p = output.Get8(x, y);
      EXPECT_EQ(p.alpha, 200);
      EXPECT_EQ(p.red, 74);
      EXPECT_EQ(p.green, 127);
      EXPECT_EQ(p.blue, 175);
    }
  }
}

// The mix of a full-scale corrected value with a full-scale input falls just
// short of 255 at a few levels, and the write-back truncates.
TEST_F(CorrectedFrame, WhiteAndBlackAtEveryLevel) {
  for (bool luminosity : {true, false}) {
    for (int level = 0; level <= 100; ++level) {
      SCOPED_TRACE(testing::Message() << "luminosity " << luminosity << ", level " << level);
      const Settings settings{2.0f, 0.0f, luminosity, level};
      const bool shortOfWhite = level == 4 || level == 9 || level == 48;

      World white8(2, 1, PF_PixelFormat_ARGB32), out8(2, 1, PF_PixelFormat_ARGB32);
      Fill8(white8, {255, 255, 255, 255});
      Render(white8, out8, settings);
      const PF_Pixel8 w8 = out8.Get8(1, 0);
      EXPECT_EQ(w8.red, shortOfWhite ? 254 : 255);
      EXPECT_EQ(w8.green, shortOfWhite ? 254 : 255);
      EXPECT_EQ(w8.blue, shortOfWhite ? 254 : 255);

      World white16(2, 1, PF_PixelFormat_ARGB64), out16(2, 1, PF_PixelFormat_ARGB64);
      Fill16(white16, {32768, 32768, 32768, 32768});
      Render(white16, out16, settings);
      const PF_Pixel16 w16 = out16.Get16(1, 0);
      EXPECT_EQ(w16.red, 32768);
      EXPECT_EQ(w16.green, 32768);
      EXPECT_EQ(w16.blue, 32768);

      World black8(2, 1, PF_PixelFormat_ARGB32), outBlack(2, 1, PF_PixelFormat_ARGB32, 0, 0x77);
      Fill8(black8, {255, 0, 0, 0});
      Render(black8, outBlack, settings);
      const PF_Pixel8 b8 = outBlack.Get8(0, 0);
      EXPECT_EQ(b8.alpha, 255);
      EXPECT_EQ(b8.red, 0);
      EXPECT_EQ(b8.green, 0);
      EXPECT_EQ(b8.blue, 0);
    }
  }
}

// Nothing below threshold 1 is corrected, yet the colour passes through both
// matrices, which are inverse only to about 2e-5.
TEST_F(CorrectedFrame, LumaRoundTripAtThresholdOne) {
  World input(2, 1, PF_PixelFormat_ARGB32), output(2, 1, PF_PixelFormat_ARGB32);
  input.Set8(0, 0, {255, 200, 100, 50});
  input.Set8(1, 0, {255, 10, 20, 30});
  Render(input, output, {2.0f, 1.0f, true, 100});
  const PF_Pixel8 first = output.Get8(0, 0), second = output.Get8(1, 0);
  EXPECT_EQ(first.red, 199);
  EXPECT_EQ(first.green, 99);
  EXPECT_EQ(first.blue, 49);
  EXPECT_EQ(second.red, 10);
  EXPECT_EQ(second.green, 20);
  EXPECT_EQ(second.blue, 30);
}

TEST_F(CorrectedFrame, LevelZeroGivesBackTheInput) {
  const std::vector<float> floats = {0.0f, 0.25f, 0.5f, 1.0f, 1.5f, -0.25f, 3.0f, 1e-8f, 0.999f, 7.0f};
  for (bool luminosity : {true, false}) {
    SCOPED_TRACE(testing::Message() << "luminosity " << luminosity);
    const Settings settings{2.0f, 0.0f, luminosity, 0};

    World in8(16, 16, PF_PixelFormat_ARGB32), out8(16, 16, PF_PixelFormat_ARGB32);
    World in16(16, 16, PF_PixelFormat_ARGB64), out16(16, 16, PF_PixelFormat_ARGB64);
    World inF(10, 3, PF_PixelFormat_ARGB128), outF(10, 3, PF_PixelFormat_ARGB128);
    for (int i = 0; i < 256; ++i) {
      const auto code = static_cast<A_u_char>(i);
      in8.Set8(i % 16, i / 16, {code, code, static_cast<A_u_char>(255 - i), static_cast<A_u_char>(i * 7)});
      const auto word = static_cast<A_u_short>(i * 257);
      in16.Set16(i % 16, i / 16, {word, word, static_cast<A_u_short>(32768 - i), static_cast<A_u_short>(32768 + i)});
    }
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 10; ++x)
        inF.SetFloat(x, y, {0.5f, floats[x], floats[(x + y + 1) % 10], floats[(x + 2 * y + 2) % 10]});

    Render(in8, out8, settings);
    Render(in16, out16, settings);
    Render(inF, outF, settings);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const PF_Pixel8 a = in8.Get8(x, y), b = out8.Get8(x, y);
        EXPECT_TRUE(a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue)
            << "8-bit at " << x << ", " << y;
        const PF_Pixel16 c = in16.Get16(x, y), d = out16.Get16(x, y);
        EXPECT_TRUE(c.alpha == d.alpha && c.red == d.red && c.green == d.green && c.blue == d.blue)
            << "16-bit at " << x << ", " << y;
      }
    }
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 10; ++x) {
        const PF_PixelFloat a = inF.GetFloat(x, y), b = outF.GetFloat(x, y);
        EXPECT_EQ(Bits(a.red), Bits(b.red)) << x << ", " << y;
        EXPECT_EQ(Bits(a.green), Bits(b.green)) << x << ", " << y;
        EXPECT_EQ(Bits(a.blue), Bits(b.blue)) << x << ", " << y;
      }
    }
  }
}

// Above full scale the curve has no value: the clamp turns it into 0 and only
// the input's share of the mix is left.
TEST_F(CorrectedFrame, SamplesOutsideFullScaleKeepOnlyTheirShareOfTheInput) {
  World inF(1, 1, PF_PixelFormat_ARGB128), outF(1, 1, PF_PixelFormat_ARGB128);
  inF.SetFloat(0, 0, {1.0f, 1.5f, 0.25f, 0.75f});
  Render(inF, outF, {2.0f, 0.0f, false, 50});
  PF_PixelFloat p = outF.GetFloat(0, 0);
  EXPECT_EQ(p.red, 0.75f);
  EXPECT_NEAR(p.green, 0.5f * 0.33425f + 0.125f, 1e-5f);  // G = P = 0.25
  EXPECT_NEAR(p.blue, 0.5f * (1.0f - std::pow(0.25f, std::pow(2.0f, -0.5f))) + 0.375f, 1e-5f);

  // Below 0 the sample keeps its value through the correction and is then
  // clamped, which again leaves only the input's share.
  inF.SetFloat(0, 0, {1.0f, -0.5f, 0.25f, 0.75f});
  Render(inF, outF, {2.0f, 0.0f, false, 50});
  EXPECT_EQ(outF.GetFloat(0, 0).red, -0.25f);

  // In luminosity mode a luma above 1 takes all three channels with it.
  inF.SetFloat(0, 0, {1.0f, 2.0f, 1.5f, 0.5f});
  Render(inF, outF, {2.0f, 0.0f, true, 50});
  p = outF.GetFloat(0, 0);
  EXPECT_EQ(p.red, 1.0f);
  EXPECT_EQ(p.green, 0.75f);
  EXPECT_EQ(p.blue, 0.25f);

  World in16(1, 1, PF_PixelFormat_ARGB64), out16(1, 1, PF_PixelFormat_ARGB64);
  in16.Set16(0, 0, {1, 40000, 65535, 32768});
  Render(in16, out16, {2.0f, 0.0f, false, 50});
  const PF_Pixel16 w = out16.Get16(0, 0);
  EXPECT_EQ(w.red, 20000);
  EXPECT_EQ(w.green, 32767);  // 65535 / 2, truncated
  EXPECT_EQ(w.blue, 32768);
  EXPECT_EQ(w.alpha, 1);
}

// The blur carries a NaN to every pixel within its reach; those corrected
// values become 0 in the clamp and the NaN itself stays NaN.
TEST_F(CorrectedFrame, NaNSpreadsThroughItsPlaneAndLeavesTheInputShare) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (bool luminosity : {true, false}) {
    SCOPED_TRACE(testing::Message() << "luminosity " << luminosity);
    World input(5, 5, PF_PixelFormat_ARGB128), output(5, 5, PF_PixelFormat_ARGB128);
    FillFloat(input, {1.0f, 0.5f, 0.5f, 0.5f});
    input.SetFloat(2, 2, {1.0f, 0.5f, 0.5f, nan});
    Render(input, output, {1.0f, 0.0f, luminosity, 50});
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 5; ++x) {
        const PF_PixelFloat p = output.GetFloat(x, y);
        // Luma mode: all channels lose their correction; per channel: blue only.
        // Uncorrected channels at G = P = 0.5 are left as they were.
        EXPECT_NEAR(p.red, luminosity ? 0.25f : 0.5f, 1e-6f) << x << ", " << y;
        EXPECT_NEAR(p.green, luminosity ? 0.25f : 0.5f, 1e-6f) << x << ", " << y;
        if (x == 2 && y == 2) {
          EXPECT_TRUE(std::isnan(p.blue));
        } else {
          EXPECT_EQ(p.blue, 0.25f) << x << ", " << y;
        }
      }
    }
  }
}

}  // namespace
