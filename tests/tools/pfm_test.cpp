// PFM: row order, byte order by the scale's sign, grey expansion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "tools/frame.h"
#include "tools/pfm_io.h"

namespace umbrix_tool {
namespace {

using Bytes = std::vector<unsigned char>;

// Builds a PFM file from header text and samples, each stored as the machine's four float bytes.
// For a big-endian file each word is reversed (bytes 0 and 3, then 1 and 2 swapped), so both byte
// orders the scale's sign can select are covered.
Bytes Pfm(const std::string& header, const std::vector<float>& samples, bool bigEndian) {
  Bytes out(header.begin(), header.end());
  for (float v : samples) {
    unsigned char b[4];
    std::memcpy(b, &v, 4);  // the test machines are little endian
    // The comma operator keeps both swaps under the one if.
    if (bigEndian) std::swap(b[0], b[3]), std::swap(b[1], b[2]);
    out.insert(out.end(), b, b + 4);
  }
  return out;
}

TEST(PfmRead, RgbBottomRowFirstInEitherByteOrder) {
  // File rows: bottom (1, 2) then top (3, 4), as R = G/2 = B/4.
  const std::vector<float> samples = {1, 2, 4, 2, 4, 8, 3, 6, 12, 4, 8, 16};
  for (bool big : {false, true}) {
    // A positive scale marks big-endian samples and a negative one little-endian, so each pass
    // pairs the sign with the matching byte order.
    const Bytes file = Pfm(big ? "PF\n2 2\n1.0\n" : "PF\n2 2\n-1.0\n", samples, big);
    const Frame f = DecodePfm(file.data(), file.size());
    ASSERT_EQ(f.depth, Depth::k32);
    EXPECT_FALSE(f.hasAlpha);
    const float want[4] = {3, 4, 1, 2};  // top-left, top-right, bottom-left, bottom-right
    for (int i = 0; i < 4; ++i) {
      // Index 4*i is alpha in the ARGB frame; the file has none, so it reads back as 1.
      EXPECT_EQ(f.ChannelsF()[4 * i], 1.0f);
      EXPECT_EQ(f.ChannelsF()[4 * i + 1], want[i]) << "big " << big << " pixel " << i;
      EXPECT_EQ(f.ChannelsF()[4 * i + 2], 2 * want[i]);
      EXPECT_EQ(f.ChannelsF()[4 * i + 3], 4 * want[i]);
    }
  }
}

TEST(PfmRead, GreyFillsAllThreeChannels) {
  // The header fields are split by single spaces rather than newlines, and the scale is -2.5. The
  // samples still read back unchanged, so the scale's magnitude does not scale them.
  const Bytes file = Pfm("Pf 3 1 -2.5 ", {0.25f, -1.0f, 7.0f}, false);
  const Frame f = DecodePfm(file.data(), file.size());
  ASSERT_EQ(f.width, 3);
  for (int i = 0; i < 3; ++i) {
    const float v = f.ChannelsF()[4 * i + 1];
    EXPECT_EQ(f.ChannelsF()[4 * i + 2], v);
    EXPECT_EQ(f.ChannelsF()[4 * i + 3], v);
  }
  EXPECT_EQ(f.ChannelsF()[1], 0.25f);
  EXPECT_EQ(f.ChannelsF()[5], -1.0f);
  EXPECT_EQ(f.ChannelsF()[9], 7.0f);
}

// The first sample may begin with a byte that looks like a blank.
TEST(PfmRead, SampleStartingWithBlankByte) {
  float v = 0;
  const unsigned char bits[4] = {'\n', 0, 0, 0x3f};  // 0.5 + a tiny fraction
  std::memcpy(&v, bits, 4);
  // The sample's first byte is '\n' and follows the header's closing newline, so skipping blanks
  // at that point would shift every sample by one byte.
  const Bytes file = Pfm("Pf\n1 1\n-1\n", {v}, false);
  const Frame f = DecodePfm(file.data(), file.size());
  EXPECT_EQ(f.ChannelsF()[1], v);
}

TEST(PfmRoundTrip, FloatAndIntegerFrames) {
  Frame f = MakeFrame(2, 3, Depth::k32, false);
  // Every fourth float is alpha and is set to 1, the only value a PFM can give back. The rest run
  // k*0.37-2, so k=1 gives -1.63, and negatives must survive bit for bit.
  for (size_t k = 0; k < 24; ++k) f.ChannelsF()[k] = k % 4 == 0 ? 1.0f : static_cast<float>(k) * 0.37f - 2.0f;
  Bytes file = EncodePfm(f);
  EXPECT_EQ(DecodePfm(file.data(), file.size()).pixels, f.pixels);

  Frame g = MakeFrame(1, 1, Depth::k16, true);
  const uint16_t argb[4] = {100, 32768, 16384, 0};
  std::memcpy(g.Channels16(), argb, sizeof argb);
  file = EncodePfm(g);
  const Frame back = DecodePfm(file.data(), file.size());
  EXPECT_EQ(back.ChannelsF()[0], 1.0f);  // no alpha in a PFM
  EXPECT_EQ(back.ChannelsF()[1], 1.0f);
  EXPECT_EQ(back.ChannelsF()[2], 0.5f);
  EXPECT_EQ(back.ChannelsF()[3], 0.0f);
}

}  // namespace
}  // namespace umbrix_tool
