// A small plane for the primitives' tests: each row is followed by guard
// floats holding a sentinel. Under AddressSanitizer the guards are also
// poisoned, so a primitive that reads past a row's end fails loudly.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/primitives/imaging_primitives.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define UMBRIX_TEST_POISON(addr, size) ASAN_POISON_MEMORY_REGION(addr, size)
#define UMBRIX_TEST_UNPOISON(addr, size) ASAN_UNPOISON_MEMORY_REGION(addr, size)
#else
#define UMBRIX_TEST_POISON(addr, size) ((void)(addr), (void)(size))
#define UMBRIX_TEST_UNPOISON(addr, size) ((void)(addr), (void)(size))
#endif

namespace primitives_testing {

inline uint32_t BitsOf(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

inline float FloatOf(uint32_t bits) {
  float x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// Distance in representable floats; equal bits (NaN included) give 0.
inline int64_t UlpDistance(float a, float b) {
  auto ordered = [](float x) {
    const int64_t bits = BitsOf(x);
    return (bits & 0x80000000) ? -(bits & 0x7FFFFFFF) : bits;
  };
  if (BitsOf(a) == BitsOf(b)) return 0;
  if (std::isnan(a) || std::isnan(b)) return INT64_MAX;
  const int64_t d = ordered(a) - ordered(b);
  return d < 0 ? -d : d;
}

class TestPlane {
 public:
  static constexpr uint32_t kSentinel = 0x7FA5A5A5;  // a signalling NaN: no primitive writes it

  TestPlane(int width, int height, int guardFloats = 3)
      : width_(width), height_(height), stride_(Even(width + guardFloats)),
        data_(static_cast<size_t>(stride_) * height + 2, FloatOf(kSentinel)) {
    // One spare float at each end, so the rows start 8-byte aligned within
    // the poisoned storage.
    Poison();
  }
  ~TestPlane() { Unpoison(); }
  TestPlane(const TestPlane&) = delete;
  TestPlane& operator=(const TestPlane&) = delete;

  Ipp32f* data() { return data_.data() + 2; }
  const Ipp32f* data() const { return data_.data() + 2; }
  int step() const { return stride_ * static_cast<int>(sizeof(float)); }
  IppiSize size() const { return {width_, height_}; }
  int width() const { return width_; }
  int height() const { return height_; }

  float& at(int x, int y) { return data()[static_cast<size_t>(y) * stride_ + x]; }
  float at(int x, int y) const { return data()[static_cast<size_t>(y) * stride_ + x]; }

  void Fill(const std::function<float(int x, int y)>& value) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) at(x, y) = value(x, y);
  }

  // The region's bit patterns, row by row.
  std::vector<uint32_t> Bits() const {
    std::vector<uint32_t> bits;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) bits.push_back(BitsOf(at(x, y)));
    return bits;
  }

  // True when every guard float still holds the sentinel.
  bool GuardsIntact() {
    Unpoison();
    bool intact = BitsOf(data_[0]) == kSentinel && BitsOf(data_[1]) == kSentinel;
    for (int y = 0; y < height_; ++y)
      for (int x = width_; x < stride_; ++x) intact = intact && BitsOf(at(x, y)) == kSentinel;
    Poison();
    return intact;
  }

 private:
  static int Even(int n) { return n + (n & 1); }

  void Poison() {
    UMBRIX_TEST_POISON(data_.data(), 2 * sizeof(float));
    for (int y = 0; y < height_; ++y)
      UMBRIX_TEST_POISON(&at(width_, y), static_cast<size_t>(stride_ - width_) * sizeof(float));
  }
  void Unpoison() { UMBRIX_TEST_UNPOISON(data_.data(), data_.size() * sizeof(float)); }

  int width_;
  int height_;
  int stride_;
  std::vector<float> data_;
};

}  // namespace primitives_testing
