// What the host decides for one frame: worlds, parameter values, request.
#pragma once

#include "platform/host/host_interface.h"

namespace hostsim {

class World;

// Values handed out by checkout_param, by index. Defaults are the effect's.
struct ParamValues {
  PF_FpLong tonal_radius = 2.0;      // index 1, float slider
  PF_FpLong tonal_threshold = 0.0;   // index 2, float slider
  PF_FpLong intensity_level = 50.0;  // index 3, float slider
  A_long luminosity_mode = 1;        // index 4, checkbox
};

struct Frame {
  World* input = nullptr;   // parameter 0; checked out under the ids pre-render asked for
  World* output = nullptr;  // handed out by checkout_output
  ParamValues params;
  // The output request of pre-render and render. A rect with left >= right
  // is replaced by the input's full bounds (0, 0, width, height).
  PF_RenderRequest request{{0, 0, 0, 0}, 0, 0xF, 0};
  // What the host puts in the pre-render output before the command.
  PF_LRect result_rect{0, 0, 0, 0};
  PF_LRect max_result_rect{0, 0, 0, 0};
  A_short bitdepth = 8;
};

}  // namespace hostsim
