// Gaussian blur: against a double-precision reference with clamped indices,
// staying inside its region, its refusals, every code path in agreement, and
// the same bits at any thread count.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/primitives/imaging_primitives.h"
#include "platform/primitives/parallel.h"
#include "tests/primitives/code_paths.h"
#include "tests/primitives/filter_test_planes.h"

namespace {

using filter_testing::FramedPlane;
using filter_testing::kNaN;
using filter_testing::Pattern;

// Weights as the blur must form them: in double, normalised, rounded to float.
std::vector<double> Kernel(int k, float sigma) {
  std::vector<double> g(k);
  double sum = 0;
  for (int i = 0; i < k; ++i) {
    const double d = i - (k - 1) / 2;
    g[i] = std::exp(-d * d / (2.0 * double{sigma} * sigma));
    sum += g[i];
  }
  for (double& w : g) {
    w = static_cast<float>(w / sum);
  }
  return g;
}

// Rows, then columns, with every index clamped into the plane.
std::vector<double> ReferenceBlur(const FramedPlane& src, int k, float sigma) {
  const int w = src.size().width;
  const int h = src.size().height;
  const int r = (k - 1) / 2;
  const std::vector<double> g = Kernel(k, sigma);
  std::vector<double> rows(static_cast<size_t>(w) * h), out(rows.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double s = 0;
      for (int t = 0; t < k; ++t) {
        s += g[t] * src.at(std::clamp(x - r + t, 0, w - 1), y);
      }
      rows[static_cast<size_t>(y) * w + x] = s;
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double s = 0;
      for (int t = 0; t < k; ++t) {
        s += g[t] * rows[static_cast<size_t>(std::clamp(y - r + t, 0, h - 1)) * w + x];
      }
      out[static_cast<size_t>(y) * w + x] = s;
    }
  }
  return out;
}

// A buffer of exactly the queried size, deliberately off 64-byte alignment,
// so an overrun or an alignment assumption shows under the sanitizers.
class WorkBuffer {
 public:
  WorkBuffer(IppiSize roi, int k) {
    int bytes = 0;
    EXPECT_EQ(ippiFilterGaussGetBufferSize_32f_C1R(roi, k, &bytes), ippStsNoErr);
    EXPECT_GT(bytes, 0);
    storage_.resize(static_cast<size_t>(bytes) + 4);
    data_ = storage_.data() + 4;
  }
  Ipp8u* get() { return data_; }

 private:
  std::vector<Ipp8u> storage_;
  Ipp8u* data_;
};

IppStatus Blur(const FramedPlane& src, FramedPlane& dst, int k, float sigma) {
  WorkBuffer buffer(dst.size(), k);
  return ippiFilterGaussBorder_32f_C1R(src.region(), src.step(), dst.region(), dst.step(), dst.size(), k, sigma,
                                       ippBorderRepl, 0.0f, buffer.get());
}

struct BlurCase {
  int width, height, k;
  float sigma;
};

// The source is framed in NaN and the destination in a sentinel with another
// row step: a read outside the region would put NaN into the result, a write
// outside it would change the sentinel.
TEST(GaussBlurTest, MatchesClampedReferenceAndStaysInsideItsRegion) {
  const BlurCase cases[] = {
      {1, 1, 121, 20.0f}, {2, 5, 121, 20.0f}, {7, 3, 3, 0.5f},   {17, 9, 7, 1.0f},    {17, 9, 13, 2.0f},
      {33, 20, 13, 2.0f}, {5, 70, 31, 5.0f},  {67, 4, 121, 20.0f},
      // Wide enough for several strips, with long runs clear of both ends,
      // and a row whose end falls just inside the reach of a strip's last
      // full block.
      {2900, 3, 121, 20.0f}, {8300, 2, 13, 2.0f}, {2846, 2, 121, 20.0f},
  };
  for (const BlurCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " K=" << c.k);
    FramedPlane src(c.width, c.height, 3, kNaN);
    src.Fill(Pattern);
    FramedPlane dst(c.width, c.height, 5, -7.0f);
    ASSERT_EQ(Blur(src, dst, c.k, c.sigma), ippStsNoErr);
    const std::vector<double> want = ReferenceBlur(src, c.k, c.sigma);
    double worst = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const double error = std::abs(dst.at(x, y) - want[static_cast<size_t>(y) * c.width + x]);
        worst = std::isnan(error) ? INFINITY : std::max(worst, error);
      }
    }
    EXPECT_LE(worst, 1e-6);
    EXPECT_TRUE(dst.FrameIntact());
  }
}

TEST(GaussBlurTest, ConstantPlaneStaysConstant) {
  for (int k : {3, 13, 121}) {
    FramedPlane src(70, 30, 1, kNaN), dst(70, 30, 1, kNaN);
    src.Fill([](int, int) { return 1000.0f; });
    ASSERT_EQ(Blur(src, dst, k, k / 6.0f), ippStsNoErr);
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 70; ++x) {
        ASSERT_NEAR(dst.at(x, y), 1000.0f, 1000.0f * 4e-7f) << "K=" << k << " at " << x << "," << y;
      }
    }
  }
}

