// The arithmetic operators that return a record instead of an image, and the
// evaluation of those records into the image assigned to.
#include "image/LxImageStracture.h"

// Each factory copies a constant template kept for the whole run and fills in
// its operands, so building a record never allocates or fails.

NumberFunctionParameters LxImage::operator-() const {
  static const NumberFunctionParameters functionParameters = {nullptr, -1.0f, ippiMulC_32f_C1R};
  NumberFunctionParameters record = functionParameters;
  record.image = this;
  return record;
}

NumberFunctionParameters LxImage::operator+(float c) const {
  static const NumberFunctionParameters functionParameters = {nullptr, 0.0f, ippiAddC_32f_C1R};
  NumberFunctionParameters record = functionParameters;
  record.image = this;
  record.value = c;
  return record;
}

NumberFunctionParameters LxImage::operator-(float c) const {
  static const NumberFunctionParameters functionParameters = {nullptr, 0.0f, ippiSubC_32f_C1R};
  NumberFunctionParameters record = functionParameters;
  record.image = this;
  record.value = c;
  return record;
}

NumberFunctionParameters LxImage::operator*(float c) const {
  static const NumberFunctionParameters functionParameters = {nullptr, 0.0f, ippiMulC_32f_C1R};
  NumberFunctionParameters record = functionParameters;
  record.image = this;
  record.value = c;
  return record;
}

NumberFunctionParameters LxImage::operator/(float c) const {
  static const NumberFunctionParameters functionParameters = {nullptr, 0.0f, ippiDivC_32f_C1R};
  NumberFunctionParameters record = functionParameters;
  record.image = this;
  record.value = c;
  return record;
}

ImageFunctionParameters LxImage::operator+(LxImage const& b) const {
  static const ImageFunctionParameters functionParameters = {nullptr, nullptr, ippiAdd_32f_C1R};
  ImageFunctionParameters record = functionParameters;
  record.image1 = this;
  record.image2 = &b;
  return record;
}

ImageFunctionParameters LxImage::operator-(LxImage const& b) const {
  static const ImageFunctionParameters functionParameters = {nullptr, nullptr, ippiSub_32f_C1R};
  ImageFunctionParameters record = functionParameters;
  record.image1 = this;
  record.image2 = &b;
  return record;
}

ImageFunctionParameters LxImage::operator*(LxImage const& b) const {
  static const ImageFunctionParameters functionParameters = {nullptr, nullptr, ippiMul_32f_C1R};
  ImageFunctionParameters record = functionParameters;
  record.image1 = this;
  record.image2 = &b;
  return record;
}

ImageFunctionParameters LxImage::operator/(LxImage const& b) const {
  static const ImageFunctionParameters functionParameters = {nullptr, nullptr, ippiDiv_32f_C1R};
  ImageFunctionParameters record = functionParameters;
  record.image1 = this;
  record.image2 = &b;
  return record;
}

void LxImage::operator=(NumberFunctionParameters record) {
  LxImage const& source = *record.image;
  ShapeLikeIfEmpty(source);
  for (int i = 0; i < source.numLayers; ++i)
    record.function(source.layers[i], source.steps[i], record.value, layers[i], steps[i], roiSize);
}

// The primitives give the second source op the first, so image2 goes first
// to get image1 op image2.
void LxImage::operator=(ImageFunctionParameters record) {
  LxImage const& a = *record.image1;
  LxImage const& b = *record.image2;
  ShapeLikeIfEmpty(a);
  for (int i = 0; i < a.numLayers; ++i)
    record.function(b.layers[i], b.steps[i], a.layers[i], a.steps[i], layers[i], steps[i], roiSize);
}
