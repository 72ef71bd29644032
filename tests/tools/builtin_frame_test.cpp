// The built-in frame: the same picture in every pixel format.
#include <gtest/gtest.h>

#include "tools/builtin_frame.h"

namespace umbrix_tool {
namespace {

// Drawn straight into each format, it must match the float picture
// converted afterwards, and stay opaque.
TEST(BuiltinFrame, EveryDepthIsTheFloatPictureConverted) {
  const struct {
    int32_t width, height;
  } sizes[] = {{1, 1}, {3, 2}, {1, 9}, {40, 24}, {257, 13}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
    const Frame unit = MakeBuiltinFrame(s.width, s.height, Depth::k32);
    EXPECT_FALSE(unit.hasAlpha);
    ASSERT_EQ(unit.pixels.size(), static_cast<size_t>(s.width) * s.height * 16);
    for (size_t k = 0; k < unit.pixels.size() / 4; ++k) {
      const float v = unit.ChannelsF()[k];
      if (k % 4 == 0) {
        ASSERT_EQ(v, 1.0f) << "alpha of pixel " << k / 4;
      } else {
        ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << v << " at channel " << k;
      }
    }
    for (const Depth depth : {Depth::k8, Depth::k16}) {
      const Frame drawn = MakeBuiltinFrame(s.width, s.height, depth);
      EXPECT_EQ(drawn.depth, depth);
      EXPECT_FALSE(drawn.hasAlpha);
      EXPECT_EQ(drawn.pixels, ConvertFrame(unit, depth).pixels) << "depth " << static_cast<int>(depth);
    }
  }
}

}  // namespace
}  // namespace umbrix_tool
