// Row kernels of the point-wise primitives. Each runs on the best code path
// that ippStaticInit selected and touches exactly n floats from each pointer.
#pragma once

#include <cstddef>

namespace umbrix_primitives {

enum class ConstOp { kAdd, kSub, kMul };
enum class PlaneOp { kAdd, kSub, kMul, kDiv };

// d = s op c.
void ConstOpRow(ConstOp op, const float* s, float c, float* d, std::size_t n);
// d = a op b. Returns true when a Div met a zero divisor.
bool PlaneOpRow(PlaneOp op, const float* a, const float* b, float* d, std::size_t n);
// p = v / p. Returns true when a zero divisor was met.
bool DivCRevRow(float v, float* p, std::size_t n);

void ExpRow(const float* s, float* d, std::size_t n);
void LnRow(const float* s, float* d, std::size_t n);

void ThresholdRow(const float* s, float* d, std::size_t n, float tLT, float vLT, float tGT, float vGT);

// Reads all three sources of a pixel before writing any destination.
void ColorTwistRow(const float* const s[3], float* const d[3], std::size_t n, const float twist[3][4]);

}  // namespace umbrix_primitives
