// Moving frames between the host's interleaved worlds and three float planes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <ostream>
#include <vector>

#include "RenderHarness.h"

namespace {

using hostsim::World;
using render_testing::Bits;
using render_testing::FromBits;
using render_testing::WithRenderContext;

// Reads sample (x, y) of a plane; steps are in bytes, hence the division by 4. Every plane is
// addressed with plane 0's step, which holds only while all planes of the image share one row
// step.
float Sample(const LxImage& image, int plane, int x, int y) {
  return image.layers[plane][x + y * (image.steps[0] / 4)];
}

// Writes one sample under the same rule as Sample: plane 0's step, counted in floats.
void SetSample(LxImage& image, int plane, int x, int y, float value) {
  image.layers[plane][x + y * (image.steps[0] / 4)] = value;
}

class PixelConversion : public ::testing::Test {
 protected:
  // Runs `body` with the render context on the two worlds; no error expected.
  void Convert(World& input, World& output, const std::function<void()>& body) {
    // The body runs inside the render context on the two worlds. A nonzero result ends the test at
    // once, since ASSERT returns from Convert.
    ASSERT_EQ(WithRenderContext(host, input, output, [&](PF_InData*) { body(); }), PF_Err_NONE);
    // After each conversion the host must hold nothing outstanding and must have recorded no
    // breaches.
    EXPECT_TRUE(host.Outstanding().empty());
    EXPECT_TRUE(host.Breaches().empty());
  }
  hostsim::Host host{&render_testing::IdleEntry};
};

TEST_F(PixelConversion, ReadsChannelsInTheirOwnUnits) {
  World in8(1, 1, PF_PixelFormat_ARGB32), in16(2, 1, PF_PixelFormat_ARGB64);
  // Channels are given in the order alpha, red, green, blue, so the alphas 10 and 7 are never read
  // into the planes.
  in8.Set8(0, 0, {10, 0, 128, 255});
  in16.Set16(0, 0, {7, 32768, 65535, 1});
  in16.Set16(1, 0, {7, 32769, 0, 40000});
  // One world serves as both input and output, because only reading is checked here.
  Convert(in8, in8, [&] {
    const LxImage image = ConvertFromAE({1, 1}, PF_PixelFormat_ARGB32);
    // Samples are raw channel values: 128 stays 128.0 and 65535 stays 65535.0, with no scaling to
    // a unit range.
    EXPECT_EQ(Sample(image, 0, 0, 0), 0.0f);
    EXPECT_EQ(Sample(image, 1, 0, 0), 128.0f);
    EXPECT_EQ(Sample(image, 2, 0, 0), 255.0f);
  });
  Convert(in16, in16, [&] {
    const LxImage image = ConvertFromAE({2, 1}, PF_PixelFormat_ARGB64);
    EXPECT_EQ(Sample(image, 0, 0, 0), 32768.0f);
    EXPECT_EQ(Sample(image, 1, 0, 0), 65535.0f);
    EXPECT_EQ(Sample(image, 2, 0, 0), 1.0f);
    EXPECT_EQ(Sample(image, 0, 1, 0), 32769.0f);
    EXPECT_EQ(Sample(image, 2, 1, 0), 40000.0f);
  });
}

TEST_F(PixelConversion, FloatSamplesAndAlphaTravelBitForBit) {
  // Signalling and negative NaNs with payloads, signed zeros, infinities and the subnormal 1e-40
  // would be lost or merged by a float comparison, so every check compares bit patterns.
  const float signallingNaN = FromBits(0x7FA00001u);
  const float negativeNaN = FromBits(0xFFC12345u);
  const float inf = std::numeric_limits<float>::infinity();
  World input(3, 1, PF_PixelFormat_ARGB128), output(3, 1, PF_PixelFormat_ARGB128);
  input.SetFloat(0, 0, {signallingNaN, -0.25f, 1.5f, negativeNaN});
  input.SetFloat(1, 0, {-0.0f, -inf, signallingNaN, 1e-40f});
  input.SetFloat(2, 0, {2.5f, -0.0f, inf, 0.75f});
  Convert(input, output, [&] {
    LxImage image = ConvertFromAE({3, 1}, PF_PixelFormat_ARGB128);
    for (int x = 0; x < 3; ++x) {
      const PF_PixelFloat p = input.GetFloat(x, 0);
      EXPECT_EQ(Bits(Sample(image, 0, x, 0)), Bits(p.red)) << x;
      EXPECT_EQ(Bits(Sample(image, 1, x, 0)), Bits(p.green)) << x;
      EXPECT_EQ(Bits(Sample(image, 2, x, 0)), Bits(p.blue)) << x;
    }
    // The planes go back into a separate output world, with alpha taken from the input.
    ConvertToAE(image, PF_PixelFormat_ARGB128);
  });
  for (int x = 0; x < 3; ++x) {
    const PF_PixelFloat a = input.GetFloat(x, 0), b = output.GetFloat(x, 0);
    // Alpha never enters the planes, so matching bits here show that the write-back copies it from
    // the input world.
    EXPECT_EQ(Bits(b.alpha), Bits(a.alpha)) << x;
    EXPECT_EQ(Bits(b.red), Bits(a.red)) << x;
    EXPECT_EQ(Bits(b.green), Bits(a.green)) << x;
    EXPECT_EQ(Bits(b.blue), Bits(a.blue)) << x;
  }
}

// One write-back case: the red sample and the byte and word it must store.
struct Truncation {
  float sample;
  A_u_char byte;
  A_u_short word;
};

// Truncation toward zero to a 32-bit integer and its low bits, without a clamp;
// what the integer cannot hold stores 0.
TEST_F(PixelConversion, WriteBackTruncatesAndKeepsTheLowBits) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Worked: 300.7 truncates to 300, whose low 8 bits are 44 and low 16 bits are 300. -1.0 gives
  // 0xFF and 0xFFFF. -65535.5 truncates to -65535, whose low bits are 1 in both widths. 2147483520
  // is 0x7FFFFF80, giving 0x80 and 0xFF80. 2147483648, 3.0e9, NaN and the infinities do not fit
  // and store 0. -2147483648 stores 0 either way.
  const Truncation cases[] = {
      {255.0f, 255, 255},    {254.99f, 254, 254},     {0.7f, 0, 0},         {-0.7f, 0, 0},
      {256.0f, 0, 256},      {-1.0f, 255, 65535},     {300.7f, 44, 300},    {32768.0f, 0, 32768},
      {32768.9f, 0, 32768},  {65536.0f, 0, 0},        {65535.99f, 255, 65535}, {-65535.5f, 1, 1},
      {nan, 0, 0},           {-nan, 0, 0},            {inf, 0, 0},          {-inf, 0, 0},
      {3.0e9f, 0, 0},        {-3.0e9f, 0, 0},         {2147483520.0f, 0x80, 0xFF80},
      {-2147483648.0f, 0, 0}, {2147483648.0f, 0, 0},  {-2147483520.0f, 0x80, 0x0080},
  };
  const int n = static_cast<int>(std::size(cases));
  // The output worlds are filled with 0x5A, so a channel that is not written would show.
  World in8(n, 1, PF_PixelFormat_ARGB32), out8(n, 1, PF_PixelFormat_ARGB32, 0, 0x5A);
  World in16(n, 1, PF_PixelFormat_ARGB64), out16(n, 1, PF_PixelFormat_ARGB64, 0, 0x5A);
  LxImage image({n, 1}, 3);
  for (int x = 0; x < n; ++x) {
    // Each channel sees the case once; the others hold whole numbers.
    SetSample(image, 0, x, 0, cases[x].sample);
    SetSample(image, 1, x, 0, 1.0f);
    SetSample(image, 2, x, 0, 2.0f);
  }
  // The same planes go through both integer formats, each into its own pair of worlds.
  Convert(in8, out8, [&] { ConvertToAE(image, PF_PixelFormat_ARGB32); });
  Convert(in16, out16, [&] { ConvertToAE(image, PF_PixelFormat_ARGB64); });
  for (int x = 0; x < n; ++x) {
    SCOPED_TRACE(testing::Message() << "sample " << cases[x].sample);
    EXPECT_EQ(out8.Get8(x, 0).red, cases[x].byte);
    // Green and blue must come out as exactly 1 and 2 in every pixel, whatever red held.
    EXPECT_EQ(out8.Get8(x, 0).green, 1);
    EXPECT_EQ(out8.Get8(x, 0).blue, 2);
    EXPECT_EQ(out16.Get16(x, 0).red, cases[x].word);
    EXPECT_EQ(out16.Get16(x, 0).green, 1);
    EXPECT_EQ(out16.Get16(x, 0).blue, 2);
  }
}

