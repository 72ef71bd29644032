// The effect's texts, looked up by position, and the parameter indices that
// name them.
#pragma once

#include <cstdint>

#include "shell/Export.h"

struct StringEntry {
  uint32_t id;  // equals the position; lookups never read it
  char text[256];
};

enum : int32_t {
  STR_NONE = 0,
  STR_EFFECT_NAME,
  STR_DESCRIPTION,
  STR_TONAL_RADIUS,
  STR_TONAL_THRESHOLD,
  STR_INTENSITY_LEVEL,
  STR_LUMINOSITY_MODE,
  STR_COUNT
};

// The input layer (0) is supplied by the host; each parameter's id is its index.
enum : int32_t {
  PARAM_INPUT = 0,
  PARAM_TONAL_RADIUS,
  PARAM_TONAL_THRESHOLD,
  PARAM_INTENSITY_LEVEL,
  PARAM_LUMINOSITY_MODE,
  PARAM_COUNT
};

// The name of parameter i is string i + 2.
constexpr int32_t kParamNameOffset = STR_TONAL_RADIUS - PARAM_TONAL_RADIUS;

extern const StringEntry g_strs[STR_COUNT];

// No bounds check: callers pass 0 .. STR_COUNT - 1.
extern "C" UMBRIX_EXPORT const char* GetStringPtr(int32_t strNum);
