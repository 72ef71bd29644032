// Every kind of PNG a user may hand in arrives as the same ARGB frame.
#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/tools/png_fixtures.h"
#include "tools/frame.h"
#include "tools/png_io.h"

namespace umbrix_tool {
namespace {

using umbrix_test::Bytes;
using umbrix_test::EncodeRawPng;
using umbrix_test::PngSpec;

// Expected ARGB of one pixel. The fields are 16 bits wide so that one table serves both 8-bit and
// host 16-bit frames.
struct Pixel16 {
  uint16_t a, r, g, b;
};

struct KindCase {
  const char* name;
  PngSpec layout;  // 2x1 pixels
  // The depth asked of the decoder, which the decoded frame must also report.
  Depth depth;
  bool hasAlpha;
  Pixel16 expected[2];  // in the frame's own scale
};

class PngKinds : public ::testing::TestWithParam<KindCase> {};

// Encodes the case's raw samples, decodes them at the requested depth and compares both pixels
// channel by channel in ARGB order. A 1-bit grey row of 0x80 reads as white then black, and the
// palette rows pick entries 1 then 0.
TEST_P(PngKinds, ExpandToArgb) {
  const KindCase& c = GetParam();
  const Bytes file = EncodeRawPng(c.layout);
  const Frame f = DecodePng(file.data(), file.size(), c.depth);
  ASSERT_EQ(f.width, 2);
  ASSERT_EQ(f.height, 1);
  EXPECT_EQ(f.depth, c.depth);
  EXPECT_EQ(f.hasAlpha, c.hasAlpha);
  for (int i = 0; i < 2; ++i) {
    const Pixel16& e = c.expected[i];
    const uint16_t want[4] = {e.a, e.r, e.g, e.b};
    for (int ch = 0; ch < 4; ++ch) {
      // The frame's depth decides which channel array holds the samples; either one widens to 32
      // bits for the comparison.
      const uint32_t got = f.depth == Depth::k8 ? f.Channels8()[i * 4 + ch] : f.Channels16()[i * 4 + ch];
      EXPECT_EQ(got, want[ch]) << "pixel " << i << " channel " << ch;
    }
  }
}

// At the host's 16-bit depth, samples 0x0000, 0x8000, 0xFFFF land on 0,
// 16384 and 32768.
INSTANTIATE_TEST_SUITE_P(
    AllColourTypes, PngKinds,
    ::testing::Values(
        KindCase{"grey8", {2, 1, 8, PNG_COLOR_TYPE_GRAY, {10, 200}}, Depth::k8, false,
                 {{255, 10, 10, 10}, {255, 200, 200, 200}}},
        KindCase{"grey1", {2, 1, 1, PNG_COLOR_TYPE_GRAY, {0x80}}, Depth::k8, false,
                 {{255, 255, 255, 255}, {255, 0, 0, 0}}},
        KindCase{"greyAlpha8", {2, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, {10, 20, 200, 255}}, Depth::k8, true,
                 {{20, 10, 10, 10}, {255, 200, 200, 200}}},
        KindCase{"rgb8", {2, 1, 8, PNG_COLOR_TYPE_RGB, {1, 2, 3, 4, 5, 6}}, Depth::k8, false,
                 {{255, 1, 2, 3}, {255, 4, 5, 6}}},
        KindCase{"rgba8", {2, 1, 8, PNG_COLOR_TYPE_RGB_ALPHA, {1, 2, 3, 0, 4, 5, 6, 7}}, Depth::k8, true,
                 {{0, 1, 2, 3}, {7, 4, 5, 6}}},
        KindCase{"palette", {2, 1, 8, PNG_COLOR_TYPE_PALETTE, {1, 0}, {9, 8, 7, 30, 40, 50}, {}}, Depth::k8, false,
                 {{255, 30, 40, 50}, {255, 9, 8, 7}}},
        KindCase{"paletteTrns", {2, 1, 8, PNG_COLOR_TYPE_PALETTE, {1, 0}, {9, 8, 7, 30, 40, 50}, {100}}, Depth::k8,
                 true, {{255, 30, 40, 50}, {100, 9, 8, 7}}},
        KindCase{"grey16", {2, 1, 16, PNG_COLOR_TYPE_GRAY, {0x80, 0x00, 0xFF, 0xFF}}, Depth::k16, false,
                 {{32768, 16384, 16384, 16384}, {32768, 32768, 32768, 32768}}},
        KindCase{"rgba16",
                 {2, 1, 16, PNG_COLOR_TYPE_RGB_ALPHA,
                  {0, 0, 0x80, 0, 0xFF, 0xFF, 0, 1, 0xFF, 0xFF, 0, 0, 0, 0, 0x80, 0}},
                 Depth::k16, true, {{1, 0, 16384, 32768}, {16384, 32768, 0, 0}}},
        KindCase{"rgbInterlaced", {2, 1, 8, PNG_COLOR_TYPE_RGB, {1, 2, 3, 4, 5, 6}, {}, {}, true}, Depth::k8, false,
                 {{255, 1, 2, 3}, {255, 4, 5, 6}}}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// Writing then reading gives back every sample, with or without alpha.
TEST(PngRoundTrip, KeepsSamplesAndAlpha) {
  for (Depth depth : {Depth::k8, Depth::k16}) {
    for (bool alpha : {false, true}) {
      Frame f = MakeFrame(7, 3, depth, alpha);
      // Opaque white at the frame's depth: 255, or the host's 16-bit white.
      const uint32_t white = depth == Depth::k8 ? 255 : kHost16White;
      for (size_t k = 0; k < 7 * 3 * 4; ++k) {
        // Multiplicative hashing spreads the samples over 0..white. Without alpha, the alpha
        // channel is held at white, because an alpha-less file reads back opaque.
        const uint32_t v = (k % 4 == 0 && !alpha) ? white : static_cast<uint32_t>((k * 2654435761u) % (white + 1));
        if (depth == Depth::k8) {
          f.Channels8()[k] = static_cast<uint8_t>(v);
        } else {
          f.Channels16()[k] = static_cast<uint16_t>(v);
        }
      }
      const Bytes file = EncodePng(f);
      // Read back at the depth written, so equal pixels mean every sample was kept exactly.
      const Frame back = DecodePng(file.data(), file.size(), depth);
      EXPECT_EQ(back.depth, depth);
      EXPECT_EQ(back.hasAlpha, alpha);
      EXPECT_EQ(back.pixels, f.pixels) << "depth " << static_cast<int>(depth) << " alpha " << alpha;
    }
  }
}

// A float frame is written as a 16-bit PNG with its samples clamped to 0..1; read at the host's
// depth, 1.0 lands on 32768.
TEST(PngRoundTrip, FloatFrameBecomesSixteenBits) {
  Frame f = MakeFrame(3, 1, Depth::k32, false);
  const float samples[12] = {1, 0.5f, -1, 2, 1, 0, 0.25f, 1, 1, std::nanf(""), 1, 0.75f};
  std::copy(samples, samples + 12, f.ChannelsF());
  const Bytes file = EncodePng(f);
  const Frame back = DecodePng(file.data(), file.size(), Depth::k16);
  ASSERT_EQ(back.depth, Depth::k16);
  // Traced: 0.5 gives 16384, 0.25 gives 8192 and 0.75 gives 24576. -1 and NaN give 0, and 2 gives
  // 32768 like 1.0. The frame has no alpha, so indices 0, 4 and 8 hold opaque 1s.
  const uint16_t want[12] = {32768, 16384, 0, 32768, 32768, 0, 8192, 32768, 32768, 0, 32768, 24576};
  for (int k = 0; k < 12; ++k) EXPECT_EQ(back.Channels16()[k], want[k]) << k;
}

}  // namespace
}  // namespace umbrix_tool
