// The row conversions between interleaved ARGB worlds and three float planes,
// over a whole 3840x2160 frame, alone. Run on one core, e.g.
// `taskset -c 3 pixel_rows_bench`.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "render/PixelRows.h"

namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
// 8,294,400 pixels, as size_t so that the buffer sizes and byte counts do not overflow int.
constexpr std::size_t kPixels = static_cast<std::size_t>(kWidth) * kHeight;

// A fixed seed and a linear congruential step make the frame deterministic. Each channel takes one
// byte of the state, so samples stay within 0..255 even for 16-bit and float pixels.
template <class Pixel>
std::vector<Pixel> Frame() {
  std::vector<Pixel> pixels(kPixels);
  std::uint32_t seed = 12345u;
  for (Pixel& p : pixels) {
    seed = seed * 1664525u + 1013904223u;
    p.alpha = static_cast<decltype(p.alpha)>(seed >> 24);
    p.red = static_cast<decltype(p.red)>((seed >> 16) & 0xFF);
    p.green = static_cast<decltype(p.green)>((seed >> 8) & 0xFF);
    p.blue = static_cast<decltype(p.blue)>(seed & 0xFF);
  }
  return pixels;
}

// Each plane is contiguous, with no row padding, so row y starts at y * kWidth in the pixels and
// in all three planes.
struct Planes {
  std::vector<float> red, green, blue;
  Planes() : red(kPixels), green(kPixels), blue(kPixels) {}
};

template <class Pixel>
void BM_ReadFrame(benchmark::State& state) {
  const std::vector<Pixel> pixels = Frame<Pixel>();
  Planes planes;
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) {
      const std::size_t row = static_cast<std::size_t>(y) * kWidth;
      pixel_rows::ReadRow(pixels.data() + row, planes.red.data() + row, planes.green.data() + row,
                          planes.blue.data() + row, kWidth);
    }
    benchmark::ClobberMemory();
  }
  // Each pixel counts as one interleaved pixel read plus three 4-byte floats written.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kPixels * (sizeof(Pixel) + 12)));
}

// Samples a little outside the byte range, as a correction leaves them.
template <class Pixel>
void BM_WriteFrame(benchmark::State& state) {
  const std::vector<Pixel> input = Frame<Pixel>();
  std::vector<Pixel> output(kPixels);
  Planes planes;
  // A single ReadRow over all kPixels works as one long row because neither buffer pads its rows.
  pixel_rows::ReadRow(input.data(), planes.red.data(), planes.green.data(), planes.blue.data(),
                      static_cast<int>(kPixels));
  // Only red is pushed out of range; a sample read as 0 becomes -0.6.
  for (std::size_t i = 0; i < kPixels; ++i) planes.red[i] = planes.red[i] * 1.01f - 0.6f;
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) {
      const std::size_t row = static_cast<std::size_t>(y) * kWidth;
      // The input row goes in alongside the planes, so each written pixel also reads one input
      // pixel.
      pixel_rows::WriteRow(planes.red.data() + row, planes.green.data() + row, planes.blue.data() + row,
                           input.data() + row, output.data() + row, kWidth);
    }
    benchmark::ClobberMemory();
  }
  // This counts one input pixel read and one output pixel written, plus the 12 bytes of plane
  // samples.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kPixels * (2 * sizeof(Pixel) + 12)));
}

// Each pixel type gets its own read and write registration, six runs in all.
BENCHMARK_TEMPLATE(BM_ReadFrame, PF_Pixel8)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ReadFrame, PF_Pixel16)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ReadFrame, PF_PixelFloat)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_WriteFrame, PF_Pixel8)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_WriteFrame, PF_Pixel16)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_WriteFrame, PF_PixelFloat)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
