#include "image/GaussianKernelSize.h"
#include "image/LxImageStracture.h"

ImageBlurredParameters LxImage::Blurred_R(float sigma) const { return {this, sigma}; }

void LxImage::operator=(ImageBlurredParameters record) {
  LxImage const& source = *record.image;
  ShapeLikeIfEmpty(source);
  const int kernelSize = GaussianKernelSize(record.sigma);
  // Stays 0 when the query refuses the kernel or region, so the allocation
  // below fails and a bad sigma surfaces as NO_MEMORY_ERROR.
  int bufferBytes = 0;
  ippiFilterGaussGetBufferSize_32f_C1R(roiSize, kernelSize, &bufferBytes);
  Ipp8u* buffer = static_cast<Ipp8u*>(ippMalloc(bufferBytes));
  if (buffer == nullptr) throw NO_MEMORY_ERROR();
  for (int i = 0; i < source.numLayers; ++i) {
    ippiFilterGaussBorder_32f_C1R(source.layers[i], source.steps[i], layers[i], steps[i], roiSize, kernelSize,
                                  record.sigma, ippBorderRepl, 0.0f, buffer);
  }
  ippFree(buffer);
}
