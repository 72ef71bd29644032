// Threshold on its edges (NaN pixels, NaN bounds, equal bounds) and the
// colour twist's rounding order and in-place use.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "platform/primitives/imaging_primitives.h"
#include "tests/primitives/test_plane.h"

namespace primitives_testing {
namespace {

// Infinity serves both as a pixel value and as a threshold bound in the cases below.
constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// One threshold case: x fills the whole plane, and expected is the value every pixel must hold
// after the call. tLT and vLT are the low bound and its replacement, and tGT and vGT are the high
// bound and its replacement.
struct ThresholdCase {
  const char* what;
  float tLT, vLT, tGT, vGT;
  float x, expected;
};

TEST(Threshold, PicksTheLowValueTheHighValueOrThePixel) {
  // Each row shares its bounds with its neighbours where it can. For example, "below" has -0.5 <
  // tLT 0, so the pixel takes vLT -1. "Negative zero" is not below 0, so its sign bit must
  // survive. A NaN pixel fails every comparison but still takes vLT.
  const ThresholdCase cases[] = {
      {"below", 0.0f, -1.0f, 1.0f, 2.0f, -0.5f, -1.0f},
      {"above", 0.0f, -1.0f, 1.0f, 2.0f, 1.5f, 2.0f},
      {"inside", 0.0f, -1.0f, 1.0f, 2.0f, 0.25f, 0.25f},
      {"on the low bound", 0.0f, -1.0f, 1.0f, 2.0f, 0.0f, 0.0f},
      {"negative zero on a zero bound", 0.0f, -1.0f, 1.0f, 2.0f, -0.0f, -0.0f},
      {"on the high bound", 0.0f, -1.0f, 1.0f, 2.0f, 1.0f, 1.0f},
      {"minus infinity", 0.0f, -1.0f, 1.0f, 2.0f, -kInf, -1.0f},
      {"plus infinity", 0.0f, -1.0f, 1.0f, 2.0f, kInf, 2.0f},
      {"NaN pixel", 0.0f, -1.0f, 1.0f, 2.0f, kNaN, -1.0f},
      {"negative NaN pixel", 0.0f, -1.0f, 1.0f, 2.0f, -kNaN, -1.0f},
      // The render's mask: equal bounds t with values 0 and 1.
      {"mask below", 0.5f, 0.0f, 0.5f, 1.0f, 0.49f, 0.0f},
      {"mask above", 0.5f, 0.0f, 0.5f, 1.0f, 0.51f, 1.0f},
      {"mask equal", 0.5f, 0.0f, 0.5f, 1.0f, 0.5f, 0.5f},
      {"mask NaN", 0.5f, 0.0f, 0.5f, 1.0f, kNaN, 0.0f},
      // A NaN bound compares false: it neither refuses nor replaces.
      {"NaN high bound, large pixel", 0.0f, -1.0f, kNaN, 2.0f, 1e30f, 1e30f},
      {"NaN high bound, low pixel", 0.0f, -1.0f, kNaN, 2.0f, -3.0f, -1.0f},
      {"NaN low bound, low pixel", kNaN, -1.0f, 1.0f, 2.0f, -3.0f, -3.0f},
      {"NaN low bound, NaN pixel", kNaN, -1.0f, 1.0f, 2.0f, kNaN, -1.0f},
      {"NaN low bound, high pixel", kNaN, -1.0f, 1.0f, 2.0f, 3.0f, 2.0f},
      {"infinite bounds", -kInf, -1.0f, kInf, 2.0f, 3e38f, 3e38f},
      {"NaN replacement value", 0.0f, kNaN, 1.0f, 2.0f, -1.0f, kNaN},
  };
  for (const ThresholdCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh planes for each case, so no result can leak from the case before.
    TestPlane src(17, 2), dst(17, 2), inPlace(17, 2);
    src.Fill([&](int, int) { return c.x; });
    inPlace.Fill([&](int, int) { return c.x; });
    // The same input goes through the out-of-place call here and the in-place call next; the two
    // must agree bit for bit.
    ASSERT_EQ(ippiThreshold_LTValGTVal_32f_C1R(src.data(), src.step(), dst.data(), dst.step(), dst.size(), c.tLT,
                                               c.vLT, c.tGT, c.vGT),
              ippStsNoErr);
    ASSERT_EQ(ippiThreshold_LTValGTVal_32f_C1IR(inPlace.data(), inPlace.step(), inPlace.size(), c.tLT, c.vLT, c.tGT,
                                                c.vGT),
              ippStsNoErr);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 17; ++x) {
        // An expected NaN is checked only for being NaN, since its exact bit pattern is not
        // pinned.
        if (std::isnan(c.expected)) {
          EXPECT_TRUE(std::isnan(dst.at(x, y)));
        } else {
          // Comparing bits separates -0.0 from 0.0, which a float comparison would treat as equal.
          EXPECT_EQ(BitsOf(dst.at(x, y)), BitsOf(c.expected)) << x << "," << y << ": " << dst.at(x, y);
        }
        // The in-place result must match the out-of-place bits even when they are NaN.
        EXPECT_EQ(BitsOf(inPlace.at(x, y)), BitsOf(dst.at(x, y)));
      }
  }
}

// Refusal here means both calls return ippStsThresholdErr and neither the source nor the
// destination changes.
TEST(Threshold, CrossedBoundsAreRefusedAndWriteNothing) {
  TestPlane src(5, 2), dst(5, 2);
  // The source holds -2, -1, 0, 1, 2. With tLT 1, the first three would become 0 if the call wrote
  // anything, so a partial write would show.
  src.Fill([](int x, int) { return static_cast<float>(x) - 2.0f; });
  dst.Fill([](int, int) { return 7.0f; });
  const auto srcBefore = src.Bits(), dstBefore = dst.Bits();
  EXPECT_EQ(ippiThreshold_LTValGTVal_32f_C1R(src.data(), src.step(), dst.data(), dst.step(), dst.size(), 1.0f, 0.0f,
                                             0.5f, 1.0f),
            ippStsThresholdErr);
  // Bounds of +inf low and -inf high are crossed too. This call is in place on src, so src must
  // also be unchanged.
  EXPECT_EQ(ippiThreshold_LTValGTVal_32f_C1IR(src.data(), src.step(), src.size(), kInf, 0.0f, -kInf, 1.0f),
            ippStsThresholdErr);
  EXPECT_EQ(src.Bits(), srcBefore);
  EXPECT_EQ(dst.Bits(), dstBefore);
}

// Three planes of one size.
struct Planes3 {
  Planes3(int width, int height) : p{{width, height}, {width, height}, {width, height}} {}
  // Refreshes the pointer array on each call. Both sources() and destinations() point at the same
  // three planes, which the in-place test relies on.
  const Ipp32f* const* sources() {
    src[0] = p[0].data(), src[1] = p[1].data(), src[2] = p[2].data();
    return src;
  }
  Ipp32f* const* destinations() {
    dst[0] = p[0].data(), dst[1] = p[1].data(), dst[2] = p[2].data();
    return dst;
  }
  TestPlane p[3];
  // Storage for the arrays returned above; it stays valid only while this Planes3 lives.
  const Ipp32f* src[3];
  Ipp32f* dst[3];
};

// Rounds each product and each partial sum to float in the fixed order ((t0·s0 + t1·s1) + t2·s2) +
// t3, the order the primitive must match bit for bit.
float TwistReference(const float t[4], float s0, float s1, float s2) {
  const float a = t[0] * s0;
  const float b = t[1] * s1;
  const float ab = a + b;
  const float c = t[2] * s2;
  const float abc = ab + c;
  return abc + t[3];
}

TEST(ColorTwist, RoundsEveryProductAndSumInOrderWithoutFusing) {
  // Random operands: a fused multiply-add or another summation order changes
  // the last bit of a good share of these.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> any(-3.0f, 3.0f);
  // Each row holds three coefficients and an offset, and produces one output channel.
  const float twist[3][4] = {{0.299f, 0.587f, 0.114f, 0.0f},
                             {-0.14713f, -0.28886f, 0.436f, 0.5f},
                             {0.615f, -0.51499f, -0.10001f, -0.25f}};
  for (int width : {1, 3, 15, 16, 17, 33}) {
    SCOPED_TRACE(width);
    Planes3 in(width, 2), out(width, 2);
    for (auto& plane : in.p) plane.Fill([&](int, int) { return any(rng); });
    // All three planes share one width, so plane 0's step serves for every source and destination.
    ASSERT_EQ(ippiColorTwist_32f_P3R(in.sources(), in.p[0].step(), out.destinations(), out.p[0].step(),
                                     out.p[0].size(), twist),
              ippStsNoErr);
    for (int c = 0; c < 3; ++c) {
      EXPECT_TRUE(out.p[c].GuardsIntact());
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < width; ++x)
          ASSERT_EQ(BitsOf(out.p[c].at(x, y)),
                    BitsOf(TwistReference(twist[c], in.p[0].at(x, y), in.p[1].at(x, y), in.p[2].at(x, y))))
              << "channel " << c << " at " << x << "," << y;
    }
  }
}

