// Replicate-border copy and the general row and column filters.
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/primitives/imaging_primitives.h"
#include "tests/primitives/code_paths.h"
#include "tests/primitives/filter_test_planes.h"

namespace {

using filter_testing::FramedPlane;
using filter_testing::kNaN;
using filter_testing::Pattern;

// 10 * y + x gives each pixel a distinct value while x stays below 10, as it does for every source
// here; for example, (2, 1) gives 12.
float Distinct(int x, int y) { return static_cast<float>(10 * y + x); }

TEST(BorderCopyTest, PlacesTheSourceAndRepeatsItsNearestPixel) {
  struct Case {
    int dstW, dstH, top, left;
  };
  // A 3x2 source in the corner, inside, at the far corner, and filling D.
  const Case cases[] = {{7, 5, 0, 0}, {7, 5, 1, 2}, {7, 5, 3, 4}, {3, 2, 0, 0}, {1 + 3 + 60, 9, 4, 1}};
  // The source's frame is NaN, so any read outside the 3x2 region puts NaN into the destination,
  // and ASSERT_EQ then fails because NaN equals nothing.
  FramedPlane src(3, 2, 2, kNaN);
  src.Fill(Distinct);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "top " << c.top << " left " << c.left << " in " << c.dstW << "x" << c.dstH);
    FramedPlane dst(c.dstW, c.dstH, 3, -7.0f);
    ASSERT_EQ(ippiCopyReplicateBorder_32f_C1R(src.region(), src.step(), src.size(), dst.region(), dst.step(),
                                              dst.size(), c.top, c.left),
              ippStsNoErr);
    for (int y = 0; y < c.dstH; ++y) {
      for (int x = 0; x < c.dstW; ++x) {
        // The expected pixel is the source pixel at the clamped offset. For case {7, 5, 1, 2},
        // pixel (0, 0) maps to source (0, 0), giving 0. Pixel (6, 4) maps to (clamp(4, 0, 2),
        // clamp(3, 0, 1)) = (2, 1), giving 12.
        ASSERT_EQ(dst.at(x, y), Distinct(std::clamp(x - c.left, 0, 2), std::clamp(y - c.top, 0, 1)))
            << "at " << x << "," << y;
      }
    }
    // The margin of 3 filled with -7 catches any write outside the destination region.
    EXPECT_TRUE(dst.FrameIntact());
  }
}

TEST(BorderCopyTest, RefusesWhatDoesNotFitAndWritesNothing) {
  FramedPlane src(3, 2, 0, 1.0f);
  struct Case {
    const char* what;
    IppiSize srcSize, dstSize;
    int top, left;
    bool nullSrc, nullDst;
  };
  // Each refused case breaks one rule. "too low" needs 4 + 2 = 6 rows, but there are 5. "too far
  // right" needs 5 + 3 = 8 columns, but there are 7. For INT_MAX, border plus source size
  // overflows int.
  const Case cases[] = {
      {"negative top", {3, 2}, {7, 5}, -1, 0, false, false},
      {"negative left", {3, 2}, {7, 5}, 0, -1, false, false},
      {"too low", {3, 2}, {7, 5}, 4, 0, false, false},
      {"too far right", {3, 2}, {7, 5}, 0, 5, false, false},
      {"border past the int range", {3, 2}, {7, 5}, INT_MAX, INT_MAX, false, false},
      {"source larger than D", {3, 2}, {2, 5}, 0, 0, false, false},
      {"empty source", {0, 2}, {7, 5}, 0, 0, false, false},
      {"empty destination", {3, 2}, {7, 0}, 0, 0, false, false},
      {"null source", {3, 2}, {7, 5}, 0, 0, true, false},
      {"null destination", {3, 2}, {7, 5}, 0, 0, false, true},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh destination, so writes from one case cannot hide those of another.
    // The margin is 0, so all 35 pixels lie in the region checked below.
    FramedPlane dst(7, 5, 0, -7.0f);
    EXPECT_LT(ippiCopyReplicateBorder_32f_C1R(c.nullSrc ? nullptr : src.region(), src.step(), c.srcSize,
                                              c.nullDst ? nullptr : dst.region(), dst.step(), c.dstSize, c.top,
                                              c.left),
              0)
        << c.what;
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 7; ++x) {
        ASSERT_EQ(dst.at(x, y), -7.0f) << c.what;
      }
    }
  }
}

