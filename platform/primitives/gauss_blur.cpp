// Separable Gaussian blur with a replicated border. The plane is walked in
// vertical strips; within a strip each source row is filtered once into a
// ring of filtered rows held in the second-level cache, from which the column
// pass writes the destination a batch of rows at a time. So the plane is
// read once and written once. Only the ends of each row go through a
// clamped scratch copy; the rest is read from the source directly.
// On several threads each strip is also cut into bands of output rows; a
// band fills its own ring from the source rows its first batch reaches, so
// a few rows are filtered twice but every output gets the same bits.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/primitives/argument_checks.h"
#include "platform/primitives/gauss_kernels.h"
#include "platform/primitives/imaging_primitives.h"
#include "platform/primitives/parallel.h"

using umbrix_primitives::CheckPlanes;
using umbrix_primitives::RowOf;

namespace {

// Strip widths and row lengths are padded to this many floats, a multiple
// of four vectors on every code path, so the kernels never need a tail.
constexpr int64_t kPad = 64;
constexpr int64_t kAlign = 64;
// The ring of filtered strip rows should fit in this many bytes of the
// second-level cache.
constexpr int64_t kRingBudget = 512 * 1024;
// Output rows per batch (even): the column pass walks a batch one narrow
// block of columns at a time, so each block's source rows come from the
// second-level cache once and are then reused from the first.
constexpr int64_t kBatch = 16;
constexpr int64_t kBlockBudget = 32 * 1024;
// A band of rows re-filters the K - 1 source rows around its start, so bands
// are kept to at least this many rows and to kBandKernels kernel heights.
constexpr int64_t kMinBandRows = 64;
constexpr int64_t kBandKernels = 4;
// Output pixels per task below which waking a worker costs more than it saves.
constexpr int64_t kMinTaskPixels = 32 * 1024;

int64_t RoundUp(int64_t v, int64_t m) { return (v + m - 1) / m * m; }

struct Layout {
  int64_t radius;
  int64_t strip;       // columns per strip (the last may be narrower), a multiple of kPad
  int64_t ringRows;
  int64_t block;       // columns per block of the column pass, a multiple of kPad
  int64_t rowsOffset;  // byte offsets from the aligned start
  int64_t scratchOffset;
  int64_t ringOffset;
  int64_t bytes;       // including slack to align an unaligned buffer
};

// All sizes in 64-bit, so no size that fits an int can overflow here.
bool Plan(IppiSize roi, int kernelSize, Layout* out) {
  Layout l{};
  const int64_t k = kernelSize;
  l.radius = (k - 1) / 2;
  // A batch of output rows reaches K - 1 + kBatch source rows.
  const int64_t reach = k - 1 + kBatch;
  const int64_t widest = std::clamp<int64_t>(kRingBudget / 4 / reach / kPad * kPad, kPad, 64 * kPad);
  // Strips of equal width, so none is left with a sliver of the plane.
  const int64_t strips = (roi.width + widest - 1) / widest;
  l.strip = RoundUp((roi.width + strips - 1) / strips, kPad);
  l.ringRows = std::min<int64_t>(reach, roi.height);
  l.block = std::clamp<int64_t>(kBlockBudget / 4 / reach / kPad * kPad, kPad, l.strip);
  const int64_t weights = RoundUp((l.radius + 1) * 4, kAlign);
  // One table of K + 1 row pointers per pair of output rows in a batch.
  const int64_t rows = RoundUp(kBatch / 2 * (k + 1) * static_cast<int64_t>(sizeof(float*)), kAlign);
  const int64_t scratch = RoundUp((l.strip + 2 * l.radius) * 4, kAlign);
  const int64_t ring = l.ringRows * l.strip * 4;
  l.rowsOffset = weights;
  l.scratchOffset = l.rowsOffset + rows;
  l.ringOffset = l.scratchOffset + scratch;
  l.bytes = l.ringOffset + ring + kAlign;
  if (l.bytes > INT_MAX) {
    return false;
  }
  *out = l;
  return true;
}

// Half of the normalised kernel: h[j] = g[(K-1)/2 + j].
void Weights(int64_t radius, double sigma, float* h) {
  const double twoVar = 2.0 * sigma * sigma;
  double sum = 0.0;
  for (int64_t k = -radius; k <= radius; ++k) {
    sum += std::exp(-static_cast<double>(k * k) / twoVar);
  }
  for (int64_t j = 0; j <= radius; ++j) {
    h[j] = static_cast<float>(std::exp(-static_cast<double>(j * j) / twoVar) / sum);
  }
}

// Source columns [x0 - r, x0 - r + len) with indices clamped to the row.
void PaddedRow(const float* row, int64_t width, int64_t x0, int64_t r, int64_t len, float* out) {
  const int64_t first = x0 - r;
  const int64_t left = std::clamp<int64_t>(-first, 0, len);
  const int64_t copyEnd = std::min(width - first, len);
  std::fill(out, out + left, row[0]);
  if (copyEnd > left) {
    std::memcpy(out + left, row + first + left, static_cast<size_t>(copyEnd - left) * sizeof(float));
  }
  std::fill(out + std::max(left, copyEnd), out + len, row[width - 1]);
}

// Row-filters swPad outputs from column x0 on. Blocks whose reach lies inside
// the row read the source directly; only the blocks near the row's ends go
// through the clamped scratch copy.
void FilterStripRow(const float* row, int64_t width, int64_t x0, int64_t swPad, int64_t r, const float* h,
                    float* scratch, float* out) {
  const int64_t blocks = swPad / kPad;
  // Block i reads columns [x0 + kPad*i - r, x0 + kPad*(i+1) + r).
  const int64_t lo = std::clamp<int64_t>(r > x0 ? (r - x0 + kPad - 1) / kPad : 0, 0, blocks);
  const int64_t hi = std::clamp<int64_t>(width - r - x0 >= 0 ? (width - r - x0) / kPad : 0, lo, blocks);
  const int radius = static_cast<int>(r);
  if (lo > 0) {
    PaddedRow(row, width, x0, r, lo * kPad + 2 * r, scratch);
    umbrix_primitives::BlurRow(scratch + r, h, radius, out, lo * kPad);
  }
  if (hi > lo) {
    umbrix_primitives::BlurRow(row + x0 + lo * kPad, h, radius, out + lo * kPad, (hi - lo) * kPad);
  }
  if (blocks > hi) {
    PaddedRow(row, width, x0 + hi * kPad, r, (blocks - hi) * kPad + 2 * r, scratch);
    umbrix_primitives::BlurRow(scratch + r, h, radius, out + hi * kPad, (blocks - hi) * kPad);
  }
}

struct Blur {
  const Ipp32f* src;
  int srcStep;
  Ipp32f* dst;
  int dstStep;
  int64_t width, height, k;
  const float* h;  // shared by all tasks, read only
  Layout l;
};

// Row bands per strip: about one task per thread, none thinner than the
// least band height (each band re-filters K - 1 rows) nor than kMinTaskPixels.
int64_t RowBands(const Blur& b, int64_t strips, int threads) {
  if (threads <= 1) {
    return 1;
  }
  const int64_t least = RoundUp(std::max(kMinBandRows, kBandKernels * b.k), kBatch);
  const int64_t byRows = b.height / least;
  const int64_t byPixels = b.width * b.height / kMinTaskPixels / strips;
  const int64_t wanted = (threads + strips - 1) / strips;
  return std::max<int64_t>(1, std::min({wanted, byRows, byPixels}));
}

// Output rows [y0, y1) of the strip at column x0, with the tables, scratch
// row and ring laid out from `area`. y0 is on the batch grid.
void BlurTask(const Blur& b, Ipp8u* area, int64_t x0, int64_t y0, int64_t y1) {
  const Layout& l = b.l;
  auto* rows = reinterpret_cast<const float**>(area + l.rowsOffset);
  auto* scratch = reinterpret_cast<float*>(area + l.scratchOffset);
  auto* ring = reinterpret_cast<float*>(area + l.ringOffset);
  const float* h = b.h;
  const int64_t width = b.width;
  const int64_t height = b.height;
  const int64_t r = l.radius;
  const int64_t k = b.k;
  const int64_t sw = std::min(l.strip, width - x0);
  const int64_t swPad = RoundUp(sw, kPad);
  int64_t next = std::max<int64_t>(0, y0 - r);  // first source row not yet filtered into the ring
  for (int64_t yb = y0; yb < y1; yb += kBatch) {
    const int64_t yEnd = std::min(yb + kBatch, y1);
    for (const int64_t last = std::min(yEnd - 1 + r, height - 1); next <= last; ++next) {
      FilterStripRow(RowOf(b.src, b.srcStep, static_cast<int>(next)), width, x0, swPad, r, h, scratch,
                     ring + (next % l.ringRows) * l.strip);
    }
    // Output rows go in pairs, which share all but two of their source rows.
    for (int64_t y = yb; y < yEnd; y += 2) {
      const float** table = rows + (y - yb) / 2 * (k + 1);
      for (int64_t t = 0; t <= k; ++t) {
        const int64_t row = std::clamp<int64_t>(y - r + t, 0, height - 1);
        table[t] = ring + (row % l.ringRows) * l.strip;
      }
    }
    for (int64_t xs = 0; xs < sw; xs += l.block) {
      const int64_t count = std::min(l.block, sw - xs);
      for (int64_t y = yb; y < yEnd; y += 2) {
        const float* const* table = rows + (y - yb) / 2 * (k + 1);
        float* out = RowOf(b.dst, b.dstStep, static_cast<int>(y)) + x0 + xs;
        if (y + 1 < yEnd) {
          float* below = RowOf(b.dst, b.dstStep, static_cast<int>(y + 1)) + x0 + xs;
          umbrix_primitives::BlurColumnPair(table, xs, h, static_cast<int>(r), out, below, count);
        } else {
          umbrix_primitives::BlurColumn(table, xs, h, static_cast<int>(r), out, count);
        }
      }
    }
  }
}

}  // namespace

