// An in-memory frame in one of the host's ARGB pixel formats, the unit that
// the readers produce, the effect renders and the writers store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/host_interface.h"
#include "tools/pixel_buffer.h"

namespace umbrix_tool {

// Bits per channel; 32 is float.
enum class Depth { k8 = 8, k16 = 16, k32 = 32 };

// The host's 16-bit white.
constexpr uint32_t kHost16White = 32768;

// Refused before anything large is allocated.
constexpr uint64_t kMaxPixels = uint64_t{1} << 28;
constexpr uint32_t kMaxDimension = uint32_t{1} << 20;

// One chunk of a PNG file as stored: its four-letter type and its data.
struct PngChunk {
  std::string type;
  std::vector<unsigned char> data;
};

struct Frame {
  int32_t width = 0;
  int32_t height = 0;
  Depth depth = Depth::k8;
  // Whether the source had an alpha channel; without one, alpha is opaque
  // and is not written back.
  bool hasAlpha = false;
  // Interleaved ARGB rows without padding, in the host's pixel layout.
  ImageBytes pixels;
  // A PNG source's colour description (its iCCP, sRGB, gAMA and cHRM chunks),
  // for PNGs written from the frame: the effect works on the stored values,
  // so the result stays in the source's colour space.
  std::vector<PngChunk> colour;

  size_t PixelBytes() const { return BytesPerPixel(depth); }
  size_t RowBytes() const { return PixelBytes() * static_cast<size_t>(width); }

  PF_Pixel8* Pixels8() { return reinterpret_cast<PF_Pixel8*>(pixels.data()); }
  const PF_Pixel8* Pixels8() const { return reinterpret_cast<const PF_Pixel8*>(pixels.data()); }
  PF_Pixel16* Pixels16() { return reinterpret_cast<PF_Pixel16*>(pixels.data()); }
  const PF_Pixel16* Pixels16() const { return reinterpret_cast<const PF_Pixel16*>(pixels.data()); }
  PF_PixelFloat* PixelsF() { return reinterpret_cast<PF_PixelFloat*>(pixels.data()); }
  const PF_PixelFloat* PixelsF() const { return reinterpret_cast<const PF_PixelFloat*>(pixels.data()); }

  // The same storage as channel arrays, four (A, R, G, B) per pixel.
  uint8_t* Channels8() { return pixels.data(); }
  const uint8_t* Channels8() const { return pixels.data(); }
  uint16_t* Channels16() { return reinterpret_cast<uint16_t*>(pixels.data()); }
  const uint16_t* Channels16() const { return reinterpret_cast<const uint16_t*>(pixels.data()); }
  float* ChannelsF() { return reinterpret_cast<float*>(pixels.data()); }
  const float* ChannelsF() const { return reinterpret_cast<const float*>(pixels.data()); }

  static size_t BytesPerPixel(Depth d);
};

// Throws ToolError when the size is empty or beyond the limits above.
void CheckFrameSize(uint64_t width, uint64_t height);

// A frame of the given size and format, every pixel zero.
Frame MakeFrame(int32_t width, int32_t height, Depth depth, bool hasAlpha);

// The same picture in another pixel format: integers are rescaled to the
// target's white with rounding to nearest, floats are clamped to 0..1 (NaN
// counting as 0) before they become integers. The colour description goes
// along.
Frame ConvertFrame(const Frame& source, Depth depth);

// `count` channels on the 0..1 scale, as a float frame holds them, stored
// from channel index `first` of `f` in its own format, as ConvertFrame would.
void StoreUnitChannels(const float* unit, size_t count, Frame& f, size_t first);

// Conversions between a PNG's 16-bit scale (0..65535) and the host's
// (0..32768), rounding to nearest; values above the host's white clamp.
uint16_t PngToHost16(uint16_t v);
uint16_t HostToPng16(uint16_t v);

// A PNG's 16-bit sample on a float frame's 0..1 scale at full precision,
// and back with rounding to nearest, so that every word comes back as it
// was. NaN and values below 0 give 0, values above 1 give 65535.
float PngToUnit16(uint16_t v);
uint16_t UnitToPng16(float v);

}  // namespace umbrix_tool
