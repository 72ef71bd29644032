/*
 * Turns the effect's declared parameters into the values a frame is rendered with, and into a
 * readable listing. Each option is matched to the declaration with its fixed id and expected type,
 * then checked against that declaration's valid range or on/off form. Errors name the parameter as
 * the effect declares it.
 */
#include "tools/parameters.h"

#include <cstdio>
#include <cstring>

#include "tools/tool_error.h"

namespace umbrix_tool {
namespace {

// Index of each parameter after the input layer, and its option.
enum : A_long { kRadius = 1, kThreshold = 2, kIntensity = 3, kLuminosity = 4 };

// The declared name need not end in a NUL, so its length is bounded by the array's size.
std::string Name(const PF_ParamDef& def) { return std::string(def.name, strnlen(def.name, sizeof def.name)); }

// %g keeps numbers short in messages, e.g. 0.5 prints as "0.5" and 100 as "100".
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// Both the id and the type must match; the first declaration that matches wins.
const PF_ParamDef& Find(const std::vector<PF_ParamDef>& declared, A_long id, PF_ParamType type, const char* option) {
  for (const PF_ParamDef& def : declared) {
    if (def.id == id && def.param_type == type) return def;
  }
  throw ToolError(std::string("the effect declares no ") + (type == PF_Param_CHECKBOX ? "checkbox" : "float slider") +
                  " with id " + std::to_string(id) + " for " + option);
}

// An absent option gives the declared default, which is not range-checked. A typed value is
// accepted only within valid_min..valid_max inclusive, not the narrower slider range. For example,
// with a range of 0 to 100, "150" is refused.
PF_FpLong Slider(const std::vector<PF_ParamDef>& declared, A_long id, const char* option,
                 const std::optional<std::string>& typed) {
  const PF_ParamDef& def = Find(declared, id, PF_Param_FLOAT_SLIDER, option);
  const PF_FloatSliderDef& s = def.u.fs_d;
  if (!typed) return s.dephault;
  double v = 0;
  if (!ParseNumber(*typed, &v) || v < s.valid_min || v > s.valid_max) {
    throw ToolError(Name(def) + " (" + option + ") wants a number from " + Number(s.valid_min) + " to " +
                    Number(s.valid_max) + ", not '" + *typed + "'");
  }
  return v;
}

A_long Checkbox(const std::vector<PF_ParamDef>& declared, A_long id, const char* option,
                const std::optional<std::string>& typed) {
  const PF_ParamDef& def = Find(declared, id, PF_Param_CHECKBOX, option);
  if (!typed) return def.u.bd.dephault ? 1 : 0;
  // Only the exact words are accepted; "ON" or "1" is refused.
  if (*typed == "on") return 1;
  if (*typed == "off") return 0;
  throw ToolError(Name(def) + " (" + option + ") wants on or off, not '" + *typed + "'");
}

}  // namespace

hostsim::ParamValues ResolveParams(const std::vector<PF_ParamDef>& declared, const Options& options) {
  hostsim::ParamValues v;
  // Parameters are resolved in id order, so the first bad option is the one reported.
  v.tonal_radius = Slider(declared, kRadius, "--radius", options.radius);
  v.tonal_threshold = Slider(declared, kThreshold, "--threshold", options.threshold);
  v.intensity_level = Slider(declared, kIntensity, "--intensity", options.intensity);
  v.luminosity_mode = Checkbox(declared, kLuminosity, "--luminosity", options.luminosity);
  return v;
}

std::string DescribeParams(const std::vector<PF_ParamDef>& declared) {
  std::string out;
  char line[256];
  for (const PF_ParamDef& def : declared) {
    if (def.param_type == PF_Param_FLOAT_SLIDER) {
      const PF_FloatSliderDef& s = def.u.fs_d;
      std::snprintf(line, sizeof line, "%-2d %-20s float slider  default %-6s valid %s to %s, slider %s to %s\n",
                    static_cast<int>(def.id), Name(def).c_str(), Number(s.dephault).c_str(),
                    Number(s.valid_min).c_str(), Number(s.valid_max).c_str(), Number(s.slider_min).c_str(),
                    Number(s.slider_max).c_str());
    } else if (def.param_type == PF_Param_CHECKBOX) {
      std::snprintf(line, sizeof line, "%-2d %-20s checkbox      default %s\n", static_cast<int>(def.id),
                    Name(def).c_str(), def.u.bd.dephault ? "on" : "off");
    } else {
      std::snprintf(line, sizeof line, "%-2d %-20s type %d\n", static_cast<int>(def.id), Name(def).c_str(),
                    static_cast<int>(def.param_type));
    }
    out += line;
  }
  return out;
}

}  // namespace umbrix_tool
