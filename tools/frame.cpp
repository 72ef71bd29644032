/*
 * Sizes, allocates and converts frames between the three channel depths. MakeFrame passes the size
 * through CheckFrameSize before allocating a zeroed buffer. ConvertFrame and StoreUnitChannels
 * both turn floats into integers through UnitToInt, so a drawn row and a converted frame round
 * alike. Integer depths are rescaled between 255 and the host's 16-bit white. Separate helpers map
 * between a PNG's 16-bit scale and the host's or the unit scale.
 */
#include "tools/frame.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/tool_error.h"

namespace umbrix_tool {

size_t Frame::BytesPerPixel(Depth d) {
  switch (d) {
    case Depth::k8:
      return sizeof(PF_Pixel8);
    case Depth::k16:
      return sizeof(PF_Pixel16);
    case Depth::k32:
      return sizeof(PF_PixelFloat);
  }
  return sizeof(PF_PixelFloat);
}

void CheckFrameSize(uint64_t width, uint64_t height) {
  if (width == 0 || height == 0) throw ToolError("image has no pixels (" + std::to_string(width) + "x" +
                                                 std::to_string(height) + ")");
  // Short-circuiting means the product is formed only when both sides are at most 2^20, so it
  // stays below 2^40 and cannot overflow.
  if (width > kMaxDimension || height > kMaxDimension || width * height > kMaxPixels) {
    throw ToolError("image size " + std::to_string(width) + "x" + std::to_string(height) +
                    " is beyond the limit of " + std::to_string(kMaxDimension) + " per side and " +
                    std::to_string(kMaxPixels) + " pixels");
  }
}

Frame MakeFrame(int32_t width, int32_t height, Depth depth, bool hasAlpha) {
  // Negative sizes become 0, so they meet the no-pixels error instead of wrapping to huge unsigned
  // values.
  CheckFrameSize(width < 0 ? 0 : static_cast<uint64_t>(width), height < 0 ? 0 : static_cast<uint64_t>(height));
  Frame f;
  f.width = width;
  f.height = height;
  f.depth = depth;
  f.hasAlpha = hasAlpha;
  f.pixels.assign(f.RowBytes() * static_cast<size_t>(height), 0);
  return f;
}

uint16_t PngToHost16(uint16_t v) {
  // The product fits in 32 bits. 65535 maps to 32768 and 1 maps to (32768 + 32767) / 65535 = 1.
  return static_cast<uint16_t>((uint32_t{v} * kHost16White + 65535 / 2) / 65535);
}

uint16_t HostToPng16(uint16_t v) {
  // The clamp keeps h * 65535 within 32 bits and sends anything above the host's white to 65535.
  const uint32_t h = std::min<uint32_t>(v, kHost16White);
  return static_cast<uint16_t>((h * 65535 + kHost16White / 2) / kHost16White);
}

float PngToUnit16(uint16_t v) { return static_cast<float>(v) / 65535.0f; }

uint16_t UnitToPng16(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 65535;
  // Done in double so that PngToUnit16's result multiplies back exactly: 1 / 65535 gives 1.0, plus
  // 0.5, which truncates to 1.
  return static_cast<uint16_t>(static_cast<double>(v) * 65535.0 + 0.5);
}

namespace {

// One channel as a float on the 0..1 scale.
float ToUnit(const Frame& f, size_t k) {
  switch (f.depth) {
    case Depth::k8:
      return static_cast<float>(f.Channels8()[k]) / 255.0f;
    case Depth::k16:
      return static_cast<float>(f.Channels16()[k]) / static_cast<float>(kHost16White);
    case Depth::k32:
      return f.ChannelsF()[k];
  }
  return 0.0f;
}

// Float to integer without undefined conversions: NaN and values out of
// range are settled before the cast.
uint32_t UnitToInt(float v, uint32_t white) {
  // The negated comparison is true for NaN as well as for zero and negatives.
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return white;
  return static_cast<uint32_t>(v * static_cast<float>(white) + 0.5f);
}

uint32_t Rescale(uint32_t v, uint32_t from, uint32_t to) {
  v = std::min(v, from);
  // Rounds to nearest. For 8 to 16 bits, 255 gives 32768 and 128 gives (4194304 + 127) / 255 =
  // 16448. The largest product, 32768 * 32768, fits in 32 bits.
  return (v * to + from / 2) / from;
}

}  // namespace

// Nothing here checks bounds: first + count must stay within the frame's width * height * 4
// channels.
void StoreUnitChannels(const float* unit, size_t count, Frame& f, size_t first) {
  switch (f.depth) {
    case Depth::k8:
      for (size_t k = 0; k < count; ++k) f.Channels8()[first + k] = static_cast<uint8_t>(UnitToInt(unit[k], 255));
      break;
    case Depth::k16:
      for (size_t k = 0; k < count; ++k) {
        f.Channels16()[first + k] = static_cast<uint16_t>(UnitToInt(unit[k], kHost16White));
      }
      break;
    case Depth::k32:
      std::copy(unit, unit + count, f.ChannelsF() + first);
      break;
  }
}

Frame ConvertFrame(const Frame& source, Depth depth) {
  // Same depth returns the source as it is, colour description included.
  if (source.depth == depth) return source;
  Frame out = MakeFrame(source.width, source.height, depth, source.hasAlpha);
  out.colour = source.colour;
  const size_t n = static_cast<size_t>(source.width) * static_cast<size_t>(source.height) * 4;
  // Unused when the source is float, since that branch goes through UnitToInt.
  const uint32_t fromWhite = source.depth == Depth::k8 ? 255 : kHost16White;
  for (size_t k = 0; k < n; ++k) {
    // A float target takes every channel through ToUnit, whatever the source depth.
    if (depth == Depth::k32) {
      out.ChannelsF()[k] = ToUnit(source, k);
      continue;
    }
    const uint32_t toWhite = depth == Depth::k8 ? 255 : kHost16White;
    uint32_t v = 0;
    if (source.depth == Depth::k32) {
      v = UnitToInt(source.ChannelsF()[k], toWhite);
    } else {
      v = Rescale(source.depth == Depth::k8 ? source.Channels8()[k] : source.Channels16()[k], fromWhite, toWhite);
    }
    if (depth == Depth::k8) {
      out.Channels8()[k] = static_cast<uint8_t>(v);
    } else {
      out.Channels16()[k] = static_cast<uint16_t>(v);
    }
  }
  return out;
}

}  // namespace umbrix_tool
