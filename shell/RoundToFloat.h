// Double to float as the hardware rounds it, spelled out so that no
// out-of-range narrowing is left to the compiler.
#pragma once

#include <cmath>
#include <limits>

// Nearest float; beyond the largest float's rounding range, infinity.
inline float RoundToFloat(double value) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  // Halfway between the largest float and the next power of two rounds up.
  constexpr double kOverflow = kLargest + 0x1p103;
  if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
  if (value >= kOverflow) return std::numeric_limits<float>::infinity();
  if (value <= -kOverflow) return -std::numeric_limits<float>::infinity();
  if (value > kLargest) return std::numeric_limits<float>::max();
  if (value < -kLargest) return -std::numeric_limits<float>::max();
  return static_cast<float>(value);
}
