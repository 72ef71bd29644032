// Files whose harmless quirks libpng only warns about are read, and the
// user hears nothing of it; a real fault is still the renderer's one error.
#ifdef UMBRIX_RENDER_PATH

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "tests/tools/png_fixtures.h"
#include "tests/tools/run_program.h"
#include "tools/atomic_write.h"
#include "tools/image_file.h"

namespace {

using umbrix_test::Bytes;

using umbrix_test::Chunk;

// An 8-bit RGB picture of 6x2 with the given chunks placed after the header.
Bytes PictureWith(const std::vector<Bytes>& extra) {
  umbrix_test::PngSpec picture{6, 2, 8, PNG_COLOR_TYPE_RGB, {}};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 6; ++x) {
      for (int c = 0; c < 3; ++c) picture.rows.push_back(static_cast<unsigned char>(40 * x + 17 * c + 90 * y));
    }
  }
  return umbrix_test::WithChunksAfterHeader(umbrix_test::EncodeRawPng(picture), extra);
}

TEST(PngQuirks, WarningsStayQuietAndThePictureIsRead) {
  umbrix_test::TempDir dir;
  const Bytes plain = PictureWith({});
  const struct {
    const char* what;
    Bytes chunk;
  } quirks[] = {
      {"a colour profile too short to use", Chunk("iCCP", {'x', 0, 0, 0x78, 0x9c, 0x03, 0, 0, 0, 0, 1})},
      {"text with a damaged checksum", Chunk("tEXt", {'a', 0, 'b'}, false)},
      {"a gamma of zero", Chunk("gAMA", {0, 0, 0, 0})},
  };
  umbrix_tool::WriteFileAtomically(dir.Path("plain.png"), plain);
  const umbrix_tool::Frame expected = umbrix_tool::LoadImageFile(dir.Path("plain.png"));
  for (const auto& q : quirks) {
    SCOPED_TRACE(q.what);
    umbrix_tool::WriteFileAtomically(dir.Path("in.png"), PictureWith({q.chunk}));
    const umbrix_test::RunResult r = umbrix_test::RunProgram(
        UMBRIX_RENDER_PATH, {"-i", dir.Path("in.png"), "-o", dir.Path("out.png"), "--intensity", "0"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    // No intensity: the picture as read comes back unchanged.
    EXPECT_EQ(umbrix_tool::LoadImageFile(dir.Path("out.png")).pixels, expected.pixels);
  }

  // A damaged critical chunk is no quirk: one line, the renderer's own.
  Bytes broken = plain;
  broken[umbrix_test::FindChunk(broken, "IDAT") + 8] ^= 0xff;
  umbrix_tool::WriteFileAtomically(dir.Path("broken.png"), broken);
  const umbrix_test::RunResult r =
      umbrix_test::RunProgram(UMBRIX_RENDER_PATH, {"-i", dir.Path("broken.png"), "-o", dir.Path("out2.png")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err.rfind("umbrix-render: ", 0), 0u) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

}  // namespace

#endif
