// Pixel formats: the host's 16-bit scale and conversions between depths.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/frame.h"
#include "tools/tool_error.h"

namespace umbrix_tool {
namespace {

// The host's 16-bit white is 32768 and PNG's is 65535, and both directions round to nearest over
// every input. For example v = 1 gives 32768/65535 ≈ 0.50001, plus 0.5 floored, which is 1.
TEST(Host16Scale, RoundsToNearestBothWays) {
  for (uint32_t v = 0; v <= 65535; ++v) {
    const uint32_t want = static_cast<uint32_t>(std::floor(v * 32768.0 / 65535.0 + 0.5));
    ASSERT_EQ(PngToHost16(static_cast<uint16_t>(v)), want) << v;
  }
  for (uint32_t h = 0; h <= 32768; ++h) {
    const uint32_t want = static_cast<uint32_t>(std::floor(h * 65535.0 / 32768.0 + 0.5));
    ASSERT_EQ(HostToPng16(static_cast<uint16_t>(h)), want) << h;
    // The PNG scale is finer than the host's, so host → PNG → host must return exactly h.
    ASSERT_EQ(PngToHost16(HostToPng16(static_cast<uint16_t>(h))), h) << h;
  }
  // Above the host's white (an effect may leave such values) clamps.
  EXPECT_EQ(HostToPng16(40000), 65535);
  EXPECT_EQ(HostToPng16(65535), 65535);
}

TEST(ConvertFrame, IntegerDepthsRoundTripAndScale) {
  // 256 pixels × 4 channels = 1024 values, and k / 4 gives every channel of pixel p the value p,
  // covering 0 through 255.
  Frame f = MakeFrame(256, 1, Depth::k8, false);
  for (int k = 0; k < 1024; ++k) f.Channels8()[k] = static_cast<uint8_t>(k / 4);
  const Frame deep = ConvertFrame(f, Depth::k16);
  // Index 255 * 4 is the first channel of pixel 255, so 8-bit white must become the host's 32768.
  EXPECT_EQ(deep.Channels16()[255 * 4], 32768);
  EXPECT_EQ(deep.Channels16()[128 * 4], 16448);  // 128 * 32768 / 255 = 16448.25
  EXPECT_EQ(ConvertFrame(deep, Depth::k8).pixels, f.pixels);
  const Frame flt = ConvertFrame(f, Depth::k32);
  // 51 / 255 is 0.2, so pixel 51 must convert to the float nearest 0.2.
  EXPECT_EQ(flt.ChannelsF()[51 * 4], 0.2f);
  EXPECT_EQ(ConvertFrame(flt, Depth::k8).pixels, f.pixels);
}

TEST(ConvertFrame, FloatOutsideTheScaleIsSettledBeforeTheCast) {
  Frame f = MakeFrame(6, 1, Depth::k32, true);
  // NaN and negatives must become 0, values above 1 full white, and 0.5 must round up to 128 (from
  // 127.5) in 8 bits and become 16384 in 16 bits.
  const float v[6] = {std::nanf(""), -1e30f, -0.1f, 0.5f, 1.5f, INFINITY};
  for (int i = 0; i < 6; ++i) f.ChannelsF()[4 * i + 1] = v[i];
  const Frame b = ConvertFrame(f, Depth::k8);
  const Frame w = ConvertFrame(f, Depth::k16);
  const uint32_t want8[6] = {0, 0, 0, 128, 255, 255};
  const uint32_t want16[6] = {0, 0, 0, 16384, 32768, 32768};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(b.Channels8()[4 * i + 1], want8[i]) << i;
    EXPECT_EQ(w.Channels16()[4 * i + 1], want16[i]) << i;
  }
  EXPECT_TRUE(b.hasAlpha);
}

// The exact limit of kMaxDimension columns by kMaxPixels / kMaxDimension rows passes, and one more
// row fails. 2^40 × 2^40 = 2^80 would wrap a 64-bit product, and it must still be refused.
TEST(FrameSize, LimitsAreCheckedWithoutOverflow) {
  EXPECT_NO_THROW(CheckFrameSize(1, 1));
  EXPECT_NO_THROW(CheckFrameSize(kMaxDimension, kMaxPixels / kMaxDimension));
  EXPECT_THROW(CheckFrameSize(0, 5), ToolError);
  EXPECT_THROW(CheckFrameSize(kMaxDimension + 1, 1), ToolError);
  EXPECT_THROW(CheckFrameSize(kMaxDimension, kMaxPixels / kMaxDimension + 1), ToolError);
  EXPECT_THROW(CheckFrameSize(uint64_t{1} << 40, uint64_t{1} << 40), ToolError);
  EXPECT_THROW(MakeFrame(-1, 4, Depth::k8, false), ToolError);
}

}  // namespace
}  // namespace umbrix_tool
