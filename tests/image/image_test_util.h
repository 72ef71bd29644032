// Small helpers shared by the image tests: building filled images, reading
// pixels, comparing floats bit for bit and proving allocations are released.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "image/LxImageStracture.h"
#include "platform/primitives/allocation_faults.h"

namespace image_test {

inline float* RowOf(LxImage const& image, int plane, int y) {
  return reinterpret_cast<float*>(reinterpret_cast<char*>(image.layers[plane]) +
                                  static_cast<std::ptrdiff_t>(y) * image.steps[plane]);
}

inline float& At(LxImage& image, int plane, int x, int y) { return RowOf(image, plane, y)[x]; }
inline float At(LxImage const& image, int plane, int x, int y) { return RowOf(image, plane, y)[x]; }

// Sets every pixel of every plane to f(plane, x, y).
template <class F>
void Fill(LxImage& image, F f) {
  for (int i = 0; i < image.numLayers; ++i)
    for (int y = 0; y < image.roiSize.height; ++y)
      for (int x = 0; x < image.roiSize.width; ++x) At(image, i, x, y) = f(i, x, y);
}

inline void Fill(LxImage& image, float value) {
  Fill(image, [value](int, int, int) { return value; });
}

// A distinct, exactly representable value per pixel and plane.
inline float Ramp(int plane, int x, int y) { return static_cast<float>(100 * plane + 10 * y + x) + 0.5f; }

// Plane i holds values[i][k] at pixel k, row by row; the size is width x
// (values[i].size() / width).
inline void SetPlanes(LxImage& image, std::vector<std::vector<float>> const& values) {
  for (std::size_t i = 0; i < values.size(); ++i)
    for (std::size_t k = 0; k < values[i].size(); ++k) {
      int const w = image.roiSize.width;
      At(image, static_cast<int>(i), static_cast<int>(k) % w, static_cast<int>(k) / w) = values[i][k];
    }
}

inline std::uint32_t Bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// Equal bit for bit, except that any NaN matches any NaN.
inline bool SameFloat(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return Bits(a) == Bits(b);
}

// Every pixel of `image`, over its own roiSize and plane count, against
// expected(plane, x, y).
template <class F>
::testing::AssertionResult PixelsAre(LxImage const& image, F expected) {
  for (int i = 0; i < image.numLayers; ++i)
    for (int y = 0; y < image.roiSize.height; ++y)
      for (int x = 0; x < image.roiSize.width; ++x) {
        float const want = expected(i, x, y);
        float const got = At(image, i, x, y);
        if (!SameFloat(got, want))
          return ::testing::AssertionFailure()
                 << "plane " << i << " (" << x << ", " << y << "): got " << got << ", want " << want;
      }
  return ::testing::AssertionSuccess();
}

// `a` against `b` over a's plane count and size.
inline ::testing::AssertionResult SamePixels(LxImage const& a, LxImage const& b) {
  return PixelsAre(a, [&b](int i, int x, int y) { return At(b, i, x, y); });
}

// The row tail past roiSize, up to the step, is outside every operation:
// fill it with a sentinel and check afterwards that nothing touched it.
inline void FillPadding(LxImage& image, float sentinel) {
  for (int i = 0; i < image.numLayers; ++i)
    for (int y = 0; y < image.roiSize.height; ++y)
      for (int x = image.roiSize.width; x < image.steps[i] / 4; ++x) RowOf(image, i, y)[x] = sentinel;
}

inline ::testing::AssertionResult PaddingIs(LxImage const& image, float sentinel) {
  for (int i = 0; i < image.numLayers; ++i)
    for (int y = 0; y < image.roiSize.height; ++y)
      for (int x = image.roiSize.width; x < image.steps[i] / 4; ++x)
        if (!SameFloat(RowOf(image, i, y)[x], sentinel))
          return ::testing::AssertionFailure() << "padding of plane " << i << " written at (" << x << ", " << y << ")";
  return ::testing::AssertionSuccess();
}

// Fixture for tests that allocate: every plane and block taken during the
// test must be back by its end, and an armed fault never leaks into the next.
class AllocationTest : public ::testing::Test {
 protected:
  void SetUp() override { live_ = primitives_testing::LiveAllocations(); }
  void TearDown() override {
    primitives_testing::FailAllocationAt(0);
    EXPECT_EQ(primitives_testing::LiveAllocations(), live_) << "planes or blocks leaked";
  }
  long Live() const { return primitives_testing::LiveAllocations() - live_; }

 private:
  long live_ = 0;
};

}  // namespace image_test
