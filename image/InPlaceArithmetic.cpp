// Compound assignments: with a constant over this image's planes, with an
// image over the other image's planes.
#include "image/LxImageStracture.h"

void LxImage::operator+=(float c) {
  for (int i = 0; i < numLayers; ++i) ippiAddC_32f_C1IR(c, layers[i], steps[i], roiSize);
}

void LxImage::operator-=(float c) {
  for (int i = 0; i < numLayers; ++i) ippiSubC_32f_C1IR(c, layers[i], steps[i], roiSize);
}

void LxImage::operator*=(float c) {
  for (int i = 0; i < numLayers; ++i) ippiMulC_32f_C1IR(c, layers[i], steps[i], roiSize);
}

// A zero constant is refused by the primitive, so the pixels stay as they were.
void LxImage::operator/=(float c) {
  for (int i = 0; i < numLayers; ++i) ippiDivC_32f_C1IR(c, layers[i], steps[i], roiSize);
}

void LxImage::operator+=(LxImage const& other) {
  for (int i = 0; i < other.numLayers; ++i)
    ippiAdd_32f_C1IR(other.layers[i], other.steps[i], layers[i], steps[i], roiSize);
}

void LxImage::operator-=(LxImage const& other) {
  for (int i = 0; i < other.numLayers; ++i)
    ippiSub_32f_C1IR(other.layers[i], other.steps[i], layers[i], steps[i], roiSize);
}

void LxImage::operator*=(LxImage const& other) {
  for (int i = 0; i < other.numLayers; ++i)
    ippiMul_32f_C1IR(other.layers[i], other.steps[i], layers[i], steps[i], roiSize);
}

// There is no in-place division by an image; the two-source form gives the
// second source over the first, so the divisor goes first.
void LxImage::operator/=(LxImage const& other) {
  for (int i = 0; i < other.numLayers; ++i)
    ippiDiv_32f_C1R(other.layers[i], other.steps[i], layers[i], steps[i], layers[i], steps[i], roiSize);
}
