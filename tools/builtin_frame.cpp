#include "tools/builtin_frame.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/primitives/parallel.h"

namespace umbrix_tool {
namespace {

constexpr float kPi = 3.14159265f;
// Fewer pixels than this are drawn faster than a worker wakes.
constexpr int64_t kMinPixelsPerBand = 64 * 1024;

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

float Clamped(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// Whatever depends on the column alone, worked out once per frame: the
// sines and cosines would otherwise cost more than everything else.
struct Columns {
  std::vector<float> hue[3];  // top quarter, before darkening
  std::vector<float> ramp;    // middle half's grey
  std::vector<float> discU;   // distance from the disc's centre, across
  std::vector<char> inSquare;
  std::vector<float> grating;  // bottom quarter's sine, left part only

  Columns(int32_t width, float aspect) {
    const size_t n = static_cast<size_t>(width);
    for (auto& h : hue) h.resize(n);
    ramp.resize(n);
    discU.resize(n);
    inSquare.resize(n);
    grating.resize(n);
    for (int32_t x = 0; x < width; ++x) {
      const size_t i = static_cast<size_t>(x);
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
      hue[0][i] = 0.5f + 0.5f * std::cos(2 * kPi * u);
      hue[1][i] = 0.5f + 0.5f * std::cos(2 * kPi * (u - 1.0f / 3));
      hue[2][i] = 0.5f + 0.5f * std::cos(2 * kPi * (u - 2.0f / 3));
      ramp[i] = 0.06f + 0.88f * Smooth(0.35f, 0.65f, u);
      discU[i] = (u - 0.18f) * aspect;
      inSquare[i] = std::fabs(u - 0.82f) * aspect < 0.1f;
      if (u < 0.6f) {
        const float period = 2.0f + 30.0f * (1.0f - u / 0.6f);
        grating[i] = std::sin(2 * kPi * static_cast<float>(x) / period);
      }
    }
  }
};

// Top quarter: hues across, darkening to the bottom of the band.
void ColourRow(const Columns& c, float t, int32_t width, float* out) {
  const float level = 1.0f - 0.85f * t;
  for (int32_t x = 0; x < width; ++x, out += 4) {
    const size_t i = static_cast<size_t>(x);
    out[1] = Clamped(level * c.hue[0][i]);
    out[2] = Clamped(level * c.hue[1][i]);
    out[3] = Clamped(level * c.hue[2][i]);
  }
}

// Middle half: dark on the left, bright on the right, with a bright disc in
// the dark, a dark square in the bright, and thin lines.
void ToneRow(const Columns& c, float t, uint32_t y, int32_t width, float* out) {
  const float dt = (t - 0.5f) * 0.5f;
  const bool squareRows = std::fabs(t - 0.5f) < 0.2f;
  const bool lineRow = y % 40 == 0;
  for (int32_t x = 0; x < width; ++x, out += 4) {
    const size_t i = static_cast<size_t>(x);
    const uint32_t ux = static_cast<uint32_t>(x);
    const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
    float g = c.ramp[i];
    const float du = c.discU[i];
    if (du * du + dt * dt < 0.012f) g = 0.9f;
    if (c.inSquare[i] && squareRows) g = 0.12f;
    if (u < 0.3f && ux % 48 == 0) g = 0.5f;
    if (u > 0.7f && lineRow) g = 0.45f;
    g += 0.02f * Hash(ux, y);
    out[1] = Clamped(g * 1.02f);
    out[2] = Clamped(g);
    out[3] = Clamped(g * 0.96f);
  }
}

// Bottom quarter: a grating whose period shrinks to two pixels, and a
// low-contrast checkerboard with noise.
void TextureRow(const Columns& c, float t, uint32_t y, int32_t width, float* out) {
  const float depth = 0.4f + 0.6f * t;
  for (int32_t x = 0; x < width; ++x, out += 4) {
    const uint32_t ux = static_cast<uint32_t>(x);
    const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
    float g;
    if (u < 0.6f) {
      g = 0.5f + 0.35f * c.grating[static_cast<size_t>(x)] * depth;
    } else {
      g = ((ux / 8 + y / 8) % 2 ? 0.62f : 0.38f) + 0.15f * Hash(ux, y);
    }
    out[1] = out[2] = out[3] = Clamped(g);
  }
}

}  // namespace

// Drawn a row at a time in floats and stored straight into the frame's own
// format: a whole float frame first would be four times the fresh memory.
// Rows depend on nothing but their own index, so bands of them are drawn on
// the primitives' worker pool, each into its own row buffer.
Frame MakeBuiltinFrame(int32_t width, int32_t height, Depth depth) {
  Frame f = MakeFrame(width, height, depth, false);
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  const Columns columns(width, aspect);
  const size_t rowChannels = 4 * static_cast<size_t>(width);
  std::vector<float> callerRow(rowChannels);
  const auto drawRows = [&](int64_t begin, int64_t end, void* workArea) {
    float* row = workArea != nullptr ? static_cast<float*>(workArea) : callerRow.data();
    for (size_t k = 0; k < rowChannels; k += 4) row[k] = 1.0f;
    for (int64_t y = begin; y < end; ++y) {
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
      const uint32_t uy = static_cast<uint32_t>(y);
      if (v < 0.25f) {
        ColourRow(columns, v / 0.25f, width, row);
      } else if (v < 0.75f) {
        ToneRow(columns, (v - 0.25f) / 0.5f, uy, width, row);
      } else {
        TextureRow(columns, (v - 0.75f) / 0.25f, uy, width, row);
      }
      StoreUnitChannels(row, rowChannels, f, rowChannels * static_cast<size_t>(y));
    }
  };
  const int64_t minRows = std::max<int64_t>(1, kMinPixelsPerBand / std::max<int32_t>(width, 1));
  umbrix_primitives::ParallelFor(umbrix_primitives::Split{height, minRows, 0, rowChannels * sizeof(float)}, drawRows);
  return f;
}

}  // namespace umbrix_tool
