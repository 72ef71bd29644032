// Planes for the filter tests: a region inside a bigger allocation whose
// frame (margins around the region and past the end of every row) holds a
// marker, so stray reads and writes show.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/primitives/imaging_primitives.h"

namespace filter_testing {

inline const float kNaN = std::numeric_limits<float>::quiet_NaN();

class FramedPlane {
 public:
  FramedPlane(int width, int height, int margin, float frame)
      : width_(width), height_(height), margin_(margin), stride_(width + 2 * margin), frame_(frame),
        data_(static_cast<size_t>(stride_) * (height + 2 * margin), frame) {}

  IppiSize size() const { return {width_, height_}; }
  int step() const { return stride_ * static_cast<int>(sizeof(float)); }
  float* region() { return &at(0, 0); }
  const float* region() const { return &at(0, 0); }
  // x and y may reach `margin` into the frame.
  float& at(int x, int y) { return data_[Index(x, y)]; }
  const float& at(int x, int y) const { return data_[Index(x, y)]; }

  // Fills the region (plus `grow` pixels into the frame on each side) with f(x, y).
  template <class F>
  void Fill(F f, int grow = 0) {
    for (int y = -grow; y < height_ + grow; ++y) {
      for (int x = -grow; x < width_ + grow; ++x) {
        at(x, y) = f(x, y);
      }
    }
  }

  // True when every float outside the region still holds the frame's bits.
  bool FrameIntact() const {
    for (int y = -margin_; y < height_ + margin_; ++y) {
      for (int x = -margin_; x < width_ + margin_; ++x) {
        const bool inside = x >= 0 && x < width_ && y >= 0 && y < height_;
        if (!inside && std::memcmp(&at(x, y), &frame_, sizeof(float)) != 0) {
          return false;
        }
      }
    }
    return true;
  }

 private:
  size_t Index(int x, int y) const {
    return static_cast<size_t>(y + margin_) * stride_ + static_cast<size_t>(x + margin_);
  }

  int width_, height_, margin_, stride_;
  float frame_;
  std::vector<float> data_;
};

// Deterministic values in [0, 1) that differ from pixel to pixel.
inline float Pattern(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<float>(h >> 8) / 16777216.0f;
}

}  // namespace filter_testing