// Rows are counted in whole pixels from each world's own rowbytes: padded,
// with a remainder that is dropped, or negative (rows going upwards).
struct RowLayout {
  PF_PixelFormat format;
  int inputSlack;   // rowbytes = tight + slack, or -(tight) - slack when upwards
  bool inputUpwards;
  int outputSlack;
  bool outputUpwards;
};

// Prints the layout in failure messages, with the format code in hex.
void PrintTo(const RowLayout& l, std::ostream* os) {
  *os << "format " << std::hex << l.format << std::dec << ", input slack " << l.inputSlack
      << (l.inputUpwards ? " upwards" : "") << ", output slack " << l.outputSlack
      << (l.outputUpwards ? " upwards" : "");
}

// Reuses the fixture's host and Convert, adding the layout as the parameter.
class WorldRows : public PixelConversion, public ::testing::WithParamInterface<RowLayout> {};

// Tight row bytes are bytes per pixel times width, with the slack added on top, and upwards rows
// negate the whole. For example, width 5 with 4-byte pixels, slack 2 and upwards gives -22.
A_long RowBytes(PF_PixelFormat format, int width, int slack, bool upwards) {
  const A_long tight = hostsim::BytesPerPixel(format) * width;
  return upwards ? -tight - slack : tight + slack;
}

