/*
 * Threshold and Log only capture this image and their arguments in a record; assigning that record
 * to an image evaluates it, giving an empty destination the source's shape first and then writing
 * each destination plane from the matching source plane.
 */
#include "image/LxImageStracture.h"

Image_Threshold_Params LxImage::Threshold(float thresholdLT, float valueLT, float thresholdGT,
                                          float valueGT) const {
  return {this, thresholdLT, valueLT, thresholdGT, valueGT};
}

Image_Log_Params LxImage::Log() const { return {this}; }

// Both loop over the destination's planes, so a one-plane view of a
// multi-plane source computes plane 0 only.
void LxImage::operator=(Image_Threshold_Params record) {
  LxImage const& source = *record.image;
  ShapeLikeIfEmpty(source);
  for (int i = 0; i < numLayers; ++i) {
    // Source pixels below thresholdLT become valueLT, those above thresholdGT become valueGT, and
    // the rest are copied unchanged.
    ippiThreshold_LTValGTVal_32f_C1R(source.layers[i], source.steps[i], layers[i], steps[i], roiSize,
                                     record.thresholdLT, record.valueLT, record.thresholdGT, record.valueGT);
  }
}

void LxImage::operator=(Image_Log_Params record) {
  LxImage const& source = *record.image;
  ShapeLikeIfEmpty(source);
  for (int i = 0; i < numLayers; ++i) {
    ippiLn_32f_C1R(source.layers[i], source.steps[i], layers[i], steps[i], roiSize);
  }
}
