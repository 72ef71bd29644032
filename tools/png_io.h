// PNG files through libpng: any 8- or 16-bit PNG read as an ARGB frame, and
// a frame written as an 8- or 16-bit RGB or RGBA PNG.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "tools/frame.h"

namespace umbrix_tool {

bool LooksLikePng(const unsigned char* data, size_t size);

// Grey, grey+alpha, RGB, RGBA and palette images of any bit depth become an
// ARGB frame of the given depth; without one, 8-bit for files of up to 8
// bits and float for 16-bit files, which keeps every 16-bit sample as
// sample / 65535 (the host's 16-bit format, 0..32768, has one bit less).
// Alpha is opaque where the file has none. The colour description (iCCP,
// sRGB, gAMA, cHRM) is kept as stored, but for a grey file's profile, which
// cannot describe the RGB files written from it. Throws ToolError.
Frame DecodePng(const unsigned char* data, size_t size, std::optional<Depth> depth = std::nullopt);

// zlib's levels: 0 stores, 9 packs hardest. The default favours speed.
constexpr int kMinPngLevel = 0;
constexpr int kMaxPngLevel = 9;
constexpr int kDefaultPngLevel = 1;

// Receives the encoded file piece by piece; returns false when it cannot
// keep them.
struct PngSink {
  bool (*write)(void* context, const unsigned char* bytes, size_t length) noexcept;
  void* context;
};

// 8-bit frames as 8-bit PNGs, 16-bit and float frames as 16-bit ones (a
// float frame read from a 16-bit PNG gives back the same words); alpha only
// when the frame has it; the frame's colour description after the header.
// Throws ToolError, also for a level outside kMinPngLevel..kMaxPngLevel.
void EncodePng(const Frame& frame, int level, const PngSink& sink);
std::vector<unsigned char> EncodePng(const Frame& frame, int level = kDefaultPngLevel);

}  // namespace umbrix_tool
