// Conversions spread over the worker pool: every row converted once, by the
// same code, whatever the thread count and however the rows fall into bands.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "RenderHarness.h"
#include "platform/primitives/parallel.h"

namespace {

using hostsim::World;
using render_testing::Bits;
using render_testing::WithRenderContext;

// Back to the default count however a test ends.
class ThreadCountGuard {
 public:
  ~ThreadCountGuard() { umbrix_primitives::SetThreadCount(0); }
};

struct Size {
  int width;
  int height;
};

// Single pixels and rows, one column, odd shapes, and frames large enough to
// be cut into several bands, one of them a single narrow column.
const Size kSizes[] = {{1, 1}, {3, 1}, {1, 1000}, {7, 3}, {257, 263}, {4097, 9}, {1, 70000}, {600, 400}};
const PF_PixelFormat kFormats[] = {PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB64, PF_PixelFormat_ARGB128};
const int kThreadCounts[] = {1, 2, 3, 8};

// Spreads x, y and the channel over the bits, so that a pixel from another
// row or column, or another channel, differs.
std::uint32_t Mix(int x, int y, int c, std::uint32_t salt) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x9E3779B1u ^ static_cast<std::uint32_t>(y) * 0x85EBCA77u ^
                    static_cast<std::uint32_t>(c) * 0xC2B2AE3Du ^ salt;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 13;
  return h;
}

// A value for channel c (alpha 0, red 1, green 2, blue 3) of pixel (x, y)
// from its own hash, exact in the format's own units: whole numbers in range
// for the integer formats, so that a stored value is the number itself.
float Channel(PF_PixelFormat format, int x, int y, int c, std::uint32_t seed, float floatStep, float floatLow) {
  const std::uint32_t h = Mix(x, y, c, seed);
  switch (format) {
    case PF_PixelFormat_ARGB32:
      return static_cast<float>(h & 0xFF);
    case PF_PixelFormat_ARGB64:
      return static_cast<float>(h & 0xFFFF);
    default:
      return static_cast<float>(h & 0xFFFFFF) / floatStep + floatLow;
  }
}

// What the input world holds.
float InputChannel(PF_PixelFormat format, int x, int y, int c) {
  return Channel(format, x, y, c, 0x1234u, 4096.0f, -2048.0f);
}

// What the planes hold before the write-back.
float WrittenChannel(PF_PixelFormat format, int x, int y, int c) {
  return Channel(format, x, y, c, 0xBEEFu, 1024.0f, -8000.0f);
}

void SetPixel(World& world, int x, int y, const float channel[4]) {
  switch (world.Format()) {
    case PF_PixelFormat_ARGB32:
      world.Set8(x, y, {A_u_char(channel[0]), A_u_char(channel[1]), A_u_char(channel[2]), A_u_char(channel[3])});
      break;
    case PF_PixelFormat_ARGB64:
      world.Set16(x, y,
                  {A_u_short(channel[0]), A_u_short(channel[1]), A_u_short(channel[2]), A_u_short(channel[3])});
      break;
    default:
      world.SetFloat(x, y, {channel[0], channel[1], channel[2], channel[3]});
      break;
  }
}

// Rows padded on the input; the output's going upwards with padding of its
// own, so that a band must step each world by its own rowbytes.
A_long InputRowBytes(PF_PixelFormat format, int width) { return hostsim::BytesPerPixel(format) * width + 24; }
A_long OutputRowBytes(PF_PixelFormat format, int width) { return -hostsim::BytesPerPixel(format) * width - 40; }

struct Converted {
  std::vector<std::uint32_t> planes;  // bits of R, G, B, plane after plane
  std::vector<std::uint8_t> output;   // every byte of the output world
};

