// Per-row moves between one row of interleaved ARGB pixels and the same row
// of three float planes. Plain counted loops over the row, so that the
// compiler can vectorise them; every pixel's result depends on that pixel only.
// An integer pixel is read and written as whole 32-bit lanes split and built
// with shifts: the compiler vectorises that, where it gives up on the four
// separate narrow channel accesses.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/host/host_interface.h"

namespace pixel_rows {

// Low bits of the sample truncated toward zero to a 32-bit signed integer,
// where NaN, infinities and values outside that range count as INT32_MIN.
// Its low 16 bits are 0, so those samples select 0 before the conversion,
// which then never sees a value it cannot represent.
inline std::uint32_t TruncatedBits(float sample) {
  const bool representable = (sample >= -2147483648.0f) & (sample < 2147483648.0f);
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(representable ? sample : 0.0f));
}

// An integer pixel as 32-bit lanes of whole channels: one lane for 8-bit,
// two for 16-bit. Lanes rather than one 64-bit word, since widening a lane to
// 64 bits is what keeps the compiler from vectorising without SSE4.1.
template <class Pixel>
struct Lanes {
  static constexpr int kCount = static_cast<int>(sizeof(Pixel)) / 4;
  static constexpr int kBits = 8 * static_cast<int>(sizeof(Pixel)) / 4;
  static constexpr std::uint32_t kMask = (1u << kBits) - 1u;
  std::uint32_t lane[kCount];
};

// Where channel `index` (alpha 0, red 1, green 2, blue 3) sits in its lane.
template <class Pixel>
constexpr int LaneOf(int index) {
  return index * Lanes<Pixel>::kBits / 32;
}
template <class Pixel>
constexpr int ShiftOf(int index) {
  constexpr int bits = Lanes<Pixel>::kBits;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return 32 - bits - index * bits % 32;
#else
  return index * bits % 32;
#endif
}

// memcpy, because a world row need not be aligned to a whole lane; lane by
// lane, since one wider access is again a 64-bit value.
template <class Pixel>
Lanes<Pixel> Load(const Pixel* pixel) {
  Lanes<Pixel> lanes;
  for (int i = 0; i < Lanes<Pixel>::kCount; ++i) {
    std::memcpy(&lanes.lane[i], reinterpret_cast<const unsigned char*>(pixel) + 4 * i, 4);
  }
  return lanes;
}

template <class Pixel>
void Store(const Lanes<Pixel>& lanes, Pixel* pixel) {
  for (int i = 0; i < Lanes<Pixel>::kCount; ++i) {
    std::memcpy(reinterpret_cast<unsigned char*>(pixel) + 4 * i, &lanes.lane[i], 4);
  }
}

template <class Pixel>
float ChannelOf(const Lanes<Pixel>& lanes, int index) {
  const std::uint32_t channel = (lanes.lane[LaneOf<Pixel>(index)] >> ShiftOf<Pixel>(index)) & Lanes<Pixel>::kMask;
  return static_cast<float>(static_cast<std::int32_t>(channel));
}

template <class Pixel>
std::uint32_t Placed(std::uint32_t channel, int index) {
  return (channel & Lanes<Pixel>::kMask) << ShiftOf<Pixel>(index);
}

// The alpha of `from`, where it sits, with the three colours' samples truncated.
template <class Pixel>
Lanes<Pixel> Built(const Lanes<Pixel>& from, float red, float green, float blue) {
  Lanes<Pixel> built{};
  built.lane[LaneOf<Pixel>(0)] |= Placed<Pixel>(from.lane[LaneOf<Pixel>(0)] >> ShiftOf<Pixel>(0), 0);
  built.lane[LaneOf<Pixel>(1)] |= Placed<Pixel>(TruncatedBits(red), 1);
  built.lane[LaneOf<Pixel>(2)] |= Placed<Pixel>(TruncatedBits(green), 2);
  built.lane[LaneOf<Pixel>(3)] |= Placed<Pixel>(TruncatedBits(blue), 3);
  return built;
}

template <class Pixel>
void ReadRow(const Pixel* pixels, float* __restrict red, float* __restrict green, float* __restrict blue,
             int width) {
  for (int x = 0; x < width; ++x) {
    const Lanes<Pixel> lanes = Load(pixels + x);
    red[x] = ChannelOf(lanes, 1);
    green[x] = ChannelOf(lanes, 2);
    blue[x] = ChannelOf(lanes, 3);
  }
}

inline void ReadRow(const PF_PixelFloat* pixels, float* __restrict red, float* __restrict green,
                    float* __restrict blue, int width) {
  for (int x = 0; x < width; ++x) {
    red[x] = pixels[x].red;
    green[x] = pixels[x].green;
    blue[x] = pixels[x].blue;
  }
}

// The input and output rows may be one and the same; a row written over
// itself goes through a single pointer, so the compiler sees no aliasing.
template <class Pixel>
void WriteRow(const float* __restrict red, const float* __restrict green, const float* __restrict blue,
              const Pixel* alphaFrom, Pixel* to, int width) {
  if (alphaFrom == to) {
    for (int x = 0; x < width; ++x) Store(Built(Load(to + x), red[x], green[x], blue[x]), to + x);
  } else {
    for (int x = 0; x < width; ++x) {
      Store(Built(Load(alphaFrom + x), red[x], green[x], blue[x]), to + x);
    }
  }
}

inline void WriteRow(const float* __restrict red, const float* __restrict green, const float* __restrict blue,
                     const PF_PixelFloat* alphaFrom, PF_PixelFloat* to, int width) {
  if (alphaFrom == to) {
    for (int x = 0; x < width; ++x) {
      to[x].red = red[x];
      to[x].green = green[x];
      to[x].blue = blue[x];
    }
  } else {
    for (int x = 0; x < width; ++x) {
      const float alpha = alphaFrom[x].alpha;
      to[x] = {alpha, red[x], green[x], blue[x]};
    }
  }
}

}  // namespace pixel_rows
