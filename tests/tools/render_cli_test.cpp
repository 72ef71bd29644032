// umbrix-render end to end: files of each kind through the real effect,
// and every refusal as one line on stderr with no file left behind.
#ifdef UMBRIX_RENDER_PATH

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/tools/png_fixtures.h"
#include "tests/tools/run_program.h"
#include "tools/atomic_write.h"
#include "tools/image_file.h"
#include "tools/read_file.h"

namespace umbrix_tool {
namespace {

using umbrix_test::RunResult;

// Each test gets its own temporary folder. Run starts the built program with the given arguments
// plus extra environment entries, and returns its exit code and output.
class RenderCli : public ::testing::Test {
 protected:
  RunResult Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    return umbrix_test::RunProgram(UMBRIX_RENDER_PATH, args, env);
  }
  std::string Path(const std::string& name) const { return dir_.Path(name); }
  umbrix_test::TempDir dir_;
};

// Left half dark, right half bright, coloured, with varying alpha.
Frame TestPicture(Depth depth, bool alpha) {
  // Built in float and then converted, so every depth holds the same picture rounded to its own
  // scale. The left twelve columns stay between 0.08 and 0.184, and the right ones between 0.85
  // and 0.895.
  Frame f = MakeFrame(24, 16, Depth::k32, alpha);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 24; ++x) {
      float* p = f.ChannelsF() + 4 * (y * 24 + x);
      const float base = x < 12 ? 0.08f + 0.004f * static_cast<float>(x + y) : 0.85f + 0.003f * static_cast<float>(y);
      // Alpha steps through (7x + 13y) mod 256 over 255, so neighbouring pixels differ.
      p[0] = alpha ? static_cast<float>((x * 7 + y * 13) % 256) / 255.0f : 1.0f;
      p[1] = base;
      p[2] = base * 0.9f;
      p[3] = std::fmin(1.0f, base * 1.1f);
    }
  }
  return ConvertFrame(f, depth);
}

// Mean of R, G, B over columns [x0, x1) on the 0..1 scale.
double Mean(const Frame& f, int x0, int x1) {
  // Compared in float so that frames of any depth share one 0..1 scale; channel 0 is alpha and is
  // left out of the mean.
  const Frame u = ConvertFrame(f, Depth::k32);
  double sum = 0;
  for (int y = 0; y < u.height; ++y) {
    for (int x = x0; x < x1; ++x) {
      for (int c = 1; c < 4; ++c) sum += u.ChannelsF()[4 * (y * u.width + x) + c];
    }
  }
  return sum / (3.0 * u.height * (x1 - x0));
}

// Largest difference of R, G or B, in levels of the first frame's depth.
double MaxDifference(const Frame& a, const Frame& b) {
  // One level is 1/255 at 8 bits and 1/32768 at the host's 16 bits, whose white is 32768. At float
  // depth the difference stays on the 0..1 scale.
  const double scale = a.depth == Depth::k8 ? 255 : a.depth == Depth::k16 ? 32768 : 1;
  const Frame fa = ConvertFrame(a, Depth::k32);
  const Frame fb = ConvertFrame(b, Depth::k32);
  double worst = 0;
  // With four bytes per float, pixels.size() / 4 counts the channels, and k % 4 == 0 marks each
  // pixel's alpha.
  for (size_t k = 0; k < fa.pixels.size() / 4; ++k) {
    if (k % 4 == 0) continue;
    worst = std::fmax(worst, std::fabs(fa.ChannelsF()[k] - fb.ChannelsF()[k]) * scale);
  }
  return worst;
}

std::vector<float> Alpha(const Frame& f) {
  const Frame u = ConvertFrame(f, Depth::k32);
  std::vector<float> a;
  // pixels.size() / 16 is the pixel count: four floats of four bytes each.
  for (size_t i = 0; i < u.pixels.size() / 16; ++i) a.push_back(u.ChannelsF()[4 * i]);
  return a;
}

struct FormatCase {
  const char* name;
  Depth fileDepth;  // of the input file: 8 or 16 for PNG, 32 for PFM
  bool alpha;
  const char* depthOption;  // "" for the input's own
  // The depth the program renders at; the test also reads the input at this depth to get what the
  // program was fed.
  Depth renderDepth;
  const char* outName;
  Depth outDepth;  // as read back at the file's own depth
};

class RenderFormats : public RenderCli, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(RenderFormats, DarkRisesBrightFallsAlphaKept) {
  const FormatCase& c = GetParam();
  const std::string in = Path(c.fileDepth == Depth::k32 ? "in.pfm" : "in.png");
  SaveImageFile(in, TestPicture(c.fileDepth, c.alpha));
  // The input as the program receives it at the render depth; every comparison below is made
  // against this frame.
  const Frame fed = LoadImageFile(in, c.renderDepth);
  const std::string out = Path(c.outName);

