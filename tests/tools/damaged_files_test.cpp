// Damaged and hostile files are refused with a message, before anything
// large is allocated, and never crash the reader.
#include <png.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/tools/png_fixtures.h"
#include "tools/image_file.h"
#include "tools/tool_error.h"

namespace umbrix_tool {
namespace {

using umbrix_test::Bytes;

// Builds a valid 4x4 8-bit RGB PNG from 48 bytes of 4×4×3 samples, filled with i * 37 cut to a
// byte so the data is not uniform; for example byte 7 becomes 259 mod 256 = 3.
Bytes SmallPng() {
  umbrix_test::PngSpec layout{4, 4, 8, PNG_COLOR_TYPE_RGB, Bytes(48, 0)};
  for (size_t i = 0; i < layout.rows.size(); ++i) layout.rows[i] = static_cast<unsigned char>(i * 37);
  return umbrix_test::EncodeRawPng(layout);
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// make builds the damaged bytes when the test runs. message only needs to appear somewhere in the
// error text. name becomes the test's suffix through the lambda at the end of the instantiation.
struct DamagedCase {
  const char* name;
  std::function<Bytes()> make;
  const char* message;  // part of the error text
};

class DamagedFiles : public ::testing::TestWithParam<DamagedCase> {};

// Returning normally reaches FAIL. An exception other than ToolError escapes the catch and also
// fails the test.
TEST_P(DamagedFiles, AreRefused) {
  const Bytes file = GetParam().make();
  try {
    DecodeImage(file.data(), file.size());
    FAIL() << "accepted";
  } catch (const ToolError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedFiles,
    ::testing::Values(
        DamagedCase{"Empty", [] { return Bytes(); }, "neither a PNG nor a PFM"},
        DamagedCase{"OtherFormat", [] { return Text("P6\n1 1\n255\nabc"); }, "neither a PNG nor a PFM"},
        DamagedCase{"PngSignatureOnly",
                    [] {
                      Bytes b = SmallPng();
                      // Only the 8-byte signature is left, with no chunk after it.
                      b.resize(8);
                      return b;
                    },
                    "truncated"},
        DamagedCase{"PngTruncatedInData",
                    [] {
                      Bytes b = SmallPng();
                      // The offsets used with FindChunk here treat its result as the start of the
                      // chunk's 4-byte length, followed by the 4-byte type, the data and a 4-byte
                      // CRC. Keeping 12 bytes leaves the length, the type and four bytes after
                      // them.
                      b.resize(umbrix_test::FindChunk(b, "IDAT") + 12);
                      return b;
                    },
                    "truncated"},
        DamagedCase{"PngWithoutEnd",
                    [] {
                      Bytes b = SmallPng();
                      // Everything up to the start of the final IEND chunk is kept.
                      b.resize(umbrix_test::FindChunk(b, "IEND"));
                      return b;
                    },
                    "truncated"},
        DamagedCase{"PngBadCrc",
                    [] {
                      Bytes b = SmallPng();
                      // The stored CRC, after the length, type and data.
                      const size_t idat = umbrix_test::FindChunk(b, "IDAT");
                      // Only the low two bytes of the big-endian length are read; the IDAT of this
                      // tiny image is far under 65536 bytes. The CRC starts 8 bytes after the
                      // length field plus the data length.
                      const size_t length = (size_t{b[idat + 2]} << 8) | b[idat + 3];
                      // XOR with 0x55 changes four bits of the stored CRC's first byte, so it no
                      // longer matches.
                      b[idat + 8 + length] ^= 0x55;
                      return b;
                    },
                    "CRC"},
        DamagedCase{"PngZeroWidth",
                    [] {
                      Bytes b = SmallPng();
                      // PatchChunkWord is given offset 0 for width and 4 for height within IHDR's
                      // data, which is where PNG puts them. A width of 0 is invalid.
                      umbrix_test::PatchChunkWord(b, "IHDR", 0, 0);
                      return b;
                    },
                    "bad PNG"},
        DamagedCase{"PngHugeWidth",
                    [] {
                      Bytes b = SmallPng();
                      // 0x7fffffff is the largest width PNG can express, and it must be refused
                      // while the header is read.
                      umbrix_test::PatchChunkWord(b, "IHDR", 0, 0x7fffffff);
                      return b;
                    },
                    "bad PNG"},
        // Within libpng's own limits, beyond the pixel count we accept.
        DamagedCase{"PngHugeArea",
                    [] {
                      Bytes b = SmallPng();
                      // 100000 × 100000 is 10^10 pixels, past the tool's pixel limit.
                      umbrix_test::PatchChunkWord(b, "IHDR", 0, 100000);
                      umbrix_test::PatchChunkWord(b, "IHDR", 4, 100000);
                      return b;
                    },
                    "beyond the limit"},
        // Allowed by size, but 1 GB of pixels cannot come out of a few bytes.
        DamagedCase{"PngClaimsMoreThanItHolds",
                    [] {
                      Bytes b = SmallPng();
                      // 16000 × 16000 is 256,000,000 pixels, under the limit, yet the file still
                      // holds only the few bytes of the 4x4 image.
                      umbrix_test::PatchChunkWord(b, "IHDR", 0, 16000);
                      umbrix_test::PatchChunkWord(b, "IHDR", 4, 16000);
                      return b;
                    },
                    "too short for a 16000x16000 image"},
        DamagedCase{"PngHeightGrownPastData",
                    [] {
                      Bytes b = SmallPng();
                      // The header now claims 64 rows, but the data holds only 4.
                      umbrix_test::PatchChunkWord(b, "IHDR", 4, 64);
                      return b;
                    },
                    "bad PNG"},
        DamagedCase{"PfmAbsurdSize", [] { return Text("PF\n100000 100000\n-1\n"); }, "beyond the limit"},
        DamagedCase{"PfmOverflowingSize", [] { return Text("PF\n4294967297 4294967297\n-1\n"); },
                    "beyond the limit"},
        DamagedCase{"PfmShortData",
                    [] {
                      Bytes b = Text("PF\n2 2\n-1\n");
                      // A 2x2 colour PFM needs 2 × 2 × 3 floats × 4 bytes = 48 bytes of data, and
                      // one fewer is supplied.
                      b.resize(b.size() + 47);
                      return b;
                    },
                    "pixel data is 47 bytes, the header needs 48"},
        DamagedCase{"PfmZeroHeight", [] { return Text("Pf\n3 0\n-1\n"); }, "no pixels"},
        DamagedCase{"PfmNegativeWidth", [] { return Text("Pf\n-3 1\n-1\nxxxxxxxxxxxx"); }, "not a valid size"},
        DamagedCase{"PfmSizeNotANumber", [] { return Text("Pf\n3x 1\n-1\nxxxxxxxxxxxx"); }, "not a valid size"},
        DamagedCase{"PfmScaleZero", [] { return Text("Pf\n1 1\n0\nxxxx"); }, "not a valid scale"},
        DamagedCase{"PfmScaleNan", [] { return Text("Pf\n1 1\nnan\nxxxx"); }, "not a valid scale"},
        DamagedCase{"PfmHeaderCut", [] { return Text("PF\n2 2"); }, "truncated"},
        DamagedCase{"PfmNoData", [] { return Text("PF\n2 2\n-1"); }, "no pixel data"},
        DamagedCase{"PfmWrongMagic", [] { return Text("PX\n1 1\n-1\nxxxxxxxxxxxx"); }, "neither a PNG nor a PFM"}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace umbrix_tool
