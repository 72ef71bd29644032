/*
 * Holds the effect's texts in a table indexed by string id. Compile-time checks confirm that each
 * entry sits at its own id, that the About text fits and that every parameter name fits a
 * parameter definition. GetStringPtr returns an entry's text by position.
 */
#include "shell/Umbrix_Strings.h"

#include <cstddef>

constexpr StringEntry g_strs[STR_COUNT] = {
    {STR_NONE, ""},
    {STR_EFFECT_NAME, "Tolvane Umbrix"},
    {STR_DESCRIPTION,
     "Tolvane Umbrix (v2.0.2) is a local color correction filter.\n\n"
     "Tolvane Studio - https://tolvane.example/umbrix"},
    {STR_TONAL_RADIUS, "Tonal Radius"},
    {STR_TONAL_THRESHOLD, "Tonal Threshold"},
    {STR_INTENSITY_LEVEL, "Intensity Level"},
    {STR_LUMINOSITY_MODE, "Luminosity Mode"},
};

namespace {

// Usable in constant expressions, so the size checks below run during compilation.
constexpr size_t TextLength(int32_t strNum) {
  size_t n = 0;
  while (g_strs[strNum].text[n] != '\0') ++n;
  return n;
}

constexpr bool IdsMatchPositions() {
  for (int32_t i = 0; i < STR_COUNT; ++i)
    if (g_strs[i].id != static_cast<uint32_t>(i)) return false;
  return true;
}

constexpr bool ParamNamesFit() {
  // Parameter i's name is entry i + kParamNameOffset, so radius (1) reads entry 3 and luminosity
  // mode (4) reads entry 6.
  for (int32_t i = PARAM_TONAL_RADIUS; i < PARAM_COUNT; ++i)
    if (TextLength(i + kParamNameOffset) > 31) return false;
  return true;
}

}  // namespace

static_assert(IdsMatchPositions(), "string ids must equal their positions");
// The About text ("name, v2.0\r" + description) must fit the host's 256-byte message.
static_assert(TextLength(STR_EFFECT_NAME) + TextLength(STR_DESCRIPTION) <= 248, "effect texts too long");
// A parameter definition's name holds 31 characters and the NUL.
static_assert(ParamNamesFit(), "parameter name too long");

extern "C" const char* GetStringPtr(int32_t strNum) { return g_strs[strNum].text; }