// A value for pixel (x, y), channel c, exact in every format.
int Pattern(int x, int y, int c) { return 1 + x * 11 + y * 37 + c * 5; }

void SetPattern(World& world, int x, int y) {
  const auto v = [&](int c) { return Pattern(x, y, c); };
  switch (world.Format()) {
    case PF_PixelFormat_ARGB32:
      // Alpha takes pattern channel 3 and red, green and blue take channels 0 to 2, so alpha
      // always differs from the colour channels.
      world.Set8(x, y, {A_u_char(v(3)), A_u_char(v(0)), A_u_char(v(1)), A_u_char(v(2))});
      break;
    case PF_PixelFormat_ARGB64:
      // Worked: the largest pattern over 5 x 3 is 1 + 44 + 74 + 15 = 134, so 134 * 200 = 26800
      // fits 16 bits, 135 after the write's +1 fits 8 bits, and quarters are exact in float.
      world.Set16(x, y, {A_u_short(v(3) * 200), A_u_short(v(0) * 200), A_u_short(v(1) * 200), A_u_short(v(2) * 200)});
      break;
    default:
      world.SetFloat(x, y, {v(3) * 0.25f, v(0) * 0.25f, v(1) * 0.25f, v(2) * 0.25f});
      break;
  }
}

// Channels alpha, red, green, blue of pixel (x, y) as floats.
std::vector<float> Channels(const World& world, int x, int y) {
  // Returned in the order alpha, red, green, blue, so index 0 is alpha and indices 1 to 3 are the
  // planes' channels.
  switch (world.Format()) {
    case PF_PixelFormat_ARGB32: {
      const PF_Pixel8 p = world.Get8(x, y);
      return {float(p.alpha), float(p.red), float(p.green), float(p.blue)};
    }
    case PF_PixelFormat_ARGB64: {
      const PF_Pixel16 p = world.Get16(x, y);
      return {float(p.alpha), float(p.red), float(p.green), float(p.blue)};
    }
    default: {
      const PF_PixelFloat p = world.GetFloat(x, y);
      return {p.alpha, p.red, p.green, p.blue};
    }
  }
}

TEST_P(WorldRows, EachWorldIsAddressedWithItsOwnRowStep) {
  const RowLayout layout = GetParam();
  constexpr int kWidth = 5, kHeight = 3;
  World input(kWidth, kHeight, layout.format,
              RowBytes(layout.format, kWidth, layout.inputSlack, layout.inputUpwards));
  World output(kWidth, kHeight, layout.format,
               RowBytes(layout.format, kWidth, layout.outputSlack, layout.outputUpwards), 0x33);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) SetPattern(input, x, y);

  Convert(input, output, [&] {
    LxImage image = ConvertFromAE({kWidth, kHeight}, layout.format);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const std::vector<float> in = Channels(input, x, y);
        // Reading must give each world channel exactly, with red, green and blue in planes 0 to 2.
        for (int c = 0; c < 3; ++c) ASSERT_EQ(Sample(image, c, x, y), in[1 + c]) << x << ", " << y;
        // Something unlike the input, so that the write shows.
        for (int c = 0; c < 3; ++c) SetSample(image, c, x, y, in[1 + c] + 1.0f);
      }
    }
    ConvertToAE(image, layout.format);
  });
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::vector<float> in = Channels(input, x, y), out = Channels(output, x, y);
      // Alpha comes from the input world, unchanged.
      EXPECT_EQ(out[0], in[0]) << "alpha at " << x << ", " << y;
      // Each colour channel must be the input plus one at the same pixel, which holds only if the
      // output was addressed with its own row step and not the input's.
      for (int c = 1; c < 4; ++c) EXPECT_EQ(out[c], in[c] + 1.0f) << "channel " << c << " at " << x << ", " << y;
    }
  }
}

