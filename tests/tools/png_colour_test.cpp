// A PNG written from a PNG carries the input's colour description (iCCP,
// sRGB, gAMA, cHRM) as stored, so colour-managed viewers show it as before.
#ifdef UMBRIX_RENDER_PATH

#include <png.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/tools/png_fixtures.h"
#include "tests/tools/run_program.h"
#include "tools/atomic_write.h"
#include "tools/read_file.h"

namespace {

using umbrix_test::Bytes;
using umbrix_test::Chunk;
using umbrix_test::ChunkData;

// The four chunk types that together make up a PNG's colour description.
bool IsColour(const std::string& type) {
  return type == "iCCP" || type == "sRGB" || type == "gAMA" || type == "cHRM";
}

// Keeps each colour chunk whole, type and data, in file order, so comparing two such lists checks
// both the bytes and the order.
std::vector<ChunkData> ColourChunks(const Bytes& png) {
  std::vector<ChunkData> colour;
  for (const ChunkData& c : umbrix_test::ChunksOf(png)) {
    if (IsColour(c.type)) colour.push_back(c);
  }
  return colour;
}

// Chunk order of a PNG with the colour chunks folded into one "colour" mark.
std::vector<std::string> Layout(const Bytes& png) {
  // Runs of one type collapse into one entry. For example, IHDR, iCCP, gAMA, IDAT, IDAT, IEND
  // becomes IHDR, colour, IDAT, IEND.
  std::vector<std::string> layout;
  for (const ChunkData& c : umbrix_test::ChunksOf(png)) {
    const std::string t = IsColour(c.type) ? "colour" : c.type;
    if (layout.empty() || layout.back() != t) layout.push_back(t);
  }
  return layout;
}

// An ICC profile's chunk: name, compression method 0, zlib stream.
Bytes IccChunkData() {
  // 600 bytes come from a fixed formula. zlib packs them into a buffer of compressBound's
  // worst-case size, which is then trimmed to the size compress reports back through packedSize.
  Bytes profile(600);
  for (size_t i = 0; i < profile.size(); ++i) profile[i] = static_cast<unsigned char>(i * 7 / 3);
  uLongf packedSize = compressBound(profile.size());
  Bytes packed(packedSize);
  compress(packed.data(), &packedSize, profile.data(), profile.size());
  packed.resize(packedSize);
  // The explicit length keeps the embedded nulls: the ten-character name, its terminator and the
  // compression method byte 0.
  const std::string header("Display P3\0\0", 12);
  Bytes data(header.size() + packed.size());
  std::copy(header.begin(), header.end(), data.begin());
  std::copy(packed.begin(), packed.end(), data.begin() + static_cast<long>(header.size()));
  return data;
}

Bytes Picture(int bitDepth, int colorType) {
  // Samples per pixel follow from the colour type. The sample bytes for 8x4 pixels are
  // 8*4*channels*bitDepth/8, for example 8*4*4*16/8 = 256 for 16-bit RGBA.
  const int channels = colorType == PNG_COLOR_TYPE_GRAY ? 1 : colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 3;
  umbrix_test::PngSpec layout{8, 4, bitDepth, colorType, {}};
  // k*29 truncated to a byte gives varied but repeatable samples.
  for (int k = 0; k < 8 * 4 * channels * bitDepth / 8; ++k) layout.rows.push_back(static_cast<unsigned char>(k * 29));
  return umbrix_test::EncodeRawPng(layout);
}

TEST(PngColour, CarriedFromInputToOutput) {
  const Bytes icc = Chunk("iCCP", IccChunkData());
  const Bytes srgb = Chunk("sRGB", {0});
  const Bytes gama = Chunk("gAMA", {0, 0, 0xB1, 0x8F});
  const Bytes chrm = Chunk("cHRM", {0, 0, 0x7A, 0x26, 0, 0, 0x80, 0x84, 0, 0, 0xFA, 0, 0, 0, 0x80, 0xE8,
                                    0, 0, 0x75, 0x30, 0, 0, 0xEA, 0x60, 0, 0, 0x3A, 0x98, 0, 0, 0x17, 0x70});
  const struct {
    const char* what;
    Bytes input;
    std::vector<std::string> args;
    std::vector<std::string> expected;  // chunk types kept, in order
  } cases[] = {
      {"8-bit RGB with a profile", umbrix_test::WithChunksAfterHeader(Picture(8, PNG_COLOR_TYPE_RGB), {icc, chrm, gama}),
       {}, {"iCCP", "cHRM", "gAMA"}},
      {"8-bit RGB marked sRGB", umbrix_test::WithChunksAfterHeader(Picture(8, PNG_COLOR_TYPE_RGB), {srgb, gama, chrm}),
       {}, {"sRGB", "gAMA", "cHRM"}},
      {"16-bit RGBA with a profile", umbrix_test::WithChunksAfterHeader(Picture(16, PNG_COLOR_TYPE_RGB_ALPHA), {icc}),
       {}, {"iCCP"}},
      {"16-bit RGBA at the host's depth",
       umbrix_test::WithChunksAfterHeader(Picture(16, PNG_COLOR_TYPE_RGB_ALPHA), {gama, icc}), {"--depth", "16"},
       {"gAMA", "iCCP"}},
      {"8-bit RGB rendered in float", umbrix_test::WithChunksAfterHeader(Picture(8, PNG_COLOR_TYPE_RGB), {icc}),
       {"--depth", "32", "--png-level", "9"}, {"iCCP"}},
      // A grey profile cannot describe the RGB file written.
      {"grey with a profile", umbrix_test::WithChunksAfterHeader(Picture(8, PNG_COLOR_TYPE_GRAY), {icc, gama}), {},
       {"gAMA"}},
      {"no description", Picture(8, PNG_COLOR_TYPE_RGB), {}, {}},
  };
  // Each case writes its input and runs the program with --save-input. The kept chunks must then
  // appear byte-identical in both the output and the saved input.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    umbrix_test::TempDir dir;
    umbrix_tool::WriteFileAtomically(dir.Path("in.png"), c.input);
    std::vector<std::string> args = {"-i", dir.Path("in.png"), "-o", dir.Path("out.png"), "--save-input",
                                     dir.Path("fed.png")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const umbrix_test::RunResult r = umbrix_test::RunProgram(UMBRIX_RENDER_PATH, args);
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // The wanted chunks follow the input's own order, each kept when its type is among the
    // expected ones. In the grey case this drops iCCP and keeps gAMA.
    std::vector<ChunkData> want;
    for (const ChunkData& chunk : ColourChunks(c.input)) {
      for (const std::string& type : c.expected) {
        if (chunk.type == type) want.push_back(chunk);
      }
    }
    for (const char* name : {"out.png", "fed.png"}) {
      const Bytes written = umbrix_tool::ReadWholeFile(dir.Path(name));
      EXPECT_EQ(ColourChunks(written), want) << name;
      // The layout is checked only when something is carried. The colour chunks must then sit
      // together between IHDR and the image data, and the file may hold no other chunk type.
      if (!want.empty()) {
        EXPECT_EQ(Layout(written), (std::vector<std::string>{"IHDR", "colour", "IDAT", "IEND"})) << name;
      }
    }
  }
}

// Pictures of other origins have no colour description to carry.
TEST(PngColour, NoneFromTheBuiltinFrameOrPfm) {
  // The first run renders the built-in frame into a PFM and saves that frame as a PNG. The second
  // run feeds the PFM back in, so neither PNG came from a PNG input.
  umbrix_test::TempDir dir;
  ASSERT_EQ(umbrix_test::RunProgram(UMBRIX_RENDER_PATH, {"--size", "8x8", "-o", dir.Path("out.pfm"), "--save-input",
                                                         dir.Path("builtin.png")})
                .exitCode,
            0);
  ASSERT_EQ(umbrix_test::RunProgram(UMBRIX_RENDER_PATH, {"-i", dir.Path("out.pfm"), "-o", dir.Path("out.png")})
                .exitCode,
            0);
  for (const char* name : {"builtin.png", "out.png"}) {
    EXPECT_TRUE(ColourChunks(umbrix_tool::ReadWholeFile(dir.Path(name))).empty()) << name;
  }
}

}  // namespace

#endif  // UMBRIX_RENDER_PATH
