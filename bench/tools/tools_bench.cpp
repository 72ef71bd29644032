// What umbrix-render spends around the effect at 3840x2160: drawing the
// built-in frame, and writing PNGs, both through EncodePng at each level and
// through libpng directly for the zlib level and row filter choices behind
// its default. Byte counts are reported as the "MB" counter.
//
//   cmake --build build/release --target tools_bench
//   build/release/bench/tools/tools_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/builtin_frame.h"
#include "tools/png_io.h"

namespace {

using umbrix_tool::Depth;
using umbrix_tool::Frame;

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;

// Photo-like pictures, since there are no photographs on these machines:
// smooth gradients under sensor-like noise of about two levels, and a scene
// of flat objects with hard edges, texture at several scales and stronger
// noise.
class Noise {
 public:
  // Near-Gaussian, of standard deviation about 1.
  float Next() {
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i) {
      state_ = state_ * 1664525u + 1013904223u;
      // The top 24 bits of the state, divided by 2^24, give a uniform value in [0, 1).
      sum += static_cast<float>(state_ >> 8) / 16777216.0f;
    }
    // Four uniforms sum to a mean of 2 and a variance of 4/12; their deviation of about 0.577,
    // times 1.7, is about 0.98.
    return (sum - 2.0f) * 1.7f;
  }

 private:
  // A fixed seed, so every run builds the same pictures and the MB counts repeat.
  std::uint32_t state_ = 12345u;
};

// Clamps to 0..255, then truncates: 255.9 gives 255 and -3 gives 0.
std::uint8_t Level(float v) { return static_cast<std::uint8_t>(std::min(255.0f, std::max(0.0f, v))); }

Frame Gradient() {
  Frame f = umbrix_tool::MakeFrame(kWidth, kHeight, Depth::k8, false);
  Noise noise;
  std::uint8_t* p = f.Channels8();
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x, p += 4) {
      const float u = static_cast<float>(x) / kWidth, v = static_cast<float>(y) / kHeight;
      // Channel 0 is set to 255 and later dropped by RgbRows, which takes channels 1 to 3.
      p[0] = 255;
      p[1] = Level(40 + 150 * v + 20 * std::sin(3 * u + 2 * v) + 2 * noise.Next());
      p[2] = Level(80 + 120 * v + 15 * std::cos(4 * u) + 2 * noise.Next());
      p[3] = Level(160 + 60 * v + 10 * std::sin(5 * v + u) + 2 * noise.Next());
    }
  }
  return f;
}

Frame Scene() {
  struct Box {
    int x0, y0, x1, y1;
    float colour[3];
  };
  std::vector<Box> boxes;
  // A generator of its own, so the box layout does not depend on the noise.
  std::uint32_t state = 99u;
  const auto next = [&](int n) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(n));
  };
  for (int i = 0; i < 60; ++i) {
    const int x = next(kWidth), y = next(kHeight);
    // Boxes are 50 to 749 wide and 50 to 549 high and may run past the right or bottom edge; only
    // the pixels they cover matter.
    boxes.push_back({x, y, x + 50 + next(700), y + 50 + next(500),
                     {float(next(200)), float(next(200)), float(next(200))}});
  }
  Frame f = umbrix_tool::MakeFrame(kWidth, kHeight, Depth::k8, false);
  Noise noise;
  std::uint8_t* p = f.Channels8();
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x, p += 4) {
      float base[3] = {90, 110, 70};
      for (const Box& b : boxes) {
        // Every covering box copies its colour, so the last one in the list wins.
        if (x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1) std::copy(b.colour, b.colour + 3, base);
      }
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      // Three sine terms at coarse, middle and fine scale, adding at most ±43 levels.
      const float texture = 25 * std::sin(fx * 0.05f) * std::sin(fy * 0.07f) + 12 * std::sin(fx * 0.31f + fy * 0.17f) +
                            6 * std::sin(fx * 1.3f - fy * 0.9f);
      p[0] = 255;
      for (int c = 0; c < 3; ++c) p[1 + c] = Level(base[c] + texture + 3 * noise.Next());
    }
  }
  return f;
}

const Frame& Picture(int which) {
  // Function-local statics: each picture is built once, on the first call, which the benchmarks
  // make before their timed loops.
  static const Frame builtin = umbrix_tool::MakeBuiltinFrame(kWidth, kHeight, Depth::k8);
  static const Frame gradient = Gradient();
  static const Frame scene = Scene();
  // Any value other than 0 or 1 selects the scene.
  return which == 0 ? builtin : which == 1 ? gradient : scene;
}

