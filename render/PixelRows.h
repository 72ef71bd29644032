// Per-row moves between one row of interleaved ARGB pixels and the same row
// of three float planes. Plain indexed loops over the row, so that the
// compiler can vectorise them; every pixel's result depends on that pixel only.
#pragma once

#include <cstdint>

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

inline void Store(float sample, A_u_char& channel) { channel = static_cast<A_u_char>(TruncatedBits(sample)); }
inline void Store(float sample, A_u_short& channel) { channel = static_cast<A_u_short>(TruncatedBits(sample)); }
inline void Store(float sample, PF_FpShort& channel) { channel = sample; }

template <class Pixel>
void ReadRow(const Pixel* pixels, float* __restrict red, float* __restrict green, float* __restrict blue,
             int width) {
  for (int x = 0; x < width; ++x) {
    red[x] = static_cast<float>(pixels[x].red);
    green[x] = static_cast<float>(pixels[x].green);
    blue[x] = static_cast<float>(pixels[x].blue);
  }
}

// The input and output rows may be one and the same.
template <class Pixel>
void WriteRow(const float* __restrict red, const float* __restrict green, const float* __restrict blue,
              const Pixel* alphaFrom, Pixel* to, int width) {
  for (int x = 0; x < width; ++x) {
    const auto alpha = alphaFrom[x].alpha;
    to[x].alpha = alpha;
    Store(red[x], to[x].red);
    Store(green[x], to[x].green);
    Store(blue[x], to[x].blue);
  }
}

}  // namespace pixel_rows
