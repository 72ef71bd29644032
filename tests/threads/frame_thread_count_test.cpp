// Whole frames through the linked-in effect at several thread counts: the
// output world must hold the same bytes as when one thread did all of it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "hostsim/host.h"
#include "hostsim/world.h"
#include "platform/primitives/parallel.h"
#include "shell/Umbrix.h"

namespace {

using hostsim::World;

struct Format {
  const char* name;
  PF_PixelFormat code;
  double fullScale;
};
const Format kFormats[] = {
    {"8bit", PF_PixelFormat_ARGB32, 255.0},
    {"16bit", PF_PixelFormat_ARGB64, 32768.0},
    {"float", PF_PixelFormat_ARGB128, 1.0},
};

void PrintTo(const Format& f, std::ostream* os) { *os << f.name; }

struct Shape {
  A_long width, height;
};
void PrintTo(const Shape& s, std::ostream* os) { *os << s.width << "x" << s.height; }
// Odd sizes, so that rows and columns split into uneven bands; a wide strip
// of few rows; frames smaller than any band.
const Shape kShapes[] = {{257, 263}, {4097, 9}, {1, 1}, {3, 1}, {7, 3}};

constexpr int kThreadCounts[] = {2, 3, 8};
constexpr double kRadii[] = {1.0, 20.0};
constexpr std::uint8_t kOutputFill = 0x5C;

struct ThreadCountGuard {
  explicit ThreadCountGuard(int n) { umbrix_primitives::SetThreadCount(n); }
  ~ThreadCountGuard() { umbrix_primitives::SetThreadCount(0); }
};

// Channel values in units of full scale.
struct Unit {
  double a, r, g, b;
};

// A dark left half and a bright right half with ramps across both, an alpha
// that varies, and a scatter of saturated colours.
Unit PixelAt(A_long x, A_long y, A_long w, A_long h) {
  static const Unit kSaturated[] = {
      {1, 1, 0, 0}, {1, 0, 1, 0}, {1, 0, 0, 1}, {1, 1, 1, 1}, {1, 0, 0, 0}, {0.5, 1, 1, 0}};
  if ((x * 7 + y * 13) % 29 == 3) return kSaturated[(x + y) % 6];
  const double tx = w > 1 ? double(x) / (w - 1) : 0.5;
  const double ty = h > 1 ? double(y) / (h - 1) : 0.5;
  const double base = x < w / 2 ? 0.08 + 0.3 * tx : 0.6 + 0.35 * tx;
  return {((x * 3 + y * 5) % 11) / 10.0, base, 0.8 * base + 0.15 * ty, 1.0 - 0.9 * base};
}

void Put(World& w, A_long x, A_long y, Unit p, double fullScale) {
  auto u8 = [&](double v) { return static_cast<A_u_char>(std::lround(v * fullScale)); };
  auto u16 = [&](double v) { return static_cast<A_u_short>(std::lround(v * fullScale)); };
  auto f = [](double v) { return static_cast<PF_FpShort>(v); };
  switch (w.Format()) {
    case PF_PixelFormat_ARGB32: w.Set8(x, y, {u8(p.a), u8(p.r), u8(p.g), u8(p.b)}); break;
    case PF_PixelFormat_ARGB64: w.Set16(x, y, {u16(p.a), u16(p.r), u16(p.g), u16(p.b)}); break;
    default: w.SetFloat(x, y, {f(p.a), f(p.r), f(p.g), f(p.b)});
  }
}

// Where two snapshots of one world first differ, as a pixel position.
std::string FirstDifference(const std::vector<std::uint8_t>& want, const std::vector<std::uint8_t>& got,
                            const World& world) {
  std::ostringstream text;
  if (want.size() != got.size()) {
    text << "sizes " << want.size() << " and " << got.size();
    return text.str();
  }
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (want[i] != got[i]) {
      const std::size_t row = static_cast<std::size_t>(world.RowBytes());
      text << "byte " << i << ": row " << i / row << ", pixel " << (i % row) / hostsim::BytesPerPixel(world.Format())
           << ", " << int(want[i]) << " at one thread, " << int(got[i]) << " here";
      return text.str();
    }
  }
  return "none";
}

class FrameThreadCountTest : public ::testing::TestWithParam<std::tuple<Format, bool, Shape>> {
 protected:
  FrameThreadCountTest()
      : format(std::get<0>(GetParam())),
        shape(std::get<2>(GetParam())),
        // Padded rows, a different padding for each world.
        input(shape.width, shape.height, format.code, hostsim::BytesPerPixel(format.code) * (shape.width + 3)),
        output(shape.width, shape.height, format.code, hostsim::BytesPerPixel(format.code) * (shape.width + 5),
               kOutputFill),
        host(std::make_unique<hostsim::Host>(&EntryPointFunc)) {
    for (A_long y = 0; y < shape.height; ++y)
      for (A_long x = 0; x < shape.width; ++x) Put(input, x, y, PixelAt(x, y, shape.width, shape.height), format.fullScale);
    frame.input = &input;
    frame.output = &output;
    frame.bitdepth = format.code == PF_PixelFormat_ARGB32 ? 8 : format.code == PF_PixelFormat_ARGB64 ? 16 : 32;
    frame.params.luminosity_mode = std::get<1>(GetParam()) ? 1 : 0;
    // A threshold inside the frame's range, so both sides of the mask occur.
    frame.params.tonal_threshold = 0.3;
    frame.params.intensity_level = 80.0;
  }

  // The output world after a frame at `threads` threads, padding included.
  std::vector<std::uint8_t> Render(int threads) {
    ThreadCountGuard guard(threads);
    output.FillBytes(kOutputFill);
    const hostsim::Host::FrameResult r = host->RenderFrame(frame);
    EXPECT_EQ(r.pre_render, PF_Err_NONE);
    EXPECT_TRUE(r.rendered);
    EXPECT_EQ(r.render, PF_Err_NONE);
    EXPECT_TRUE(host->Outstanding().empty()) << ::testing::PrintToString(host->Outstanding());
    EXPECT_TRUE(host->Breaches().empty()) << ::testing::PrintToString(host->Breaches());
    return output.Snapshot();
  }

  Format format;
  Shape shape;
  World input, output;
  hostsim::Frame frame;
  std::unique_ptr<hostsim::Host> host;
};

TEST_P(FrameThreadCountTest, OutputBytesAreThoseOfOneThread) {
  output.FillBytes(kOutputFill);
  const std::vector<std::uint8_t> untouched = output.Snapshot();
  for (double radius : kRadii) {
    SCOPED_TRACE(::testing::Message() << "radius " << radius);
    frame.params.tonal_radius = radius;
    const std::vector<std::uint8_t> one = Render(1);
    ASSERT_NE(one, untouched) << "the frame was not rendered";
    for (int threads : kThreadCounts) {
      const std::vector<std::uint8_t> got = Render(threads);
      ASSERT_TRUE(got == one) << threads << " threads; first difference at " << FirstDifference(one, got, output);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FrameThreadCountTest,
    ::testing::Combine(::testing::ValuesIn(kFormats), ::testing::Bool(), ::testing::ValuesIn(kShapes)),
    [](const auto& info) {
      const Shape s = std::get<2>(info.param);
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_Luminosity_" : "_PerChannel_") +
             std::to_string(s.width) + "x" + std::to_string(s.height);
    });

}  // namespace
