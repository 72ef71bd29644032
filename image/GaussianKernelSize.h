// Tap count of the Gaussian blur for a given sigma.
#pragma once

#include <cstdint>

// 2*trunc(3*sigma) + 1 in 32-bit arithmetic, the product rounded to float.
// A NaN or out-of-range product counts as INT32_MIN, and the doubling wraps,
// so such a sigma gives 1 and the blur refuses it like any kernel below 3.
std::int32_t GaussianKernelSize(float sigma);
