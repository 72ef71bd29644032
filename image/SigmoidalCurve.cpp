#include <cmath>
#include <cstdint>

#include "image/LxImageStracture.h"

ImageSigmoidalCurveParameters LxImage::SigmoidalCurve_R(float contrast, float midpoint) const {
  return {this, contrast, midpoint};
}

namespace {

// 1 / (e^exponent + 1), the exponent already rounded to float, the rest in
// double and rounded once.
float LogisticOfNegated(float exponent) {
  return static_cast<float>(1.0 / (std::exp(static_cast<double>(exponent)) + 1.0));
}

// Target is D itself, or the view of D's plane 0; the reciprocal always runs
// on D's own planes.
void ApplyCurve(LxImage& target, LxImage& destination, LxImage const& source, float c, float m) {
  target = source - m;
  target *= 0.0f - c;
  target.Exp_I();
  target += 1.0f;
  if (source.numLayers > 0) {
    // Whole padded buffer in one flat call; the spare floats at row ends are
    // never read as pixels. Planes come from the allocator under 2^31 bytes,
    // so the 32-bit count cannot overflow.
    const int count =
        static_cast<int>((static_cast<std::int64_t>(destination.steps[0]) * destination.roiSize.height) / 4);
    for (int i = 0; i < source.numLayers; ++i) ippsDivCRev_32f_I(1.0f, destination.layers[i], count);
  }
  const float s0 = LogisticOfNegated(m * c);
  target -= s0;
  const float s1 = LogisticOfNegated((1.0f - m) * (0.0f - c));
  const float d = s1 - s0;
  // d == 0 is refused by the division, leaving sigma(x) - s0.
  target /= d;
}

}  // namespace

void LxImage::operator=(ImageSigmoidalCurveParameters record) {
  LxImage const& source = *record.image;
  ShapeLikeIfEmpty(source);
  if (source.numLayers == 1) {
    // Only D's plane 0 is written; further planes keep their values.
    LxImage view = Layer1();
    ApplyCurve(view, *this, source, record.contrast, record.midpoint);
  } else {
    ApplyCurve(*this, *this, source, record.contrast, record.midpoint);
  }
}