class ParallelConversion : public ::testing::TestWithParam<PF_PixelFormat> {
 protected:
  // Reads `input`, checks and records the planes, refills them with the
  // written pattern and writes them into a fresh output world.
  Converted Run(World& input, int threads) {
    const PF_PixelFormat format = input.Format();
    const int width = input.Width(), height = input.Height();
    World output(width, height, format, OutputRowBytes(format, width), 0x5A);
    Converted result;
    umbrix_primitives::SetThreadCount(threads);
    const PF_Err err = WithRenderContext(host, input, output, [&](PF_InData*) {
      LxImage image = ConvertFromAE({width, height}, format);
      const std::ptrdiff_t step = image.steps[0] / 4;
      for (int c = 0; c < 3; ++c) {
        for (int y = 0; y < height; ++y) {
          const float* row = image.layers[c] + y * step;
          for (int x = 0; x < width; ++x) result.planes.push_back(Bits(row[x]));
        }
      }
      for (int c = 0; c < 3; ++c) {
        for (int y = 0; y < height; ++y) {
          float* row = image.layers[c] + y * step;
          for (int x = 0; x < width; ++x) row[x] = WrittenChannel(format, x, y, 1 + c);
        }
      }
      ConvertToAE(image, format);
    });
    EXPECT_EQ(err, PF_Err_NONE);
    EXPECT_TRUE(host.Outstanding().empty());
    EXPECT_TRUE(host.Breaches().empty());
    result.output = output.Snapshot();
    return result;
  }

  ThreadCountGuard guard;
  hostsim::Host host{&render_testing::IdleEntry};
};

// The first sample that differs, or -1.
template <class T>
std::ptrdiff_t FirstDifference(const std::vector<T>& a, const std::vector<T>& b) {
  if (a.size() != b.size()) return 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

TEST_P(ParallelConversion, EveryRowOnceAtAnyThreadCount) {
  const PF_PixelFormat format = GetParam();
  for (const Size& size : kSizes) {
    SCOPED_TRACE(testing::Message() << "size " << size.width << "x" << size.height);
    World input(size.width, size.height, format, InputRowBytes(format, size.width), 0xA5);
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) {
        const float channel[4] = {InputChannel(format, x, y, 0), InputChannel(format, x, y, 1),
                                  InputChannel(format, x, y, 2), InputChannel(format, x, y, 3)};
        SetPixel(input, x, y, channel);
      }
    }

    // What each pixel must become, from the patterns alone; the padding of
    // the output world keeps its fill.
    std::vector<std::uint32_t> wantPlanes;
    for (int c = 0; c < 3; ++c) {
      for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) wantPlanes.push_back(Bits(InputChannel(format, x, y, 1 + c)));
      }
    }
    World want(size.width, size.height, format, OutputRowBytes(format, size.width), 0x5A);
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) {
        const float channel[4] = {InputChannel(format, x, y, 0), WrittenChannel(format, x, y, 1),
                                  WrittenChannel(format, x, y, 2), WrittenChannel(format, x, y, 3)};
        SetPixel(want, x, y, channel);
      }
    }
    const std::vector<std::uint8_t> wantOutput = want.Snapshot();

    const std::vector<std::uint8_t> inputBefore = input.Snapshot();
    Converted single;
    for (const int threads : kThreadCounts) {
      SCOPED_TRACE(testing::Message() << threads << " threads");
      const Converted got = Run(input, threads);
      const std::ptrdiff_t plane = FirstDifference(got.planes, wantPlanes);
      EXPECT_EQ(plane, -1) << "plane sample " << plane << " (pixel " << (plane % (size.width * size.height)) % size.width
                           << ", " << (plane % (size.width * size.height)) / size.width << ")";
      EXPECT_EQ(FirstDifference(got.output, wantOutput), -1) << "output world byte";
      EXPECT_EQ(input.Snapshot(), inputBefore) << "the input world was written";
      if (threads == 1) {
        single = got;
      } else {
        EXPECT_EQ(FirstDifference(got.planes, single.planes), -1) << "planes differ from one thread's";
        EXPECT_EQ(FirstDifference(got.output, single.output), -1) << "output differs from one thread's";
      }
    }
  }
}

std::string FormatName(const ::testing::TestParamInfo<PF_PixelFormat>& info) {
  switch (info.param) {
    case PF_PixelFormat_ARGB32:
      return "Argb32";
    case PF_PixelFormat_ARGB64:
      return "Argb64";
    default:
      return "Argb128";
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, ParallelConversion, ::testing::ValuesIn(kFormats), FormatName);

}  // namespace
