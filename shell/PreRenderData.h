// The frame's parameter values, carried from the pre-render to the render in
// a host handle of exactly this size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/host/host_interface.h"

struct PreRenderData {
  double tonalRadius;
  float tonalThreshold;
  uint8_t luminosityMode;  // non-zero: correct luma only
  float intensity;         // "Intensity Level" / 100
};

static_assert(sizeof(PreRenderData) == 24, "PreRenderData layout");
static_assert(offsetof(PreRenderData, tonalThreshold) == 8 && offsetof(PreRenderData, luminosityMode) == 12 &&
                  offsetof(PreRenderData, intensity) == 16,
              "PreRenderData layout");

// The host calls it once it is done with a frame's pre-render data; disposes
// of the handle through the Handle Suite. Never throws.
void DisposePreRenderData(void* pre_render_data, const SPBasicSuite* pica_basicP);
