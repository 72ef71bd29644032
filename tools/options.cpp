/*
 * Parses the command line into Options and checks each value as it is read, so bad input stops the
 * run before any file or module is touched. A value may follow as the next argument or after '='
 * in a --name=value form, and flags refuse an inline value. Counts and sizes must be plain digits
 * within fixed bounds, and numbers go through strtod with full-string, finiteness and range
 * checks. After the loop two cross-checks apply. --size is refused alongside an input file, and at
 * least one action must be requested.
 */
#include "tools/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/primitives/parallel.h"
#include "tools/tool_error.h"

namespace umbrix_tool {
namespace {

// Upper bound for --repeat.
constexpr int kMaxRepeat = 100000;

bool ParseCount(const std::string& token, long max, long* value) {
  // Nine digits at most keep strtol clear of overflow even for a 32-bit long, since 999999999 <
  // 2^31. The digit-only check rejects signs and blanks. Leading zeros pass, so "007" gives 7, and
  // 0 is refused by the range test.
  if (token.empty() || token.size() > 9 || token.find_first_not_of("0123456789") != std::string::npos) return false;
  *value = std::strtol(token.c_str(), nullptr, 10);
  return *value >= 1 && *value <= max;
}

void ParseSize(const std::string& token, Options* o) {
  // Splits at the first 'x': "1920x1080x2" leaves "1080x2", which fails the digit check, and
  // "x1080" leaves an empty width, which fails as well.
  const size_t x = token.find('x');
  long w = 0;
  long h = 0;
  if (x == std::string::npos || !ParseCount(token.substr(0, x), kMaxDimension, &w) ||
      !ParseCount(token.substr(x + 1), kMaxDimension, &h)) {
    throw ToolError("--size wants WIDTHxHEIGHT, each 1 to " + std::to_string(kMaxDimension) + ", not '" + token + "'");
  }
  // Each side is already within range, but the product may not be: 20000x20000 is 400000000
  // pixels, above 2^28, and is refused here.
  CheckFrameSize(static_cast<uint64_t>(w), static_cast<uint64_t>(h));
  o->width = static_cast<int32_t>(w);
  o->height = static_cast<int32_t>(h);
  o->sizeGiven = true;
}

Depth ParseDepth(const std::string& token) {
  if (token == "8") return Depth::k8;
  if (token == "16") return Depth::k16;
  if (token == "32") return Depth::k32;
  throw ToolError("--depth wants 8, 16 or 32, not '" + token + "'");
}

}  // namespace

bool ParseNumber(const std::string& token, double* value) {
  // strtod would skip leading blanks, so they are refused up front; trailing text, inf, nan and
  // values that over- or underflow (errno ERANGE, as for "1e-400") are refused below.
  if (token.empty() || std::isspace(static_cast<unsigned char>(token[0]))) return false;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(token.c_str(), &end);
  if (end != token.c_str() + token.size() || !std::isfinite(v) || errno == ERANGE) return false;
  *value = v;
  return true;
}

Options ParseOptions(int argc, const char* const* argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i];
    std::optional<std::string> inlineValue;
    const size_t eq = name.find('=');
    // Only names starting with "--" split at the first '=': "--input=a=b" gives the value "a=b",
    // while "-i=x" stays whole and is reported unknown. "--output=" gives an empty value, which
    // later counts as not given.
    if (name.rfind("--", 0) == 0 && eq != std::string::npos) {
      inlineValue = name.substr(eq + 1);
      name.resize(eq);
    }
    auto value = [&]() -> std::string {
      if (inlineValue) return *inlineValue;
      if (i + 1 >= argc) throw ToolError("option '" + name + "' needs a value");
      // Consumes the next argument by advancing i, so the loop skips it; a value option given last
      // throws.
      return argv[++i];
    };
    auto flag = [&]() {
      if (inlineValue) throw ToolError("option '" + name + "' takes no value");
      return true;
    };
    // A repeated option overwrites the earlier value, so the last one wins.
    if (name == "-i" || name == "--input") {
      o.input = value();
    } else if (name == "-o" || name == "--output") {
      o.output = value();
    } else if (name == "--save-input") {
      o.saveInput = value();
    } else if (name == "--effect") {
      o.effect = value();
      // dlopen looks up a name without a slash on the library path; here it
      // is a file like any other argument.
      if (!o.effect.empty() && o.effect.find('/') == std::string::npos) o.effect = "./" + o.effect;
    } else if (name == "--radius") {
      o.radius = value();
    } else if (name == "--threshold") {
      o.threshold = value();
    } else if (name == "--intensity") {
      o.intensity = value();
    } else if (name == "--luminosity") {
      o.luminosity = value();
    } else if (name == "--depth") {
      // Left unset when --depth is absent, which means the input's own depth.
      o.depth = ParseDepth(value());
    } else if (name == "--size") {
      ParseSize(value(), &o);
    } else if (name == "--repeat") {
      const std::string token = value();
      long n = 0;
      if (!ParseCount(token, kMaxRepeat, &n)) {
        throw ToolError("--repeat wants a whole number from 1 to " + std::to_string(kMaxRepeat) + ", not '" + token +
                        "'");
      }
      o.repeat = static_cast<int>(n);
    } else if (name == "--threads") {
      const std::string token = value();
      long n = 0;
      if (!ParseCount(token, umbrix_primitives::kMaxThreads, &n)) {
        throw ToolError("--threads wants a whole number from 1 to " + std::to_string(umbrix_primitives::kMaxThreads) +
                        ", not '" + token + "'");
      }
      o.threads = static_cast<int>(n);
    } else if (name == "--png-level") {
      const std::string token = value();
      // A single character in the range keeps out "10", "-1" and "".
      if (token.size() != 1 || token[0] < '0' + kMinPngLevel || token[0] > '0' + kMaxPngLevel) {
        throw ToolError("--png-level wants a whole number from " + std::to_string(kMinPngLevel) + " to " +
                        std::to_string(kMaxPngLevel) + ", not '" + token + "'");
      }
      o.pngLevel = token[0] - '0';
    } else if (name == "--about") {
      o.about = flag();
    } else if (name == "--params") {
      o.params = flag();
    } else if (name == "-h" || name == "--help") {
      o.help = flag();
    } else {
      throw ToolError("unknown option '" + name + "' (see --help)");
    }
  }
  // Tested after the loop, so the order of -i and --size does not matter.
  if (!o.input.empty() && o.sizeGiven) throw ToolError("--size is for the built-in frame; an input file has its own");
  // repeat stays 0 only when --repeat is absent, because ParseCount refuses 0.
  if (o.output.empty() && o.saveInput.empty() && o.repeat == 0 && !o.about && !o.params && !o.help) {
    throw ToolError("nothing to do: give -o FILE, --save-input FILE, --repeat N, --about or --params (see --help)");
  }
  return o;
}

