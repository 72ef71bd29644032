// The command line: accepted forms and one-line refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/options.h"
#include "tools/tool_error.h"

namespace umbrix_tool {
namespace {

// Parse puts the program name in front as argv[0]. The vector is taken by value, so the insert
// never touches the caller's list.
Options Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "umbrix-render");
  return ParseOptions(static_cast<int>(args.size()), args.data());
}

TEST(Options, AcceptedForms) {
  // This call mixes "--name value" and "--name=value". Radius, threshold and luminosity are kept
  // as the text given, intensity stays empty when absent, and threads stays 0 when not given.
  const Options o = Parse({"-i", "in.png", "-o", "out.pfm", "--radius=3.5", "--threshold", "0.2", "--depth", "16",
                           "--luminosity", "off", "--repeat", "5"});
  EXPECT_EQ(o.input, "in.png");
  EXPECT_EQ(o.output, "out.pfm");
  EXPECT_EQ(o.radius.value_or(""), "3.5");
  EXPECT_EQ(o.threshold.value_or(""), "0.2");
  EXPECT_FALSE(o.intensity.has_value());
  EXPECT_EQ(o.luminosity.value_or(""), "off");
  EXPECT_EQ(o.depth, Depth::k16);
  EXPECT_EQ(o.repeat, 5);
  EXPECT_EQ(o.threads, 0);
  EXPECT_EQ(o.pngLevel, kDefaultPngLevel);

  // --size takes WIDTHxHEIGHT and is allowed only when no input file is named.
  const Options b = Parse({"--size", "64x48", "-o", "x.png"});
  EXPECT_EQ(b.width, 64);
  EXPECT_EQ(b.height, 48);
  EXPECT_EQ(Parse({"-o", "x.png", "--threads", "1"}).threads, 1);
  EXPECT_EQ(Parse({"-o", "x.png", "--threads=256"}).threads, 256);
  EXPECT_EQ(Parse({"-o", "x.png", "--png-level", "0"}).pngLevel, 0);
  EXPECT_EQ(Parse({"-o", "x.png", "--png-level=9"}).pngLevel, 9);
  // Without an input or a size, the built-in frame is 1920x1080.
  const Options d = Parse({"-o", "x.png"});
  EXPECT_EQ(d.width, 1920);
  EXPECT_EQ(d.height, 1080);
}

TEST(Options, Refusals) {
  const struct {
    std::vector<const char*> args;
    const char* message;
  } cases[] = {
      {{}, "nothing to do"},
      {{"-i", "in.png"}, "nothing to do"},
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-o"}, "option '-o' needs a value"},
      {{"--about=yes"}, "takes no value"},
      {{"-o", "x.png", "--depth", "12"}, "--depth wants 8, 16 or 32"},
      {{"-o", "x.png", "--size", "0x10"}, "--size wants"},
      {{"-o", "x.png", "--size", "10x"}, "--size wants"},
      {{"-o", "x.png", "--size", "1048576x1048576"}, "beyond the limit"},
      {{"-o", "x.png", "--repeat", "0"}, "--repeat wants"},
      {{"-o", "x.png", "--repeat", "3.5"}, "--repeat wants"},
      {{"-o", "x.png", "--threads", "0"}, "--threads wants a whole number from 1 to 256, not '0'"},
      {{"-o", "x.png", "--threads", "-2"}, "--threads wants"},
      {{"-o", "x.png", "--threads", "2.5"}, "--threads wants"},
      {{"-o", "x.png", "--threads", " 4"}, "--threads wants"},
      {{"-o", "x.png", "--threads", "4x"}, "--threads wants"},
      {{"-o", "x.png", "--threads="}, "--threads wants"},
      {{"-o", "x.png", "--threads", "257"}, "--threads wants"},
      {{"-o", "x.png", "--threads", "99999999999"}, "--threads wants"},
      {{"-o", "x.png", "--threads"}, "option '--threads' needs a value"},
      {{"-o", "x.png", "--png-level", "10"}, "--png-level wants a whole number from 0 to 9, not '10'"},
      {{"-o", "x.png", "--png-level", "-1"}, "--png-level wants"},
      {{"-o", "x.png", "--png-level", "1.5"}, "--png-level wants"},
      {{"-o", "x.png", "--png-level", "fast"}, "--png-level wants"},
      {{"-o", "x.png", "--png-level", " 3"}, "--png-level wants"},
      {{"-o", "x.png", "--png-level="}, "--png-level wants"},
      {{"-i", "a.png", "-o", "x.png", "--size", "8x8"}, "--size is for the built-in frame"},
  };
  // ADD_FAILURE rather than FAIL lets the remaining cases still run after one is wrongly accepted.
  // A case passes when its message appears anywhere in the error text.
  for (const auto& c : cases) {
    try {
      Parse(c.args);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const ToolError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// Only a whole finite number is accepted: surrounding spaces, trailing characters, NaN and
// infinities are refused. "1e999" overflows a double to infinity and is refused too.
TEST(Options, NumbersAreParsedWhole) {
  const struct {
    const char* token;
    bool ok;
    double value;
  } cases[] = {{"2", true, 2}, {"-0.5", true, -0.5}, {"1e1", true, 10}, {"", false, 0}, {" 2", false, 0},
               {"2 ", false, 0}, {"2x", false, 0}, {"nan", false, 0}, {"inf", false, 0}, {"-infinity", false, 0},
               {"1e999", false, 0}, {"0x", false, 0}};
  for (const auto& c : cases) {
    // v starts at -1, and it is compared only for tokens that are accepted.
    double v = -1;
    EXPECT_EQ(ParseNumber(c.token, &v), c.ok) << "'" << c.token << "'";
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.token;
    }
  }
}

}  // namespace
}  // namespace umbrix_tool
