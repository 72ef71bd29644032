#include "image/LxImageStracture.h"

ImageBlendModeParameters BlendMode(LxImage const& a, LxImage const& b, float value) { return {&a, &b, value}; }

// ((2a) + b) - 1, each step over all its planes before the next.
void LxImage::operator=(ImageBlendModeParameters record) {
  LxImage const& a = *record.image1;
  ShapeLikeIfEmpty(a);
  *this = a * 2.0f;
  *this += *record.image2;
  *this -= 1.0f;
}