// Slacks such as 13 bytes on 4-byte pixels, 6 on 8-byte pixels or 15 on 16-byte pixels are not
// whole pixels, so the remainder must be dropped. Tight, padded and upwards worlds are mixed on
// both sides so that either world using the other's step would show.
INSTANTIATE_TEST_SUITE_P(Layouts, WorldRows,
                         ::testing::Values(RowLayout{PF_PixelFormat_ARGB32, 0, false, 0, false},
                                           RowLayout{PF_PixelFormat_ARGB32, 2, false, 12, false},
                                           RowLayout{PF_PixelFormat_ARGB32, 4 * 3 + 1, false, 0, true},
                                           RowLayout{PF_PixelFormat_ARGB32, 2, true, 7, false},
                                           RowLayout{PF_PixelFormat_ARGB64, 6, false, 8 * 2, true},
                                           RowLayout{PF_PixelFormat_ARGB64, 3, true, 0, false},
                                           RowLayout{PF_PixelFormat_ARGB128, 15, false, 16, false},
                                           RowLayout{PF_PixelFormat_ARGB128, 0, true, 20, false},
                                           RowLayout{PF_PixelFormat_ARGB128, 32, false, 9, true}));

// Bytes the world would hold after writing `pixels` into it and nothing else.
template <class Setter>
std::vector<std::uint8_t> Expected(const World& world, Setter setPixels) {
  // The copy takes the world's size, format and row bytes, so its padding lines up byte for byte.
  World copy(world.Width(), world.Height(), world.Format(), world.RowBytes());
  // Restore brings in the current bytes, fill and padding included, before setPixels changes only
  // the expected pixels.
  copy.Restore(world.Snapshot());
  setPixels(copy);
  return copy.Snapshot();
}

TEST_F(PixelConversion, OnlyTheAreaCommonToImageAndWorldsIsWritten) {
  World input(4, 3, PF_PixelFormat_ARGB32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) SetPattern(input, x, y);
  // Image samples are the pattern plus 100, so written pixels differ from the input's.
  LxImage image({4, 3}, 3);
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) SetSample(image, c, x, y, float(Pattern(x, y, c) + 100));

  // A larger output world keeps everything outside the image's area; a
  // smaller one receives the part that fits it.
  World larger(6, 5, PF_PixelFormat_ARGB32, 4 * 6 + 8, 0x44);
  World smaller(3, 2, PF_PixelFormat_ARGB32, 0, 0x44);
  for (World* output : {&larger, &smaller}) {
    SCOPED_TRACE(testing::Message() << "output " << output->Width() << " x " << output->Height());
    const std::vector<std::uint8_t> expected = Expected(*output, [&](World& w) {
      // Only the overlap of the 4 x 3 image and the world is expected to change: all of 4 x 3 in
      // the 6 x 5 world and 3 x 2 in the smaller one, each with the input's alpha.
      for (int y = 0; y < std::min(3, w.Height()); ++y)
        for (int x = 0; x < std::min(4, w.Width()); ++x) {
          const PF_Pixel8 a = input.Get8(x, y);
          w.Set8(x, y, {a.alpha, A_u_char(Pattern(x, y, 0) + 100), A_u_char(Pattern(x, y, 1) + 100),
                        A_u_char(Pattern(x, y, 2) + 100)});
        }
    });
    Convert(input, *output, [&] { ConvertToAE(image, PF_PixelFormat_ARGB32); });
    EXPECT_EQ(output->Snapshot(), expected);
  }

  // An input world smaller than the image: only what it holds is read or used.
  World smallInput(2, 2, PF_PixelFormat_ARGB32);
  World output(4, 3, PF_PixelFormat_ARGB32, 0, 0x44);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) SetPattern(smallInput, x, y);
  // Only the 2 x 2 the input holds is expected to change, and to the input's own pixels, since
  // they are read and written back unchanged; the rest of the 4 x 3 output keeps 0x44.
  const std::vector<std::uint8_t> expected = Expected(output, [&](World& w) {
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) w.Set8(x, y, smallInput.Get8(x, y));
  });
  Convert(smallInput, output, [&] {
    // Asks for 4 x 3 although the input world is only 2 x 2.
    LxImage read = ConvertFromAE({4, 3}, PF_PixelFormat_ARGB32);
    ConvertToAE(read, PF_PixelFormat_ARGB32);
  });
  EXPECT_EQ(output.Snapshot(), expected);
}

}  // namespace
