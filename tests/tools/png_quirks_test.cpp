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

Bytes Chunk(const std::string& type, const Bytes& data, bool goodCrc = true) {
  Bytes c;
  const auto put32 = [&c](uint32_t v) {
    for (int shift : {24, 16, 8, 0}) c.push_back(static_cast<unsigned char>(v >> shift));
  };
  put32(static_cast<uint32_t>(data.size()));
  for (char t : type) c.push_back(static_cast<unsigned char>(t));
  for (unsigned char d : data) c.push_back(d);
  const uint32_t crc = umbrix_test::Crc32(c.data() + 4, c.size() - 4);
  put32(goodCrc ? crc : crc ^ 1u);
  return c;
}

// An 8-bit RGB picture of 6x2 with the given chunks placed after the header.
Bytes PictureWith(const std::vector<Bytes>& extra) {
  umbrix_test::PngSpec picture{6, 2, 8, PNG_COLOR_TYPE_RGB, {}};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 6; ++x) {
      for (int c = 0; c < 3; ++c) picture.rows.push_back(static_cast<unsigned char>(40 * x + 17 * c + 90 * y));
    }
  }
  Bytes png = umbrix_test::EncodeRawPng(picture);
  const size_t afterHeader = umbrix_test::FindChunk(png, "IHDR") + 8 + 13 + 4;
  for (auto it = extra.rbegin(); it != extra.rend(); ++it) png.insert(png.begin() + afterHeader, it->begin(), it->end());
  return png;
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
