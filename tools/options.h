// The command line of umbrix-render.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/frame.h"
#include "tools/png_io.h"

namespace umbrix_tool {

struct Options {
  std::string input;      // -i; empty: the built-in frame
  std::string output;     // -o
  std::string saveInput;  // --save-input
  std::string effect;     // --effect; empty: the module beside the program
  // Parameter values as typed; checked against what the effect declares.
  std::optional<std::string> radius, threshold, intensity, luminosity;
  std::optional<Depth> depth;
  int32_t width = 1920;
  int32_t height = 1080;
  bool sizeGiven = false;
  int repeat = 0;  // 0: render once, without timing
  int threads = 0;  // 0: the module's own choice
  int pngLevel = kDefaultPngLevel;
  bool about = false;
  bool params = false;
  bool help = false;
};

// Throws ToolError for an unknown option, a missing or malformed value, or
// a combination that makes no sense.
Options ParseOptions(int argc, const char* const* argv);

// The whole token is a finite number; no blanks, NaN or infinities.
bool ParseNumber(const std::string& token, double* value);

const char* UsageText();

}  // namespace umbrix_tool