// The row pass of a bordered copy with (1, 0, 0) at anchor 1 takes each
// pixel's right-hand neighbour, the column pass the pixel below; the last
// column and row repeat their edge.
TEST(RowColumnFilterTest, AnchorOneWithFirstTapMovesContentLeftAndUp) {
  const float kernel[3] = {1.0f, 0.0f, 0.0f};
  FramedPlane src(6, 4, 0, 0.0f);
  src.Fill(Distinct);
  // The bordered plane is the 6x4 source with one replicated pixel on each side, so bordered (1,
  // 1) is source (0, 0).
  FramedPlane bordered(8, 6, 0, kNaN);
  ASSERT_EQ(ippiCopyReplicateBorder_32f_C1R(src.region(), src.step(), src.size(), bordered.region(),
                                            bordered.step(), bordered.size(), 1, 1),
            ippStsNoErr);
  FramedPlane rows(6, 4, 2, -7.0f), columns(6, 4, 2, -7.0f);
  ASSERT_EQ(ippiFilterRow_32f_C1R(&bordered.at(1, 1), bordered.step(), rows.region(), rows.step(), rows.size(),
                                  kernel, 3, 1),
            ippStsNoErr);
  ASSERT_EQ(ippiFilterColumn_32f_C1R(&bordered.at(1, 1), bordered.step(), columns.region(), columns.step(),
                                     columns.size(), kernel, 3, 1),
            ippStsNoErr);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      // Tap 0 reads x + 1 here. At x = 5 it reads bordered column 7, which repeats source column
      // 5, hence min(x + 1, 5).
      EXPECT_EQ(rows.at(x, y), Distinct(std::min(x + 1, 5), y)) << x << "," << y;
      EXPECT_EQ(columns.at(x, y), Distinct(x, std::min(y + 1, 3))) << x << "," << y;
    }
  }
  EXPECT_TRUE(rows.FrameIntact());
  EXPECT_TRUE(columns.FrameIntact());
}

struct KernelCase {
  int n, anchor;
};
// The anchor may lie outside the kernel. For {4, 5}, every tap reads ahead of the pixel, from x +
// 2 to x + 5.
const KernelCase kKernels[] = {{1, 0}, {3, 1}, {5, 3}, {4, 0}, {4, 5}, {7, 3}};

std::vector<float> Taps(int n) {
  std::vector<float> c(n);
  for (int k = 0; k < n; ++k) {
    // For n = 3 the taps are -0.15, -0.05 and 0.05.
    c[k] = 0.1f * static_cast<float>(k + 1) - 0.25f;
  }
  return c;
}

// Filters a W x H region whose source extends exactly as far as the taps
// reach; beyond that the frame is NaN.
void RunFilter(bool alongRows, int width, int height, KernelCase kc) {
  // Tap k reads x + anchor - k, which spans anchor - n + 1 to anchor around the pixel. One more
  // frame pixel is added so a read just past that span lands on NaN. For {4, 5}: max(-2, 5) + 1 =
  // 6.
  const int reach = std::max(kc.n - 1 - kc.anchor, kc.anchor) + 1;
  FramedPlane src(width, height, reach, kNaN);
  const std::vector<float> c = Taps(kc.n);
  for (int y = -reach; y < height + reach; ++y) {
    for (int x = -reach; x < width + reach; ++x) {
      const int along = alongRows ? x : y;
      const int extent = alongRows ? width : height;
      const int across = alongRows ? y : x;
      const int acrossExtent = alongRows ? height : width;
      // Only pixels that some tap can reach get finite values. For {3, 1} at width 37, these run
      // from -1 to 37 along the filter axis and cover only the rows or columns inside the region
      // across it. Every other pixel stays NaN, so an over-read shows as a NaN mismatch.
      if (along >= kc.anchor - kc.n + 1 && along <= extent - 1 + kc.anchor && across >= 0 && across < acrossExtent) {
        src.at(x, y) = Pattern(x + 5, y + 5);
      }
    }
  }
  FramedPlane dst(width, height, 2, -7.0f);
  const IppStatus status =
      alongRows ? ippiFilterRow_32f_C1R(src.region(), src.step(), dst.region(), dst.step(), dst.size(), c.data(),
                                        kc.n, kc.anchor)
                : ippiFilterColumn_32f_C1R(src.region(), src.step(), dst.region(), dst.step(), dst.size(), c.data(),
                                           kc.n, kc.anchor);
  EXPECT_EQ(status, ippStsNoErr);
  EXPECT_TRUE(dst.FrameIntact());
  // In float, tap by tap, each product rounded: every path gives these bits.
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      float want = 0;
      for (int k = 0; k < kc.n; ++k) {
        // This uses the same tap-to-pixel mapping the test assumes of both filters: the row filter
        // walks x and the column filter walks y.
        const float s = alongRows ? src.at(x + kc.anchor - k, y) : src.at(x, y + kc.anchor - k);
        const float term = c[k] * s;
        want = k == 0 ? term : want + term;
      }
      EXPECT_EQ(dst.at(x, y), want) << (alongRows ? "row" : "column") << " n=" << kc.n << " anchor=" << kc.anchor
                                    << " at " << x << "," << y;
    }
  }
}