const char* PictureName(int which) { return which == 0 ? "builtin" : which == 1 ? "gradient" : "scene"; }

void BM_BuiltinFrame(benchmark::State& state) {
  // The arguments 8, 16 and 32 are cast straight to Depth.
  const Depth depth = static_cast<Depth>(state.range(0));
  for (auto _ : state) {
    Frame f = umbrix_tool::MakeBuiltinFrame(kWidth, kHeight, depth);
    benchmark::DoNotOptimize(f.pixels.data());
  }
}
BENCHMARK(BM_BuiltinFrame)->Arg(8)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_EncodePng(benchmark::State& state) {
  const Frame& frame = Picture(static_cast<int>(state.range(0)));
  const int level = static_cast<int>(state.range(1));
  std::size_t bytes = 0;
  // Every pass encodes the same frame, so the size from the last pass stands for all of them.
  for (auto _ : state) bytes = umbrix_tool::EncodePng(frame, level).size();
  state.SetLabel(PictureName(static_cast<int>(state.range(0))));
  // Megabytes of 10^6 bytes.
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
// Three pictures times ten levels: 30 runs.
BENCHMARK(BM_EncodePng)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}})
    ->ArgNames({"picture", "level"})
    ->Unit(benchmark::kMillisecond);

// RGB rows of an 8-bit frame, as EncodePng hands them to libpng.
std::vector<unsigned char> RgbRows(const Frame& frame) {
  // Three bytes per pixel: 24,883,200 bytes.
  std::vector<unsigned char> rgb(static_cast<std::size_t>(kWidth) * kHeight * 3);
  for (std::size_t i = 0; i < rgb.size() / 3; ++i) {
    // Pixel i occupies bytes 4i to 4i + 3; bytes 4i + 1 to 4i + 3 become its RGB.
    for (int c = 0; c < 3; ++c) rgb[3 * i + c] = frame.Channels8()[4 * i + 1 + c];
  }
  return rgb;
}

void Append(png_structp png, png_bytep bytes, std::size_t length) {
  // out is the vector registered with png_set_write_fn.
  auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
  out->insert(out->end(), bytes, bytes + length);
}

void FlushNothing(png_structp) {}

// libpng's own default when level, filters or strategy is negative.
std::size_t EncodeWith(const std::vector<unsigned char>& rgb, int level, int filters, int strategy) {
  std::vector<unsigned char> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng long-jumps here on an error, and the call then reports 0 bytes.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return 0;
  }
  png_set_write_fn(png, &out, Append, FlushNothing);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (level >= 0) png_set_compression_level(png, level);
  if (filters >= 0) png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
  if (strategy >= 0) png_set_compression_strategy(png, strategy);
  png_write_info(png, info);
  std::vector<png_bytep> rows(kHeight);
  for (int y = 0; y < kHeight; ++y) {
    // Rows are width × 3 bytes apart; the const_cast only fits libpng's row type.
    rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(rgb.data()) + static_cast<std::size_t>(y) * kWidth * 3;
  }
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // The encoded size, since out has collected every write.
  return out.size();
}

// Arguments: picture, zlib level (-1 default), filter set (-1 default),
// strategy (-1 default).
void BM_LibpngSetting(benchmark::State& state) {
  const std::vector<unsigned char> rgb = RgbRows(Picture(static_cast<int>(state.range(0))));
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = EncodeWith(rgb, static_cast<int>(state.range(1)), static_cast<int>(state.range(2)),
                       static_cast<int>(state.range(3)));
  }
  state.SetLabel(PictureName(static_cast<int>(state.range(0))));
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

// Per picture: the libpng default, four levels with each of five filter sets, and three RLE rows
// at level 1, which makes 24 rows per picture and 72 for the three pictures.
void LibpngSettings(benchmark::internal::Benchmark* b) {
  const int filterSets[] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_PAETH, PNG_ALL_FILTERS};
  for (int picture = 0; picture < 3; ++picture) {
    b->Args({picture, -1, -1, -1});
    for (const int level : {1, 2, 3, 6}) {
      for (const int filters : filterSets) b->Args({picture, level, filters, -1});
    }
    for (const int filters : {PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_PAETH}) b->Args({picture, 1, filters, Z_RLE});
  }
}
BENCHMARK(BM_LibpngSetting)
    ->Apply(LibpngSettings)
    ->ArgNames({"picture", "level", "filters", "strategy"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