  // In both luminosity modes the darkest columns 0..5 must lighten, and the brightest 18..23 must
  // darken, by more than 0.01 on average.
  for (const char* mode : {"on", "off"}) {
    std::vector<std::string> args = {"-i", in, "-o", out, "--luminosity", mode};
    if (*c.depthOption) args.insert(args.end(), {"--depth", c.depthOption});
    RunResult r = Run(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("wrote " + out), std::string::npos) << r.out;
    const Frame result = LoadImageFile(out);
    ASSERT_EQ(result.width, 24);
    ASSERT_EQ(result.height, 16);
    EXPECT_EQ(result.depth, c.outDepth);
    // A PFM holds no alpha, so only a PNG output keeps it.
    EXPECT_EQ(result.hasAlpha, c.alpha && KindForOutput(out) == FileKind::kPng);
    EXPECT_GT(Mean(result, 0, 6), Mean(fed, 0, 6) + 0.01) << mode;
    EXPECT_LT(Mean(result, 18, 24), Mean(fed, 18, 24) - 0.01) << mode;
    if (result.hasAlpha) {
      // Read at the render depth so that alpha compares exactly, level for level.
      EXPECT_EQ(Alpha(LoadImageFile(out, c.renderDepth)), Alpha(fed));
    }

    // No intensity: the input comes back, but for the effect's truncation
    // to whole levels of the integer formats.
    args.insert(args.end(), {"--intensity", "0"});
    r = Run(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Measured in levels of the render depth: at most one level at 8 or 16 bits, and none at float
    // depth.
    EXPECT_LE(MaxDifference(LoadImageFile(out, c.renderDepth), fed), c.renderDepth == Depth::k32 ? 0 : 1.0);
  }
  // Only the input file and the output file may remain.
  EXPECT_EQ(dir_.Entries().size(), 2u) << "a temporary file was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Files, RenderFormats,
    ::testing::Values(FormatCase{"Png8Alpha", Depth::k8, true, "", Depth::k8, "out.png", Depth::k8},
                      FormatCase{"Png16", Depth::k16, false, "", Depth::k32, "out.png", Depth::k32},
                      FormatCase{"Png16Alpha", Depth::k16, true, "", Depth::k32, "out.png", Depth::k32},
                      FormatCase{"Png16AlphaAs16", Depth::k16, true, "16", Depth::k16, "out.png", Depth::k32},
                      FormatCase{"Pfm", Depth::k32, false, "", Depth::k32, "out.pfm", Depth::k32},
                      FormatCase{"Png8AsFloat", Depth::k8, true, "32", Depth::k32, "out.pfm", Depth::k32},
                      FormatCase{"Png8AsFloatToPng", Depth::k8, true, "32", Depth::k32, "out.png", Depth::k32},
                      FormatCase{"PfmAs16", Depth::k32, false, "16", Depth::k16, "out.png", Depth::k32}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// Odd words throughout, so that a lost lowest bit shows everywhere.
TEST_F(RenderCli, SixteenBitRgbaKeepsEveryBitAtFloatDepth) {
  umbrix_test::PngSpec layout{32, 16, 16, PNG_COLOR_TYPE_RGB_ALPHA, {}};
  for (uint32_t k = 0; k < 32 * 16 * 4; ++k) {
    // The high bits of a multiplicative hash, with bit 0 forced on.
    const uint32_t word = ((k * 2654435761u) >> 16) | 1u;
    layout.rows.push_back(static_cast<unsigned char>(word >> 8));
    layout.rows.push_back(static_cast<unsigned char>(word & 0xff));
  }
  const std::string in = Path("in.png");
  WriteFileAtomically(in, umbrix_test::EncodeRawPng(layout));
  // Read at the default depth, which is float for a 16-bit file.
  const Frame original = LoadImageFile(in);
  ASSERT_EQ(original.depth, Depth::k32);

  const struct {
    std::vector<std::string> args;
    bool coloursKept;  // else alpha alone
  } cases[] = {
      {{}, false},
      {{"--intensity", "0"}, true},
      {{"--depth", "32"}, false},
      {{"--depth", "32", "--intensity", "0", "--luminosity", "off"}, true},
  };
  // With the effect at work the colours must change, while at intensity 0 they come back
  // unchanged. Alpha must match the input in every case.
  for (const auto& c : cases) {
    std::vector<std::string> args = {"-i", in, "-o", Path("out.png")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = Run(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Floats from words are one to one: equal floats are equal words.
    const Frame out = LoadImageFile(Path("out.png"));
    ASSERT_EQ(out.depth, Depth::k32);
    EXPECT_EQ(Alpha(out), Alpha(original)) << testing::PrintToString(c.args);
    if (c.coloursKept) {
      EXPECT_EQ(out.pixels, original.pixels) << testing::PrintToString(c.args);
    } else {
      // 1e-3 on the 0..1 scale, since a float frame's levels are the scale itself.
      EXPECT_GT(MaxDifference(out, original), 1e-3);
    }
  }
}

// A module named without a slash is a file in the current folder, as any
// other path argument, not a name for the library search path.
TEST_F(RenderCli, EffectPathIsAFileLikeAnyOther) {
  // The module is copied into the temporary folder and into a subfolder. The program then runs
  // with that folder as its working directory, so the bare name must resolve there.
  ASSERT_EQ(mkdir(Path("sub").c_str(), 0700), 0);
  const std::vector<unsigned char> module = ReadWholeFile(FAKE_EFFECT_PATH);
  for (const char* name : {"mine.so", "sub/mine.so"}) WriteFileAtomically(Path(name), module);
  for (const char* given : {"mine.so", "./mine.so", "sub/mine.so"}) {
    const RunResult r = umbrix_test::RunProgram(UMBRIX_RENDER_PATH, {"--effect", given, "--about"}, {}, Path(""));
    EXPECT_EQ(r.exitCode, 0) << given << ": " << r.err;
    EXPECT_NE(r.out.find("Fake Effect"), std::string::npos) << given << ": " << r.out;
  }
  // rmdir needs the folder empty, so the copy inside goes first.
  unlink(Path("sub/mine.so").c_str());
  rmdir(Path("sub").c_str());
}

TEST_F(RenderCli, BuiltinFrameIsDeterministicAndCorrected) {
  // With no -i, the built-in frame of the given size is rendered, and --save-input writes that
  // frame as an 8-bit PNG.
  RunResult r = Run({"--size", "40x24", "-o", Path("out.png"), "--save-input", Path("in.png")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("wrote " + Path("in.png")), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("wrote " + Path("out.png")), std::string::npos) << r.out;
  const Frame in = LoadImageFile(Path("in.png"));
  const Frame out = LoadImageFile(Path("out.png"));
  EXPECT_EQ(in.width, 40);
  EXPECT_EQ(in.height, 24);
  EXPECT_EQ(in.depth, Depth::k8);
  EXPECT_FALSE(out.hasAlpha);
  // The effect must move some colour by more than two 8-bit levels.
  EXPECT_GT(MaxDifference(in, out), 2.0);

  // A second run without -o only saves the input. Identical bytes show that the built-in frame and
  // its PNG encoding are repeatable.
  r = Run({"--size", "40x24", "--save-input", Path("again.png")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadWholeFile(Path("again.png")), ReadWholeFile(Path("in.png")));
}

TEST_F(RenderCli, InformationCommands) {
  RunResult r = Run({"--about"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The banner must open the output; rfind from position 0 tests for a prefix.
  EXPECT_EQ(r.out.rfind("Tolvane Umbrix, v2.0\nTolvane Umbrix (v2.0.2) is a local color correction filter.\n", 0), 0u)
      << r.out;
  EXPECT_EQ(r.out.find('\r'), std::string::npos);

  r = Run({"--params"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* line : {"Tonal Radius", "valid 1 to 20", "Tonal Threshold", "valid 0 to 1", "Intensity Level",
                           "default 50", "Luminosity Mode", "checkbox      default on"}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  }

  // --repeat times several renders and reports their median rate.
  r = Run({"--size", "16x8", "--repeat", "3"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("3 renders: median "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" megapixels/s"), std::string::npos) << r.out;

  r = Run({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("usage: umbrix-render"), std::string::npos);
}

// Each refusal: exit 1, one line on stderr naming the problem, no file.
TEST_F(RenderCli, RefusalsLeaveNoFile) {
  const std::string truncated = Path("truncated.png");
  const std::string shortPfm = Path("short.pfm");
  // The comma operator first saves a valid 8-bit PNG and then hands its path to ReadWholeFile.
  // Those bytes are cut in half and written back.
  std::vector<unsigned char> png = ReadWholeFile(
      (SaveImageFile(truncated, TestPicture(Depth::k8, false)), truncated));
  png.resize(png.size() / 2);
  WriteFileAtomically(truncated, png);
  // A 2x2 RGB PFM needs 2 * 2 * 3 * 4 = 48 bytes of samples, and this one has 3.
  WriteFileAtomically(shortPfm, {'P', 'F', '\n', '2', ' ', '2', '\n', '-', '1', '\n', 0, 0, 0});
  // The folder listing once the inputs exist; every refusal must leave it as it is.
  const std::vector<std::string> before = dir_.Entries();

  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--radius", "25"}, "Tonal Radius (--radius) wants a number from 1 to 20, not '25'"},
      {{"--radius", "0.99"}, "Tonal Radius (--radius) wants a number from 1 to 20"},
      {{"--threshold", "nan"}, "Tonal Threshold (--threshold) wants a number from 0 to 1, not 'nan'"},
      {{"--threshold", "1.0001"}, "Tonal Threshold (--threshold) wants a number from 0 to 1"},
      {{"--intensity", "5x"}, "Intensity Level (--intensity) wants a number from 0 to 100, not '5x'"},
      {{"--intensity", "-inf"}, "Intensity Level (--intensity) wants a number from 0 to 100"},
      {{"--luminosity", "yes"}, "Luminosity Mode (--luminosity) wants on or off, not 'yes'"},
      {{"-i", Path("missing.png")}, "cannot read '" + Path("missing.png") + "'"},
      {{"-i", truncated}, "'" + truncated + "': bad PNG"},
      {{"-i", shortPfm}, "pixel data is 3 bytes, the header needs 48"},
      {{"-o", Path("no/such/dir/out.png")}, "cannot write '" + Path("no/such/dir/out.png") + "'"},
      {{"-o", Path("out.jpg")}, "use a .png or .pfm name"},
      {{"--save-input", Path("in.tif")}, "use a .png or .pfm name"},
      {{"--effect", Path("missing.so")}, "cannot load the effect"},
      {{"--effect", NO_ENTRY_MODULE_PATH}, "cannot load the effect"},
      {{"--effect", truncated}, "cannot load the effect"},
      {{"--size", "20"}, "--size wants"},
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    // Every case gets an output unless it names its own, so a refusal that still wrote a file
    // would show up in the listing.
    if (args[0] != "-o") args.insert(args.end(), {"-o", Path("out.png")});
    const RunResult r = Run(args);
    EXPECT_EQ(r.exitCode, 1) << c.message;
    EXPECT_EQ(r.err.rfind("umbrix-render: ", 0), 0u) << r.err;
    // The first newline must be the last character, which means exactly one line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "not one line: " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.message << "\n" << r.err;
    EXPECT_EQ(dir_.Entries(), before) << c.message;
  }
}

// A stand-in effect declaring other parameters and failing on request.
TEST_F(RenderCli, DeclaredParametersAndEffectErrors) {
  const std::string fake = FAKE_EFFECT_PATH;
  // The FAKE_EFFECT_PATH module declares its own parameter names and ranges, so --radius maps to
  // its Blur Size, valid 1 to 5.
  RunResult r = Run({"--effect", fake, "--params", "--about"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Fake Effect, v0.1\nfor tests\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Blur Size"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("valid 1 to 5"), std::string::npos) << r.out;

  r = Run({"--effect", fake, "--radius", "6", "-o", Path("out.png")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Blur Size (--radius) wants a number from 1 to 5, not '6'"), std::string::npos) << r.err;

  // FAKE_EFFECT_FAIL tells the module where to fail and with what text. The program must name the
  // failing call and the error, by name or number, adding the effect's own text in parentheses
  // when there is any.
  const struct {
    std::vector<std::string> args;
    std::string fail;
    std::string message;
  } cases[] = {
      {{}, "values", "Smart Pre-Render failed: PF_Err_OUT_OF_MEMORY (the effect says: values 3 0.25 10 0)"},
      {{"--radius", "4.5", "--intensity", "150", "--luminosity", "on"}, "values",
       "Smart Pre-Render failed: PF_Err_OUT_OF_MEMORY (the effect says: values 4.5 0.25 150 1)"},
      {{}, "render:4:no memory left", "Smart Render failed: PF_Err_OUT_OF_MEMORY (the effect says: no memory left)"},
      {{}, "pre:512", "Smart Pre-Render failed: PF_Err_INTERNAL_STRUCT_DAMAGED\n"},
      {{}, "render:516", "Smart Render failed: PF_Err_BAD_CALLBACK_PARAM\n"},
      {{}, "render:77:odd", "Smart Render failed: error 77 (the effect says: odd)"},
      {{}, "global:9", "Global Setup failed: error 9"},
  };
  // In the values cases the module reports the parameters it was given: the defaults first, then
  // the given 4.5 and 150, with on arriving as 1.
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--effect", fake, "--size", "8x8", "-o", Path("out.png")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    r = Run(args, {"FAKE_EFFECT_FAIL=" + c.fail});
    EXPECT_EQ(r.exitCode, 1) << c.fail;
    EXPECT_NE(r.err.find("umbrix-render: " + c.message), std::string::npos) << r.err;
    // A failed render must leave the folder empty, since this run has no input file and must not
    // write out.png.
    EXPECT_TRUE(dir_.Entries().empty()) << c.fail;
  }
}

}  // namespace
}  // namespace umbrix_tool

#endif  // UMBRIX_RENDER_PATH
