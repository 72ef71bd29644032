#include "image/LxImageStracture.h"

ImageColorTwistParameters LxImage::ColorTwist_R(float const (*twist)[3][4]) const { return {this, twist}; }

void LxImage::operator=(ImageColorTwistParameters record) {
  LxImage const& source = *record.image;
  ShapeLikeIfEmpty(source);
  // A view is never grown: its arrays belong to the viewed image, and
  // replacing them would free that image's arrays under it.
  if (numLayers < source.numLayers && ownsLayers) Expend(source);
  // Both images need planes 0-2; anything less would index past the arrays.
  if (source.numLayers < 3 || numLayers < 3) return;
  const Ipp32f* const from[3] = {source.layers[0], source.layers[1], source.layers[2]};
  Ipp32f* const to[3] = {layers[0], layers[1], layers[2]};
  ippiColorTwist_32f_P3R(from, source.steps[0], to, steps[0], roiSize, *record.twist);
}