// Callers never blur in place; it must still stay within the plane.
TEST(GaussBlurTest, InPlaceStaysInsideTheRegion) {
  FramedPlane plane(3000, 3, 4, -7.0f);
  plane.Fill(Pattern);
  ASSERT_EQ(Blur(plane, plane, 121, 20.0f), ippStsNoErr);
  EXPECT_TRUE(plane.FrameIntact());
}

TEST(GaussBlurTest, BufferSizeQueryRefusesAndWritesNothing) {
  struct Case {
    IppiSize roi;
    int k;
  };
  const Case refused[] = {
      {{8, 8}, 1},  {{8, 8}, 2},      {{8, 8}, 4},      {{8, 8}, 0}, {{8, 8}, -3},
      {{0, 8}, 3},  {{8, 0}, 3},      {{-8, 8}, 3},     {{8, 8}, INT_MAX},  // too big to describe in an int
  };
  for (const Case& c : refused) {
    int bytes = -7;
    EXPECT_LT(ippiFilterGaussGetBufferSize_32f_C1R(c.roi, c.k, &bytes), 0) << c.roi.width << "x" << c.roi.height
                                                                           << " K=" << c.k;
    EXPECT_EQ(bytes, -7);
  }
  EXPECT_LT(ippiFilterGaussGetBufferSize_32f_C1R({8, 8}, 3, nullptr), 0);
  // The largest frame size still gets a buffer.
  int bytes = 0;
  EXPECT_EQ(ippiFilterGaussGetBufferSize_32f_C1R({INT_MAX, INT_MAX}, 121, &bytes), ippStsNoErr);
  EXPECT_GT(bytes, 0);
}

TEST(GaussBlurTest, RefusedArgumentsLeaveTheDestinationUntouched) {
  FramedPlane src(9, 6, 0, 0.5f);
  std::vector<Ipp8u> buffer(1 << 16);
  struct Case {
    const char* what;
    bool nullSrc, nullDst, nullBuffer;
    IppiSize roi;
    int srcStep, k;
    float sigma;
    IppiBorderType border;
  };
  const int step = src.step();
  const Case cases[] = {
      {"null source", true, false, false, {9, 6}, step, 3, 1.0f, ippBorderRepl},
      {"null destination", false, true, false, {9, 6}, step, 3, 1.0f, ippBorderRepl},
      {"null buffer", false, false, true, {9, 6}, step, 3, 1.0f, ippBorderRepl},
      {"zero width", false, false, false, {0, 6}, step, 3, 1.0f, ippBorderRepl},
      {"negative height", false, false, false, {9, -1}, step, 3, 1.0f, ippBorderRepl},
      {"zero step", false, false, false, {9, 6}, 0, 3, 1.0f, ippBorderRepl},
      {"step below a row", false, false, false, {9, 6}, 32, 3, 1.0f, ippBorderRepl},
      {"even kernel", false, false, false, {9, 6}, step, 4, 1.0f, ippBorderRepl},
      {"kernel of 1", false, false, false, {9, 6}, step, 1, 1.0f, ippBorderRepl},
      {"zero sigma", false, false, false, {9, 6}, step, 3, 0.0f, ippBorderRepl},
      {"negative sigma", false, false, false, {9, 6}, step, 3, -1.0f, ippBorderRepl},
      {"NaN sigma", false, false, false, {9, 6}, step, 3, kNaN, ippBorderRepl},
      {"constant border", false, false, false, {9, 6}, step, 3, 1.0f, ippBorderConst},
  };
  for (const Case& c : cases) {
    FramedPlane dst(9, 6, 0, -7.0f);
    const IppStatus status = ippiFilterGaussBorder_32f_C1R(
        c.nullSrc ? nullptr : src.region(), c.srcStep, c.nullDst ? nullptr : dst.region(), dst.step(), c.roi, c.k,
        c.sigma, c.border, 0.0f, c.nullBuffer ? nullptr : buffer.data());
    EXPECT_LT(status, 0) << c.what;
    int written = 0;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 9; ++x) written += dst.at(x, y) != -7.0f;
    EXPECT_EQ(written, 0) << c.what;
  }
}

// Every code path against the portable one. Fused multiply-adds and the
// order of the sums differ between paths, so the bound is a few roundings.
TEST(GaussBlurTest, EveryCodePathAgreesWithThePortableOne) {
  const BlurCase cases[] = {{37, 11, 13, 2.0f}, {2900, 3, 121, 20.0f}, {3, 2, 7, 1.0f}};
  for (const BlurCase& c : cases) {
    FramedPlane src(c.width, c.height, 0, 0.0f);
    src.Fill(Pattern);
    FramedPlane portable(c.width, c.height, 0, 0.0f);
    {
      primitives_testing::ForcedCodePath forced(primitives_testing::PortableCodePath());
      ASSERT_EQ(Blur(src, portable, c.k, c.sigma), ippStsNoErr);
    }
    primitives_testing::ForEachCodePath([&](const char* name) {
      FramedPlane dst(c.width, c.height, 0, 0.0f);
      ASSERT_EQ(Blur(src, dst, c.k, c.sigma), ippStsNoErr);
      float worst = 0;
      for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
          worst = std::max(worst, std::abs(dst.at(x, y) - portable.at(x, y)));
        }
      }
      EXPECT_LE(worst, 5e-7f) << name << " " << c.width << "x" << c.height << " K=" << c.k;
    });
  }
}