TEST(ColorTwist, InPlaceReadsAllThreeSourcesBeforeWriting) {
  // Each output mixes all three inputs, so writing channel 0 before reading
  // the others would show in channels 1 and 2.
  const float twist[3][4] = {{1, 2, 3, 0.5f}, {4, 5, 6, -1}, {-7, 8, 9, 2}};
  // The reference is computed from the planes before the call overwrites them.
  Planes3 planes(19, 3), reference(19, 3);
  for (int c = 0; c < 3; ++c) {
    // Sample value is x·(c+1) − y. At x = 2, y = 1 the sources are 1, 3 and 5, so channel 0 must
    // be 1·1 + 2·3 + 3·5 + 0.5 = 22.5.
    planes.p[c].Fill([&](int x, int y) { return static_cast<float>(x * (c + 1) - y); });
  }
  for (int c = 0; c < 3; ++c) {
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 19; ++x)
        reference.p[c].at(x, y) =
            TwistReference(twist[c], planes.p[0].at(x, y), planes.p[1].at(x, y), planes.p[2].at(x, y));
  }
  // The same three planes are passed as sources and destinations.
  ASSERT_EQ(ippiColorTwist_32f_P3R(planes.sources(), planes.p[0].step(), planes.destinations(), planes.p[0].step(),
                                   planes.p[0].size(), twist),
            ippStsNoErr);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(planes.p[c].Bits(), reference.p[c].Bits()) << "channel " << c;
    EXPECT_TRUE(planes.p[c].GuardsIntact());
  }
}

