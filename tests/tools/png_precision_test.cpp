// A 16-bit PNG read at float depth keeps every bit: each word arrives as
// word / 65535 and a float frame writes it back as the same word.
#include <png.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "tests/tools/png_fixtures.h"
#include "tools/frame.h"
#include "tools/png_io.h"

namespace umbrix_tool {
namespace {

using umbrix_test::Bytes;

// 256x256 RGBA, each channel taking all 65536 words once, in different orders.
uint16_t Word(uint32_t pixel, int channel) {
  switch (channel) {
    case 0:
      return static_cast<uint16_t>(pixel);
    case 1:
      return static_cast<uint16_t>(65535 - pixel);
    case 2:
      return static_cast<uint16_t>(pixel * 40503u);  // odd: a permutation
    default:
      return static_cast<uint16_t>(pixel ^ 0xA5A5u);
  }
}

Bytes EveryWordPng() {
  umbrix_test::PngSpec layout{256, 256, 16, PNG_COLOR_TYPE_RGB_ALPHA, {}};
  for (uint32_t i = 0; i < 65536; ++i) {
    for (int c = 0; c < 4; ++c) {
      layout.rows.push_back(static_cast<unsigned char>(Word(i, c) >> 8));
      layout.rows.push_back(static_cast<unsigned char>(Word(i, c) & 0xff));
    }
  }
  return umbrix_test::EncodeRawPng(layout);
}

TEST(SixteenBitPng, EveryWordSurvivesAtFloatDepth) {
  const Bytes file = EveryWordPng();
  const Frame f = DecodePng(file.data(), file.size());
  ASSERT_EQ(f.depth, Depth::k32) << "a 16-bit PNG is read at float depth unless asked otherwise";
  ASSERT_TRUE(f.hasAlpha);
  static const int kFileChannel[4] = {3, 0, 1, 2};  // ARGB in the frame
  for (uint32_t i = 0; i < 65536; ++i) {
    for (int c = 0; c < 4; ++c) {
      const double exact = Word(i, kFileChannel[c]) / 65535.0;
      const double got = f.ChannelsF()[4 * i + static_cast<uint32_t>(c)];
      // The nearest float: within half a unit in the last place.
      ASSERT_LE(std::fabs(got - exact), exact * std::ldexp(1.0, -24)) << "word " << Word(i, kFileChannel[c]);
    }
  }

  for (int level : {0, 1, 9}) {
    const Bytes written = EncodePng(f, level);
    const Frame back = DecodePng(written.data(), written.size());
    // Word to float is one to one, so equal floats mean equal words.
    ASSERT_EQ(back.pixels, f.pixels) << "level " << level;
  }
}

TEST(SixteenBitPng, HostDepthDropsTheLowestBitOnly) {
  const Bytes file = EveryWordPng();
  const Frame host = DecodePng(file.data(), file.size(), Depth::k16);
  ASSERT_EQ(host.depth, Depth::k16);
  const Bytes written = EncodePng(host);
  const Frame back = DecodePng(written.data(), written.size());
  const Frame full = DecodePng(file.data(), file.size());
  for (size_t k = 0; k < full.pixels.size() / 4; ++k) {
    // Whole words apart: below 1.5 is at most one.
    ASSERT_LT(std::fabs(back.ChannelsF()[k] - full.ChannelsF()[k]) * 65535.0, 1.5) << k;
  }
}

}  // namespace
}  // namespace umbrix_tool
