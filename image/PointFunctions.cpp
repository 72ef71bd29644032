// Clamp, exponential and logarithm of every pixel, in place.
#include "image/LxImageStracture.h"

// NaN falls below the lower bound and so becomes 0; a bound below 0 is
// refused by the primitive and changes nothing.
void LxImage::Threshold_I(float x) {
  for (int i = 0; i < numLayers; ++i)
    ippiThreshold_LTValGTVal_32f_C1IR(layers[i], steps[i], roiSize, 0.0f, 0.0f, x, x);
}

void LxImage::Exp_I() {
  for (int i = 0; i < numLayers; ++i) ippiExp_32f_C1IR(layers[i], steps[i], roiSize);
}

void LxImage::Log_I() {
  for (int i = 0; i < numLayers; ++i) ippiLn_32f_C1IR(layers[i], steps[i], roiSize);
}
