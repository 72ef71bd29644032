#include <algorithm>
#include <cstddef>

#include "render/PixelAddresses.h"
#include "render/PixelRows.h"
#include "render/UmbrixEffect.h"

namespace {

// Bytes per pixel as a shift: world rows are counted in whole pixels, the
// remainder of rowbytes dropped, a negative rowbytes stepping upwards.
template <class Pixel>
constexpr int kPixelShift = 0;
template <>
constexpr int kPixelShift<PF_Pixel8> = 2;
template <>
constexpr int kPixelShift<PF_Pixel16> = 3;
template <>
constexpr int kPixelShift<PF_PixelFloat> = 4;

template <class Pixel>
Pixel* WorldRow(Pixel* first, const PF_EffectWorld& world, int y) {
  const std::ptrdiff_t rowStep = world.rowbytes >> kPixelShift<Pixel>;
  return first + y * rowStep;
}

float* PlaneRow(const LxImage& image, int plane, int y) {
  const std::ptrdiff_t rowStep = image.steps[0] / 4;
  return image.layers[plane] + y * rowStep;
}

// Only the area that the image and every world involved have in common is
// converted, so that no pixel outside a world is touched.
IppiSize CommonArea(IppiSize size, const PF_EffectWorld& world) {
  return {std::min(size.width, world.width), std::min(size.height, world.height)};
}

template <class Pixel>
void ReadInput(LxImage& image, const WorldPixels<Pixel>& pixels) {
  const IppiSize area = CommonArea(image.roiSize, *gpInputWorld);
  for (int y = 0; y < area.height; ++y) {
    pixel_rows::ReadRow(WorldRow(pixels.input, *gpInputWorld, y), PlaneRow(image, 0, y), PlaneRow(image, 1, y),
                        PlaneRow(image, 2, y), area.width);
  }
}

template <class Pixel>
void WriteOutput(const LxImage& image, const WorldPixels<Pixel>& pixels) {
  const IppiSize area = CommonArea(CommonArea(image.roiSize, *gpInputWorld), *gpOutputWorld);
  for (int y = 0; y < area.height; ++y) {
    pixel_rows::WriteRow(PlaneRow(image, 0, y), PlaneRow(image, 1, y), PlaneRow(image, 2, y),
                         WorldRow(pixels.input, *gpInputWorld, y), WorldRow(pixels.output, *gpOutputWorld, y),
                         area.width);
  }
}

}  // namespace

float FullScaleOf(PF_PixelFormat format) {
  switch (format) {
    case PF_PixelFormat_ARGB64:
      return 32768.0f;
    case PF_PixelFormat_ARGB128:
      return 1.0f;
    default:
      return 255.0f;
  }
}

LxImage ConvertFromAE(IppiSize size, int format) {
  LxImage image(size, 3);
  switch (format) {
    case PF_PixelFormat_ARGB32:
      ReadInput(image, QueryPixels8(false));
      break;
    case PF_PixelFormat_ARGB64:
      ReadInput(image, QueryPixels16(false));
      break;
    case PF_PixelFormat_ARGB128:
      ReadInput(image, QueryPixelsFloat(false));
      break;
    default:
      break;
  }
  return image;
}

void ConvertToAE(LxImage& image, int format) {
  // Fewer planes than R, G and B: nothing that could be written.
  if (image.numLayers < 3) return;
  switch (format) {
    case PF_PixelFormat_ARGB32:
      WriteOutput(image, QueryPixels8(true));
      break;
    case PF_PixelFormat_ARGB64:
      WriteOutput(image, QueryPixels16(true));
      break;
    case PF_PixelFormat_ARGB128:
      WriteOutput(image, QueryPixelsFloat(true));
      break;
    default:
      break;
  }
}
