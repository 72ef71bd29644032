// Construction, destruction, copying, shaping and growth of LxImage, and the
// allocation of its planes.
#include <memory>

#include "image/LxImageStracture.h"

void ImageMalloc(float** layers, int* steps, int count, IppiSize size) {
  for (int i = 0; i < count; ++i) {
    layers[i] = ippiMalloc_32f_C1(size.width, size.height, &steps[i]);
    if (layers[i] == nullptr) {
      // Callers release by walking the array, so leave no dangling entry.
      for (int j = 0; j < i; ++j) ippiFree(layers[j]);
      for (int j = 0; j < count; ++j) layers[j] = nullptr;
      throw NO_MEMORY_ERROR();
    }
  }
}

void ImageMalloc(LxImage& image) { ImageMalloc(image.layers, image.steps, image.numLayers, image.roiSize); }

LxImage::LxImage() : numLayers(0), layers(nullptr), steps(nullptr), roiSize{0, 0}, ownsLayers(true) {}

LxImage::LxImage(IppiSize size, int planeCount) : LxImage() { Allocate(planeCount, size); }

LxImage::LxImage(LxImage const& other) : LxImage() {
  Allocate(other.numLayers, other.roiSize);
  for (int i = 0; i < numLayers; ++i)
    ippiCopy_32f_C1R(other.layers[i], other.steps[i], layers[i], steps[i], roiSize);
}

LxImage::LxImage(ViewTag, LxImage& viewed)
    : numLayers(1), layers(viewed.layers), steps(viewed.steps), roiSize(viewed.roiSize), ownsLayers(false) {}

LxImage::~LxImage() { Release(); }

void LxImage::Allocate(int count, IppiSize size) {
  std::unique_ptr<float*[]> newLayers(new float*[count]);
  std::unique_ptr<int[]> newSteps(new int[count]);
  ImageMalloc(newLayers.get(), newSteps.get(), count, size);
  numLayers = count;
  layers = newLayers.release();
  steps = newSteps.release();
  roiSize = size;
}

void LxImage::Release() {
  if (ownsLayers) {
    if (layers != nullptr)
      for (int i = 0; i < numLayers; ++i) ippiFree(layers[i]);
    delete[] layers;
    delete[] steps;
  }
  numLayers = 0;
  layers = nullptr;
  steps = nullptr;
}

void LxImage::AllocateLike(LxImage const& source) { Init(source); }

void LxImage::Init(LxImage const& other) {
  // The other image may be this one: read its shape before releasing.
  int const count = other.numLayers;
  IppiSize const size = other.roiSize;
  // Meant for an empty image; one with planes gives them up rather than
  // leaking them, and a view drops the arrays it shares.
  Release();
  ownsLayers = true;
  Allocate(count, size);
}

void LxImage::ShapeLikeIfEmpty(LxImage const& source) {
  if (numLayers == 0) Init(source);
}

void LxImage::Expend(LxImage const& other) {
  int const m = other.numLayers;
  int const k = numLayers;
  if (m <= k) return;
  std::unique_ptr<float*[]> newLayers(new float*[m]);
  std::unique_ptr<int[]> newSteps(new int[m]);
  for (int i = 0; i < k; ++i) {
    newLayers[i] = layers[i];
    newSteps[i] = steps[i];
  }
  ImageMalloc(newLayers.get() + k, newSteps.get() + k, m - k, roiSize);
  numLayers = m;
  delete[] layers;
  delete[] steps;
  layers = newLayers.release();
  steps = newSteps.release();
}

LxImage LxImage::Layer1() { return LxImage(ViewTag{}, *this); }

void LxImage::operator=(LxImage const& other) {
  ShapeLikeIfEmpty(other);
  for (int i = 0; i < other.numLayers; ++i) {
    // A plane copied onto itself is already right; skipping it keeps the
    // copy primitive from ever seeing overlapping memory.
    if (other.layers[i] == layers[i] && other.steps[i] == steps[i]) continue;
    ippiCopy_32f_C1R(other.layers[i], other.steps[i], layers[i], steps[i], roiSize);
  }
}
