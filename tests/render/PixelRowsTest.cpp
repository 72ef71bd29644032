// The row loops alone, on rows long enough for the vectorised body and its
// remainder, placed off their natural alignment, and written both into
// another row and over the row that supplies the alpha.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <iterator>
#include <new>
#include <type_traits>
#include <vector>

#include "RenderHarness.h"
#include "render/PixelRows.h"

namespace {

using render_testing::Bits;

constexpr int kWidth = 37;  // two 512-bit vectors of 8-bit pixels and a remainder

template <class Pixel>
using Channel = decltype(Pixel::alpha);

// A row of pixels starting at an address that is only as aligned as a channel.
template <class Pixel>
class Row {
 public:
  Row() : bytes_(sizeof(Pixel) * (kWidth + 1)) {
    // One channel past the buffer's own alignment: 8-bit rows off by 1 byte,
    // 16-bit rows by 2.
    void* at = bytes_.data() + sizeof(Channel<Pixel>);
    pixels_ = new (at) Pixel[kWidth]{};
  }
  Pixel* pixels() { return pixels_; }
  Pixel& operator[](int x) { return pixels_[x]; }

 private:
  std::vector<unsigned char> bytes_;
  Pixel* pixels_;
};

// A channel value for pixel x, channel c, that fills the channel's range.
template <class Pixel>
Channel<Pixel> PatternValue(int x, int c) {
  if constexpr (std::is_floating_point_v<Channel<Pixel>>) {
    return static_cast<float>(x * 4 + c) * 0.37f - 3.0f;
  } else {
    const unsigned max = std::numeric_limits<Channel<Pixel>>::max();
    return static_cast<Channel<Pixel>>((static_cast<unsigned>(x * 4 + c) * 2654435761u) % (max + 1u));
  }
}

// The write-back's rule, computed another way: the low bits of the sample
// truncated toward zero, and 0 for what a 32-bit integer cannot hold.
template <class Pixel>
Channel<Pixel> Expected(float sample) {
  if constexpr (std::is_floating_point_v<Channel<Pixel>>) {
    return sample;
  } else {
    if (!(std::fabs(sample) < 2147483648.0f)) return 0;
    const auto wide = static_cast<std::int64_t>(std::trunc(static_cast<double>(sample)));
    return static_cast<Channel<Pixel>>(static_cast<std::uint64_t>(wide));
  }
}

template <class Pixel>
class PixelRows : public ::testing::Test {};

using Formats = ::testing::Types<PF_Pixel8, PF_Pixel16, PF_PixelFloat>;
TYPED_TEST_SUITE(PixelRows, Formats);

TYPED_TEST(PixelRows, ReadSplitsEveryPixelIntoItsChannels) {
  using Pixel = TypeParam;
  Row<Pixel> row;
  for (int x = 0; x < kWidth; ++x) {
    row[x] = {PatternValue<Pixel>(x, 0), PatternValue<Pixel>(x, 1), PatternValue<Pixel>(x, 2),
              PatternValue<Pixel>(x, 3)};
  }
  std::vector<float> red(kWidth), green(kWidth), blue(kWidth);
  pixel_rows::ReadRow(row.pixels(), red.data(), green.data(), blue.data(), kWidth);
  for (int x = 0; x < kWidth; ++x) {
    EXPECT_EQ(red[x], static_cast<float>(PatternValue<Pixel>(x, 1))) << x;
    EXPECT_EQ(green[x], static_cast<float>(PatternValue<Pixel>(x, 2))) << x;
    EXPECT_EQ(blue[x], static_cast<float>(PatternValue<Pixel>(x, 3))) << x;
  }
}

TYPED_TEST(PixelRows, WriteTruncatesEveryChannelAndKeepsEachPixelsAlpha) {
  using Pixel = TypeParam;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float samples[] = {0.0f,   255.0f,  254.99f,  -0.7f,     256.0f,          -1.0f,          300.7f,
                           32768.9f, 65535.99f, -65535.5f, nan,          inf,            -inf,
                           3.0e9f, -2147483648.0f, 2147483648.0f, 2147483520.0f, -2147483520.0f, 1e-40f};
  const int count = static_cast<int>(std::size(samples));
  // Each channel goes through the samples at its own offset, so that every
  // sample meets every channel and lane position.
  std::vector<float> planes[3];
  for (int c = 0; c < 3; ++c) {
    for (int x = 0; x < kWidth; ++x) planes[c].push_back(samples[(x + 7 * c) % count]);
  }
  for (const bool overItself : {false, true}) {
    SCOPED_TRACE(overItself ? "over the alpha's row" : "into another row");
    Row<Pixel> input, apart;
    for (int x = 0; x < kWidth; ++x) {
      input[x] = {PatternValue<Pixel>(x, 0), PatternValue<Pixel>(x, 1), PatternValue<Pixel>(x, 2),
                  PatternValue<Pixel>(x, 3)};
    }
    Pixel* to = overItself ? input.pixels() : apart.pixels();
    pixel_rows::WriteRow(planes[0].data(), planes[1].data(), planes[2].data(), input.pixels(), to, kWidth);
    for (int x = 0; x < kWidth; ++x) {
      SCOPED_TRACE(testing::Message() << "pixel " << x);
      const Channel<Pixel> written[] = {to[x].red, to[x].green, to[x].blue};
      EXPECT_EQ(Bits(static_cast<float>(to[x].alpha)), Bits(static_cast<float>(PatternValue<Pixel>(x, 0))));
      for (int c = 0; c < 3; ++c) {
        const Channel<Pixel> expected = Expected<Pixel>(planes[c][x]);
        if constexpr (std::is_floating_point_v<Channel<Pixel>>) {
          EXPECT_EQ(Bits(written[c]), Bits(expected)) << "channel " << c;
        } else {
          EXPECT_EQ(written[c], expected) << "channel " << c << ", sample " << planes[c][x];
        }
      }
    }
  }
}

}  // namespace