struct ThreadCountGuard {
  explicit ThreadCountGuard(int n) { umbrix_primitives::SetThreadCount(n); }
  ~ThreadCountGuard() { umbrix_primitives::SetThreadCount(0); }
};

double WorstError(const FramedPlane& got, const std::vector<double>& want) {
  const int w = got.size().width;
  double worst = 0;
  for (int y = 0; y < got.size().height; ++y) {
    for (int x = 0; x < w; ++x) {
      const double error = std::abs(got.at(x, y) - want[static_cast<size_t>(y) * w + x]);
      worst = std::isnan(error) ? INFINITY : std::max(worst, error);
    }
  }
  return worst;
}

// First pixel whose bits differ, or -1.
long FirstDifference(const FramedPlane& a, const FramedPlane& b) {
  const int w = a.size().width;
  for (int y = 0; y < a.size().height; ++y) {
    for (int x = 0; x < w; ++x) {
      if (std::memcmp(&a.at(x, y), &b.at(x, y), sizeof(float)) != 0) {
        return static_cast<long>(y) * w + x;
      }
    }
  }
  return -1;
}

// Cut into strips and bands of rows, the work must give the bits of one
// pass: every band fills its ring from the rows above its start. Shapes with
// one row or column, strips with a ragged end, and planes tall and wide
// enough to be cut at each kernel size.
TEST(GaussBlurTest, SameBitsAtAnyThreadCount) {
  const IppiSize shapes[] = {{1, 1}, {3, 1}, {1, 1000}, {7, 3}, {257, 263}, {4097, 9}, {300, 2000}, {1000, 1000}};
  const struct {
    int k;
    float sigma;
  } kernels[] = {{3, 0.7f}, {13, 2.0f}, {121, 20.0f}};
  for (const IppiSize& shape : shapes) {
    FramedPlane src(shape.width, shape.height, 2, kNaN);
    src.Fill(Pattern);
    for (const auto& kernel : kernels) {
      SCOPED_TRACE(testing::Message() << shape.width << "x" << shape.height << " K=" << kernel.k);
      FramedPlane alone(shape.width, shape.height, 3, -7.0f);
      {
        ThreadCountGuard one(1);
        ASSERT_EQ(Blur(src, alone, kernel.k, kernel.sigma), ippStsNoErr);
      }
      EXPECT_LE(WorstError(alone, ReferenceBlur(src, kernel.k, kernel.sigma)), 1e-6);
      for (int threads : {2, 3, 8}) {
        ThreadCountGuard guard(threads);
        FramedPlane dst(shape.width, shape.height, 3, -7.0f);
        ASSERT_EQ(Blur(src, dst, kernel.k, kernel.sigma), ippStsNoErr);
        EXPECT_EQ(FirstDifference(dst, alone), -1) << threads << " threads";
        EXPECT_TRUE(dst.FrameIntact()) << threads << " threads";
      }
    }
  }
}

// Two callers at once: one may hold the workers while the other runs on its
// own thread; each must get what it gets alone.
TEST(GaussBlurTest, TwoCallersAtOnceGetWhatEachGetsAlone) {
  const struct {
    int width, height, k;
    float sigma;
  } cases[] = {{1000, 1000, 121, 20.0f}, {1300, 500, 13, 2.0f}};
  std::vector<FramedPlane> sources, alone;
  for (const auto& c : cases) {
    sources.emplace_back(c.width, c.height, 0, 0.0f);
    sources.back().Fill([&](int x, int y) { return Pattern(x + c.k, y); });
    alone.emplace_back(c.width, c.height, 0, 0.0f);
    ThreadCountGuard one(1);
    ASSERT_EQ(Blur(sources.back(), alone.back(), c.k, c.sigma), ippStsNoErr);
  }
  ThreadCountGuard guard(8);
  for (int round = 0; round < 4; ++round) {
    std::vector<FramedPlane> results;
    for (const auto& c : cases) {
      results.emplace_back(c.width, c.height, 0, 0.0f);
    }
    IppStatus status[2] = {ippStsNoErr, ippStsNoErr};
    std::vector<std::thread> callers;
    for (size_t i = 0; i < 2; ++i) {
      callers.emplace_back([&, i] {
        status[i] = Blur(sources[i], results[i], cases[i].k, cases[i].sigma);
      });
    }
    for (std::thread& t : callers) {
      t.join();
    }
    for (size_t i = 0; i < 2; ++i) {
      ASSERT_EQ(status[i], ippStsNoErr);
      EXPECT_EQ(FirstDifference(results[i], alone[i]), -1) << "caller " << i << " round " << round;
    }
  }
}

}  // namespace