const char* UsageText() {
  return "usage: umbrix-render [options]\n"
         "Runs the Tolvane Umbrix effect on one frame, as its host would.\n"
         "\n"
         "  -i FILE              input image: PNG (8 or 16 bits) or PFM; without it a\n"
         "                       built-in frame made to show the effect is rendered\n"
         "  -o FILE              output image, .png or .pfm (a float frame goes to a\n"
         "                       16-bit PNG; an integer frame to PFM is scaled to 0..1;\n"
         "                       PNG keeps the input's alpha and colour description,\n"
         "                       PFM has neither); an old file keeps its mode, and a\n"
         "                       symbolic link stays and has its target written\n"
         "  --save-input FILE    also write the frame that was fed to the effect\n"
         "  --png-level 0-9      PNG compression: 0 stores, 9 packs hardest; the default\n"
         "                       1 is fast. Measured at 6 to 9: photographs 1% larger\n"
         "                       to 8% smaller, screenshots and the built-in frame 25\n"
         "                       to 32% smaller, in 4 to 7 times the time\n"
         "  --size WxH           size of the built-in frame (default 1920x1080)\n"
         "  --depth 8|16|32      pixel format handed to the effect (default: the\n"
         "                       input's: 8 for 8-bit PNGs and the built-in frame, 32\n"
         "                       for 16-bit PNGs, which keeps every bit, and PFM); 16\n"
         "                       is the host's 0..32768 scale, on which a 16-bit PNG\n"
         "                       loses the lowest bit of every channel\n"
         "  --radius V           Tonal Radius          } defaults and valid ranges\n"
         "  --threshold V        Tonal Threshold       } are those the effect\n"
         "  --intensity V        Intensity Level       } declares (see --params)\n"
         "  --luminosity on|off  Luminosity Mode       }\n"
         "  --repeat N           render N times; print the median time per frame\n"
         "                       (Smart Pre-Render plus Smart Render), megapixels/s\n"
         "                       and the effect's thread count\n"
         "  --threads N          threads the effect may use (default: UMBRIX_THREADS,\n"
         "                       else the CPUs this process may run on)\n"
         "  --effect PATH        effect module file (default: TolvaneUmbrix.so beside\n"
         "                       this program)\n"
         "  --about              print the effect's About text\n"
         "  --params             list the parameters as the effect declares them\n"
         "  -h, --help           this text\n";
}

}  // namespace umbrix_tool