TEST(ColorTwist, RefusalsWriteNothing) {
  const float twist[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  Planes3 in(6, 2), out(6, 2);
  // Sample value is 100c + 10y + x, so every sample is distinct and any stray write shows.
  for (int c = 0; c < 3; ++c) out.p[c].Fill([c](int x, int y) { return static_cast<float>(100 * c + 10 * y + x); });
  std::vector<uint32_t> before[3];
  for (int c = 0; c < 3; ++c) before[c] = out.p[c].Bits();
  const int step = in.p[0].step();
  const Ipp32f* withNull[3] = {in.p[0].data(), nullptr, in.p[2].data()};
  Ipp32f* outWithNull[3] = {out.p[0].data(), out.p[1].data(), nullptr};
  const IppiSize size = in.p[0].size();

  EXPECT_EQ(ippiColorTwist_32f_P3R(nullptr, step, out.destinations(), step, size, twist), ippStsNullPtrErr);
  EXPECT_EQ(ippiColorTwist_32f_P3R(in.sources(), step, nullptr, step, size, twist), ippStsNullPtrErr);
  EXPECT_EQ(ippiColorTwist_32f_P3R(withNull, step, out.destinations(), step, size, twist), ippStsNullPtrErr);
  EXPECT_EQ(ippiColorTwist_32f_P3R(in.sources(), step, outWithNull, step, size, twist), ippStsNullPtrErr);
  EXPECT_EQ(ippiColorTwist_32f_P3R(in.sources(), step, out.destinations(), step, size, nullptr), ippStsNullPtrErr);
  // A zero width and a negative height each give ippStsSizeErr.
  EXPECT_EQ(ippiColorTwist_32f_P3R(in.sources(), step, out.destinations(), step, {0, 2}, twist), ippStsSizeErr);
  EXPECT_EQ(ippiColorTwist_32f_P3R(in.sources(), step, out.destinations(), step, {6, -1}, twist), ippStsSizeErr);
  EXPECT_EQ(ippiColorTwist_32f_P3R(in.sources(), 0, out.destinations(), step, size, twist), ippStsStepErr);
  // A 20-byte step is shorter than a row of 6 floats (24 bytes), so it gives ippStsStepErr.
  EXPECT_EQ(ippiColorTwist_32f_P3R(in.sources(), step, out.destinations(), 20, size, twist), ippStsStepErr);
  // After every refusal, no destination sample has changed and no guard float was written.
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(out.p[c].Bits(), before[c]) << "destination " << c;
    EXPECT_TRUE(out.p[c].GuardsIntact()) << "destination " << c;
  }
}

}  // namespace
}  // namespace primitives_testing