IppStatus ippiFilterGaussGetBufferSize_32f_C1R(IppiSize roiSize, int kernelSize, int* pBufferSize) {
  if (pBufferSize == nullptr) {
    return ippStsNullPtrErr;
  }
  if (roiSize.width <= 0 || roiSize.height <= 0) {
    return ippStsSizeErr;
  }
  if (kernelSize < 3 || kernelSize % 2 == 0) {
    return ippStsKernelSizeErr;
  }
  Layout layout;
  if (!Plan(roiSize, kernelSize, &layout)) {
    return ippStsSizeErr;
  }
  *pBufferSize = static_cast<int>(layout.bytes);
  return ippStsNoErr;
}

IppStatus ippiFilterGaussBorder_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                        IppiSize roiSize, int kernelSize, Ipp32f sigma, IppiBorderType borderType,
                                        Ipp32f /*borderValue*/, Ipp8u* pBuffer) {
  const IppStatus status = CheckPlanes({pSrc, pDst, pBuffer}, roiSize, {srcStep, dstStep});
  if (status != ippStsNoErr) {
    return status;
  }
  if (kernelSize < 3 || kernelSize % 2 == 0) {
    return ippStsKernelSizeErr;
  }
  if (!(sigma > 0.0f)) {
    return ippStsBadArgErr;
  }
  if (borderType != ippBorderRepl) {
    return ippStsBorderErr;
  }
  Layout l;
  if (!Plan(roiSize, kernelSize, &l)) {
    return ippStsSizeErr;
  }

  const auto misalign = static_cast<int64_t>(reinterpret_cast<std::uintptr_t>(pBuffer) % kAlign);
  Ipp8u* base = pBuffer + (kAlign - misalign) % kAlign;
  auto* h = reinterpret_cast<float*>(base);
  Weights(l.radius, sigma, h);

  const Blur blur{pSrc, srcStep, pDst, dstStep, roiSize.width, roiSize.height, kernelSize, h, l};
  const int64_t strips = (blur.width + l.strip - 1) / l.strip;
  const int64_t batches = (blur.height + kBatch - 1) / kBatch;
  const int64_t bands = RowBands(blur, strips, umbrix_primitives::ThreadCount());
  const int64_t tasks = strips * bands;
  // Task t is strip t % strips of row band t / strips. Bands start on the
  // batch grid of the whole plane, so every batch is the one a single pass
  // would write.
  auto run = [&](int64_t begin, int64_t end, void* workArea) {
    Ipp8u* area = workArea != nullptr ? static_cast<Ipp8u*>(workArea) : base;
    for (int64_t t = begin; t < end; ++t) {
      const int64_t band = t / strips;
      const int64_t y0 = band * batches / bands * kBatch;
      const int64_t y1 = std::min((band + 1) * batches / bands * kBatch, blur.height);
      BlurTask(blur, area, t % strips * l.strip, y0, y1);
    }
  };
  const int64_t pixels = blur.width * blur.height;
  umbrix_primitives::ParallelFor(
      umbrix_primitives::Split{tasks, 1, std::max<int64_t>(1, std::min(tasks, pixels / kMinTaskPixels)),
                               static_cast<size_t>(l.bytes)},
      run);
  return ippStsNoErr;
}
