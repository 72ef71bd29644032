#include <cstddef>

#include "image/LxImageStracture.h"

Image_Filter_Params LxImage::Filter(Kernel const& kernel) const { return {this, &kernel}; }

namespace {

// The passes read from length-1-anchor before to anchor after each pixel;
// only such kernels stay inside the bordered copy.
bool StaysInsideBorder(Kernel const& kernel, IppiSize size) {
  const int k = kernel.anchor;
  if (k < 0 || kernel.length < 1 || kernel.coefficients == nullptr) return false;
  if (kernel.length - 1 > 2 * static_cast<long long>(k)) return false;
  // The bordered size must fit an int.
  return size.width + 2LL * k <= INT32_MAX && size.height + 2LL * k <= INT32_MAX;
}

}  // namespace

void LxImage::operator=(Image_Filter_Params record) {
  LxImage const& source = *record.image;
  Kernel const& kernel = *record.kernel;
  ShapeLikeIfEmpty(source);
  if (!StaysInsideBorder(kernel, roiSize)) return;

  const int k = kernel.anchor;
  const IppiSize bordered = {roiSize.width + 2 * k, roiSize.height + 2 * k};
  LxImage padded(bordered, numLayers);
  // The temporary has the destination's count; a source with more planes
  // (into a one-plane view, say) must not index past its arrays.
  const int planes = source.numLayers < padded.numLayers ? source.numLayers : padded.numLayers;
  for (int i = 0; i < planes; ++i) {
    Ipp32f* const plane = padded.layers[i];
    const int step = padded.steps[i];
    // Rows counted with the first step: all planes of one image share it.
    Ipp32f* const start = reinterpret_cast<Ipp32f*>(reinterpret_cast<Ipp8u*>(plane) +
                                                    static_cast<std::ptrdiff_t>(k) * padded.steps[0]) +
                          k;
    ippiCopyReplicateBorder_32f_C1R(source.layers[i], source.steps[i], source.roiSize, plane, step, bordered, k, k);
    ippiFilterRow_32f_C1R(start, step, layers[i], steps[i], roiSize, kernel.coefficients, kernel.length, k);
    // The destination carries the row pass; border it again for the columns.
    ippiCopyReplicateBorder_32f_C1R(layers[i], steps[i], roiSize, plane, step, bordered, k, k);
    ippiFilterColumn_32f_C1R(start, step, layers[i], steps[i], roiSize, kernel.coefficients, kernel.length, k);
  }
}
