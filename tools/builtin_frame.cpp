#include "tools/builtin_frame.h"

#include <cmath>

namespace umbrix_tool {
namespace {

constexpr float kPi = 3.14159265f;

// Deterministic noise in -0.5..0.5 from integer coordinates.
float Hash(uint32_t x, uint32_t y) {
  uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<float>(h & 0xffff) / 65535.0f - 0.5f;
}

float Smooth(float a, float b, float t) {
  t = std::fmin(1.0f, std::fmax(0.0f, (t - a) / (b - a)));
  return t * t * (3.0f - 2.0f * t);
}

struct Rgb {
  float r, g, b;
};

// Top quarter: hues across, darkening to the bottom of the band.
Rgb ColourBand(float u, float t) {
  const float level = 1.0f - 0.85f * t;
  return {level * (0.5f + 0.5f * std::cos(2 * kPi * u)), level * (0.5f + 0.5f * std::cos(2 * kPi * (u - 1.0f / 3))),
          level * (0.5f + 0.5f * std::cos(2 * kPi * (u - 2.0f / 3)))};
}

// Middle half: dark on the left, bright on the right, with a bright disc in
// the dark, a dark square in the bright, and thin lines.
Rgb ToneBand(float u, float t, uint32_t x, uint32_t y, float aspect) {
  float g = 0.06f + 0.88f * Smooth(0.35f, 0.65f, u);
  const float du = (u - 0.18f) * aspect;
  const float dt = (t - 0.5f) * 0.5f;
  if (du * du + dt * dt < 0.012f) g = 0.9f;
  if (std::fabs(u - 0.82f) * aspect < 0.1f && std::fabs(t - 0.5f) < 0.2f) g = 0.12f;
  if (u < 0.3f && x % 48 == 0) g = 0.5f;
  if (u > 0.7f && y % 40 == 0) g = 0.45f;
  g += 0.02f * Hash(x, y);
  return {g * 1.02f, g, g * 0.96f};
}

// Bottom quarter: a grating whose period shrinks to two pixels, and a
// low-contrast checkerboard with noise.
Rgb TextureBand(float u, float t, uint32_t x, uint32_t y) {
  float g;
  if (u < 0.6f) {
    const float period = 2.0f + 30.0f * (1.0f - u / 0.6f);
    g = 0.5f + 0.35f * std::sin(2 * kPi * static_cast<float>(x) / period) * (0.4f + 0.6f * t);
  } else {
    g = ((x / 8 + y / 8) % 2 ? 0.62f : 0.38f) + 0.15f * Hash(x, y);
  }
  return {g, g, g};
}

}  // namespace

Frame MakeBuiltinFrame(int32_t width, int32_t height, Depth depth) {
  Frame f = MakeFrame(width, height, Depth::k32, false);
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  float* out = f.ChannelsF();
  for (int32_t y = 0; y < height; ++y) {
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
    for (int32_t x = 0; x < width; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
      const uint32_t ux = static_cast<uint32_t>(x);
      const uint32_t uy = static_cast<uint32_t>(y);
      Rgb c;
      if (v < 0.25f) {
        c = ColourBand(u, v / 0.25f);
      } else if (v < 0.75f) {
        c = ToneBand(u, (v - 0.25f) / 0.5f, ux, uy, aspect);
      } else {
        c = TextureBand(u, (v - 0.75f) / 0.25f, ux, uy);
      }
      out[0] = 1.0f;
      out[1] = std::fmin(1.0f, std::fmax(0.0f, c.r));
      out[2] = std::fmin(1.0f, std::fmax(0.0f, c.g));
      out[3] = std::fmin(1.0f, std::fmax(0.0f, c.b));
      out += 4;
    }
  }
  return ConvertFrame(f, depth);
}

}  // namespace umbrix_tool
