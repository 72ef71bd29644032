// PFM files: "PF" (RGB) and "Pf" (grey) 32-bit float images, rows stored
// bottom to top, byte order given by the sign of the scale (negative: little
// endian).
#pragma once

#include <cstddef>
#include <vector>

#include "tools/frame.h"

namespace umbrix_tool {

bool LooksLikePfm(const unsigned char* data, size_t size);

// A float frame, opaque, without alpha; samples are taken as stored, the
// scale's magnitude is not applied. Throws ToolError.
Frame DecodePfm(const unsigned char* data, size_t size);

// An RGB little-endian PFM of a frame of any depth (integers are divided by
// their white); alpha is not stored. Throws ToolError.
std::vector<unsigned char> EncodePfm(const Frame& frame);

}  // namespace umbrix_tool
