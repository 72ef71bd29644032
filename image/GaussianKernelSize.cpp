#include "image/GaussianKernelSize.h"

std::int32_t GaussianKernelSize(float sigma) {
  const float product = 3.0f * sigma;
  std::int32_t t = INT32_MIN;
  // Negated test so that NaN falls to the INT32_MIN default.
  if (product >= -2147483648.0f && product < 2147483648.0f) {
    t = static_cast<std::int32_t>(product);
  }
  // Wrap in unsigned arithmetic: signed overflow would be undefined.
  const std::uint32_t k = 2u * static_cast<std::uint32_t>(t) + 1u;
  return static_cast<std::int32_t>(k);
}
