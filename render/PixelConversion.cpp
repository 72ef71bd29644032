#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/primitives/plane_bands.h"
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

// One world's rows: the first pixel and the step between rows, in pixels.
template <class Pixel>
struct WorldRows {
  Pixel* first;
  std::ptrdiff_t step;
  Pixel* Row(std::int64_t y) const { return first + y * step; }
};

template <class Pixel>
WorldRows<Pixel> RowsOf(Pixel* first, const PF_EffectWorld& world) {
  return {first, static_cast<std::ptrdiff_t>(world.rowbytes >> kPixelShift<Pixel>)};
}

struct PlaneRows {
  float* layer[3];
  std::ptrdiff_t step;
  float* Row(int plane, std::int64_t y) const { return layer[plane] + y * step; }
};

PlaneRows RowsOf(const LxImage& image) {
  return {{image.layers[0], image.layers[1], image.layers[2]}, static_cast<std::ptrdiff_t>(image.steps[0] / 4)};
}

// Only the area that the image and every world involved have in common is
// converted, so that no pixel outside a world is touched.
IppiSize CommonArea(IppiSize size, const PF_EffectWorld& world) {
  return {std::min(size.width, world.width), std::min(size.height, world.height)};
}

// Bands of whole rows over the pool. A row weighs as a plain pass over four
// floats a pixel: three planes and the pixel record, read or written.
template <class Body>
void ForRowBands(IppiSize area, const Body& body) {
  if (area.width <= 0 || area.height <= 0) return;
  umbrix_primitives::ForEachRowBand(area.height, std::int64_t{4} * area.width, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) body(y);
  });
}

// Everything the workers use is taken from the render context here, on the
// calling thread; the bands see only these copies.
template <class Pixel>
void ReadInput(LxImage& image, const WorldPixels<Pixel>& pixels) {
  const IppiSize area = CommonArea(image.roiSize, *gpInputWorld);
  const WorldRows<Pixel> input = RowsOf(pixels.input, *gpInputWorld);
  const PlaneRows planes = RowsOf(image);
  const int width = area.width;
  ForRowBands(area, [&](std::int64_t y) {
    pixel_rows::ReadRow(input.Row(y), planes.Row(0, y), planes.Row(1, y), planes.Row(2, y), width);
  });
}

template <class Pixel>
void WriteOutput(const LxImage& image, const WorldPixels<Pixel>& pixels) {
  const IppiSize area = CommonArea(CommonArea(image.roiSize, *gpInputWorld), *gpOutputWorld);
  const WorldRows<Pixel> input = RowsOf(pixels.input, *gpInputWorld);
  const WorldRows<Pixel> output = RowsOf(pixels.output, *gpOutputWorld);
  const PlaneRows planes = RowsOf(image);
  const int width = area.width;
  ForRowBands(area, [&](std::int64_t y) {
    pixel_rows::WriteRow(planes.Row(0, y), planes.Row(1, y), planes.Row(2, y), input.Row(y), output.Row(y), width);
  });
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
