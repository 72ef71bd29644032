// The frame rendered when no input is given: a deterministic picture made to
// show the effect.
#pragma once

#include <cstdint>

#include "tools/frame.h"

namespace umbrix_tool {

// Smooth colour and grey gradients, a dark and a bright region each holding
// a shape of the opposite tone, hard edges, thin lines and fine texture.
// Opaque, without alpha. Throws ToolError for a size beyond the limits.
Frame MakeBuiltinFrame(int32_t width, int32_t height, Depth depth);

}  // namespace umbrix_tool
