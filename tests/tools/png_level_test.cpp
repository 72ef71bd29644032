// PNG compression levels: every level gives back the same samples, the
// level is honoured, and a level outside 0..9 is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tools/png_io.h"
#include "tools/tool_error.h"

namespace umbrix_tool {
namespace {

// Smooth ramps with a little hashed noise: compressible, but not trivially,
// so that the levels differ in size.
Frame Picture(Depth depth, bool alpha) {
  constexpr int kWidth = 61, kHeight = 37;
  Frame f = MakeFrame(kWidth, kHeight, depth, alpha);
  const uint32_t white = depth == Depth::k8 ? 255 : kHost16White;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      for (int c = 0; c < 4; ++c) {
        const size_t k = 4 * (static_cast<size_t>(y) * kWidth + x) + c;
        const uint32_t noise = (static_cast<uint32_t>(k) * 2654435761u >> 28) % 3;
        const double ramp = c == 0 ? (alpha ? 0.5 + 0.5 * std::sin(0.2 * x) : 1.0) : (x + 2.0 * y + 7.0 * c) / 200.0;
        uint32_t v = static_cast<uint32_t>(std::fmin(ramp, 1.0) * (white - 3)) + (c == 0 && !alpha ? 3 : noise);
        if (c == 0 && !alpha) v = white;
        if (depth == Depth::k8) {
          f.Channels8()[k] = static_cast<uint8_t>(v);
        } else {
          f.Channels16()[k] = static_cast<uint16_t>(v);
        }
      }
    }
  }
  return f;
}

TEST(PngLevel, EveryLevelKeepsEverySample) {
  for (const Depth depth : {Depth::k8, Depth::k16}) {
    for (const bool alpha : {false, true}) {
      const Frame f = Picture(depth, alpha);
      const size_t raw = static_cast<size_t>(f.width) * f.height * (alpha ? 4 : 3) * (depth == Depth::k8 ? 1 : 2);
      std::vector<size_t> sizes;
      for (int level = kMinPngLevel; level <= kMaxPngLevel; ++level) {
        SCOPED_TRACE(testing::Message() << "depth " << static_cast<int>(depth) << ", alpha " << alpha << ", level "
                                        << level);
        const std::vector<unsigned char> file = EncodePng(f, level);
        const Frame back = DecodePng(file.data(), file.size(), depth);
        EXPECT_EQ(back.depth, depth);
        EXPECT_EQ(back.hasAlpha, alpha);
        EXPECT_EQ(back.pixels, f.pixels);
        sizes.push_back(file.size());
      }
      // Level 0 stores the rows as they are; the others pack them, the
      // highest at least as well as the fastest.
      EXPECT_GT(sizes[0], raw);
      EXPECT_LT(sizes[1], raw / 2);
      EXPECT_LE(sizes[9], sizes[1]);
      EXPECT_LT(sizes[9], sizes[0] / 2);
    }
  }
}

TEST(PngLevel, OutsideTheRangeIsRefused) {
  const Frame f = Picture(Depth::k8, false);
  for (const int level : {-1, 10, 100}) {
    try {
      EncodePng(f, level);
      ADD_FAILURE() << "accepted level " << level;
    } catch (const ToolError& e) {
      EXPECT_NE(std::string(e.what()).find("outside 0 to 9"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace umbrix_tool

#ifdef UMBRIX_RENDER_PATH
#include "tests/tools/run_program.h"
#include "tools/image_file.h"
#include "tools/read_file.h"

namespace umbrix_tool {
namespace {

// The level reaches both files the program writes; the pictures stay the same.
TEST(PngLevel, ProgramWritesAtTheLevelAsked) {
  umbrix_test::TempDir dir;
  std::vector<size_t> sizes;
  Frame first;
  for (const char* level : {"0", "9"}) {
    const std::string in = dir.Path(std::string("in") + level + ".png");
    const std::string out = dir.Path(std::string("out") + level + ".png");
    const umbrix_test::RunResult r = umbrix_test::RunProgram(
        UMBRIX_RENDER_PATH, {"--size", "96x64", "--save-input", in, "-o", out, "--png-level", level});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    sizes.push_back(ReadWholeFile(in).size());
    sizes.push_back(ReadWholeFile(out).size());
    const Frame result = LoadImageFile(out);
    if (first.pixels.empty()) {
      first = result;
    } else {
      EXPECT_EQ(result.pixels, first.pixels);
    }
  }
  const size_t raw = 96 * 64 * 3;
  EXPECT_GT(sizes[0], raw);
  EXPECT_GT(sizes[1], raw);
  EXPECT_LT(sizes[2], raw / 2);
  EXPECT_LT(sizes[3], raw / 2);
}

}  // namespace
}  // namespace umbrix_tool
#endif  // UMBRIX_RENDER_PATH
