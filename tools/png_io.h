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

// zlib's levels: 0 stores, 9 packs hardest. The default favours speed.
constexpr int kMinPngLevel = 0;
constexpr int kMaxPngLevel = 9;
constexpr int kDefaultPngLevel = 1;

// 8-bit frames as 8-bit PNGs, 16-bit and float frames as 16-bit ones; alpha
// only when the frame has it. Throws ToolError, also for a level outside
// kMinPngLevel..kMaxPngLevel.
std::vector<unsigned char> EncodePng(const Frame& frame, int level = kDefaultPngLevel);

}  // namespace umbrix_tool