TEST(RowColumnFilterTest, SumsTheTapsAroundTheAnchorAndReadsNoFurther) {
  for (const KernelCase& kc : kKernels) {
    // Row runs are 37 pixels wide. Column runs use 9 rows, so each kernel's vertical reach fits
    // around them.
    RunFilter(true, 37, 3, kc);
    RunFilter(false, 37, 9, kc);
  }
}

TEST(RowColumnFilterTest, EveryCodePathGivesTheSameBits) {
  // ForEachCodePath forces each target in turn, so the same exact-bits reference in RunFilter must
  // hold on every path.
  primitives_testing::ForEachCodePath([&](const char* name) {
    SCOPED_TRACE(name);
    RunFilter(true, 53, 2, {5, 2});
    RunFilter(false, 53, 6, {5, 2});
  });
}

TEST(RowColumnFilterTest, RefusedArgumentsLeaveTheDestinationUntouched) {
  FramedPlane src(8, 8, 2, 1.0f);
  const float kernel[3] = {0.25f, 0.5f, 0.25f};
  struct Case {
    const char* what;
    bool nullSrc, nullDst, nullKernel;
    IppiSize roi;
    int srcStep, n;
  };
  // Each case breaks exactly one argument, and each is tried on both the row and column filter.
  const Case cases[] = {
      {"null source", true, false, false, {4, 4}, src.step(), 3},
      {"null destination", false, true, false, {4, 4}, src.step(), 3},
      {"null kernel", false, false, true, {4, 4}, src.step(), 3},
      {"zero width", false, false, false, {0, 4}, src.step(), 3},
      {"zero height", false, false, false, {4, 0}, src.step(), 3},
      {"negative step", false, false, false, {4, 4}, -src.step(), 3},
      {"empty kernel", false, false, false, {4, 4}, src.step(), 0},
  };
  for (const Case& c : cases) {
    for (bool alongRows : {true, false}) {
      FramedPlane dst(4, 4, 0, -7.0f);
      // Starting at (1, 1) in an 8x8 plane with margin 2 keeps a 3-tap kernel at anchor 1 within
      // the allocation, so only the broken argument can cause a refusal.
      const Ipp32f* s = c.nullSrc ? nullptr : &src.at(1, 1);
      Ipp32f* d = c.nullDst ? nullptr : dst.region();
      const Ipp32f* k = c.nullKernel ? nullptr : kernel;
      const IppStatus status = alongRows ? ippiFilterRow_32f_C1R(s, c.srcStep, d, dst.step(), c.roi, k, c.n, 1)
                                         : ippiFilterColumn_32f_C1R(s, c.srcStep, d, dst.step(), c.roi, k, c.n, 1);
      EXPECT_LT(status, 0) << c.what;
      // A refused call must not have touched the destination. The first and last pixels still hold
      // -7.
      EXPECT_EQ(dst.at(0, 0), -7.0f) << c.what;
      EXPECT_EQ(dst.at(3, 3), -7.0f) << c.what;
    }
  }
}

}  // namespace
