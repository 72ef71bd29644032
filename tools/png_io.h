// PNG files through libpng: any 8- or 16-bit PNG read as an ARGB frame, and
// a frame written as an 8- or 16-bit RGB or RGBA PNG.
#pragma once

#include <cstddef>
#include <vector>

#include "tools/frame.h"

namespace umbrix_tool {

bool LooksLikePng(const unsigned char* data, size_t size);

// Grey, grey+alpha, RGB, RGBA and palette images of any bit depth become an
// 8-bit frame (depths up to 8) or a 16-bit one on the host's 0..32768 scale;
// alpha is opaque where the file has none. Throws ToolError.
Frame DecodePng(const unsigned char* data, size_t size);

// 8-bit frames as 8-bit PNGs, 16-bit and float frames as 16-bit ones; alpha
// only when the frame has it. Throws ToolError.
std::vector<unsigned char> EncodePng(const Frame& frame);

}  // namespace umbrix_tool
