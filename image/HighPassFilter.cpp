#include "image/LxImageStracture.h"

ImageHighPassFilterParameters LxImage::HighPassFilter(float sigma) const { return {this, sigma}; }

// ((-G + 1) * 0.5) + (S * 0.5), rounded step by step in that order.
void LxImage::operator=(ImageHighPassFilterParameters record) {
  LxImage const& source = *record.image;
  ShapeLikeIfEmpty(source);
  *this = source.Blurred_R(record.sigma);
  *this *= -1.0f;
  *this += 1.0f;
  *this *= 0.5f;
  // The one temporary; released on every path out, a throw from its own
  // construction included.
  LxImage const halfSource(source * 0.5f);
  *this += halfSource;
}
