// Colour twist, Gaussian blur, threshold and logarithm evaluated into an
// image: which planes they read and write, how they shape or grow the
// destination, and how the blur refuses a kernel it cannot build.
#include <cmath>
#include <limits>
#include <vector>

#include "image/GaussianKernelSize.h"
#include "image_test_util.h"

namespace {

using image_test::AllocationTest;
using image_test::At;
using image_test::Fill;
using image_test::PixelsAre;
using image_test::Ramp;
using image_test::SamePixels;
using primitives_testing::FailAllocationAt;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

using Matrix = float[3][4];

float Twisted(Matrix const& t, LxImage const& s, int c, int x, int y) {
  return ((t[c][0] * At(s, 0, x, y) + t[c][1] * At(s, 1, x, y)) + t[c][2] * At(s, 2, x, y)) + t[c][3];
}

// Values that differ per plane and are not a plain ramp, so a swapped plane or
// step shows.
float Mixed(int i, int x, int y) { return static_cast<float>((x * x + 3 * y + 7 * i) % 17) * 0.25f - 1.0f; }

// ---- Colour twist ----

class ColorTwistTest : public AllocationTest {};

TEST_F(ColorTwistTest, EachMatrixRowGivesItsDestinationPlane) {
  struct Case {
    char const* name;
    Matrix twist;
  };
  Case const cases[] = {
      {"identity copies the source", {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}},
      {"rows of weights, a constant row, offsets",
       {{0.299f, 0.587f, 0.114f, 0.0f}, {0, 0, 0, 7.5f}, {-0.5f, 2.0f, 0.25f, -3.0f}}},
      {"rows permute the planes", {{0, 0, 1, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}}},
  };
  LxImage source({5, 3}, 3);
  Fill(source, Mixed);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    LxImage d;
    d = source.ColorTwist_R(&c.twist);
    ASSERT_EQ(d.numLayers, 3);
    EXPECT_EQ(d.roiSize.width, 5);
    EXPECT_EQ(d.roiSize.height, 3);
    EXPECT_TRUE(d.ownsLayers);
    EXPECT_TRUE(PixelsAre(d, [&](int i, int x, int y) { return Twisted(c.twist, source, i, x, y); }));
  }
}

TEST_F(ColorTwistTest, GrowsAOnePlaneDestinationAroundItsOwnPlaneAtItsOwnSize) {
  Matrix const twist = {{0.5f, 0.25f, 0.25f, 1.0f}, {0, 1, 0, 0}, {0, 0, 0, -2.0f}};
  LxImage source({20, 4}, 3);  // rows of 128 bytes
  Fill(source, Mixed);
  LxImage d({6, 3}, 1);  // rows of 64 bytes
  Fill(d, 99.0f);
  float* const plane0 = d.layers[0];
  int const step0 = d.steps[0];

  d = source.ColorTwist_R(&twist);

  ASSERT_EQ(d.numLayers, 3);
  EXPECT_EQ(d.layers[0], plane0);
  EXPECT_EQ(d.steps[0], step0);
  EXPECT_EQ(d.steps[1], 64);
  EXPECT_EQ(d.steps[2], 64);
  EXPECT_EQ(d.roiSize.width, 6);
  EXPECT_EQ(d.roiSize.height, 3);
  EXPECT_TRUE(PixelsAre(d, [&](int i, int x, int y) { return Twisted(twist, source, i, x, y); }));
}

TEST_F(ColorTwistTest, PlanesPastTheThirdAreNeitherReadNorWritten) {
  Matrix const twist = {{1, 1, 1, 0}, {0, 2, 0, 0}, {0, 0, 0, 4.0f}};
  LxImage source({4, 4}, 4);
  Fill(source, Mixed);
  At(source, 3, 0, 0) = kNaN;
  LxImage d({4, 4}, 4);
  Fill(d, Ramp);

  d = source.ColorTwist_R(&twist);

  ASSERT_EQ(d.numLayers, 4);
  EXPECT_TRUE(PixelsAre(d, [&](int i, int x, int y) { return i < 3 ? Twisted(twist, source, i, x, y) : Ramp(i, x, y); }));
}

TEST_F(ColorTwistTest, FailedGrowthLeavesTheDestinationAsItWas) {
  Matrix const twist = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  LxImage source({4, 2}, 3);
  Fill(source, Mixed);
  for (int failing : {1, 2}) {
    SCOPED_TRACE(failing);
    LxImage d({4, 2}, 1);
    Fill(d, Ramp);
    float** const layers = d.layers;
    float* const plane0 = d.layers[0];
    FailAllocationAt(failing);
    EXPECT_THROW(d = source.ColorTwist_R(&twist), NO_MEMORY_ERROR);
    EXPECT_EQ(d.numLayers, 1);
    EXPECT_EQ(d.layers, layers);
    EXPECT_EQ(d.layers[0], plane0);
    EXPECT_TRUE(PixelsAre(d, Ramp));
    EXPECT_EQ(Live(), 4);  // the source's three planes and d's own
  }
}

// Growing a view would replace the arrays it shares with the viewed image;
// the view is left alone instead, and the viewed image stays intact.
TEST_F(ColorTwistTest, OnePlaneViewIsNeitherGrownNorWritten) {
  Matrix const twist = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  LxImage source({4, 3}, 3);
  Fill(source, Mixed);
  LxImage whole({4, 3}, 3);
  Fill(whole, Ramp);
  float** const layers = whole.layers;
  {
    LxImage view = whole.Layer1();
    view = source.ColorTwist_R(&twist);
    EXPECT_EQ(view.numLayers, 1);
    EXPECT_EQ(view.layers, layers);
  }
  EXPECT_EQ(whole.layers, layers);
  EXPECT_TRUE(PixelsAre(whole, Ramp));
}

// ---- Gaussian blur ----

TEST(GaussianKernelSizeTest, TruncatesThreeSigmaInSinglePrecisionAndWrapsLikeThirtyTwoBits) {
  struct Case {
    float sigma;
    int size;
  };
  Case const cases[] = {
      {1.0f, 7},
      {0.5f, 3},
      {2.0f, 13},
      {20.0f, 121},
      {1.0f / 3.0f, 3},  // 3 * fl(1/3) rounds to just above 1
      // fl(n/3) lies below n/3, and 3 * fl(n/3) rounds up to n in float but
      // stays below n in double, which would give two taps fewer.
      {5.0f / 3.0f, 11},
      {7.0f / 3.0f, 15},
      {20.0f / 3.0f, 41},
      {59.0f / 3.0f, 119},
      {3.6666665f, 23},  // the float below 11/3: 3 sigma rounds up to 11
      {2.5f, 15},
      {7.3f, 43},
      {0.3f, 1},
      {0.0f, 1},
      {-1.0f, -5},  // truncation toward zero
      {-0.2f, 1},
      {kNaN, 1},
      {kInf, 1},
      {-kInf, 1},
      {1e10f, 1},
      {7.2e8f, 1},              // 3 sigma = 2.16e9, past INT32_MAX
      {7.1e8f, -34967295},      // 2 * 2130000000 + 1 wrapped to 32 bits
      {-7.1e8f, 34967297},      // 2 * -2130000000 + 1 wrapped
      {-715827882.0f, 1},       // 3 sigma rounds to exactly -2^31
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.sigma);
    EXPECT_EQ(GaussianKernelSize(c.sigma), c.size);
  }
}

class GaussianBlurTest : public AllocationTest {};

// One row with one lit pixel: the blur's column pass sees a constant column,
// so the row is the kernel itself, radius (K-1)/2, zero beyond it.
TEST_F(GaussianBlurTest, ImpulseResponseIsTheNormalisedKernelOfTheSigmasSize) {
  struct Case {
    float sigma;
    int radius;
  };
  // 7/3: 3 sigma is 7 only once rounded to float.
  Case const cases[] = {{0.5f, 1}, {1.0f, 3}, {2.0f, 6}, {7.0f / 3.0f, 7}, {20.0f, 60}};
  int const width = 125, centre = 62;
  LxImage source({width, 1}, 1);
  Fill(source, [&](int, int x, int) { return x == centre ? 1.0f : 0.0f; });
  for (Case const& c : cases) {
    SCOPED_TRACE(c.sigma);
    double sum = 0.0;
    for (int k = -c.radius; k <= c.radius; ++k) sum += std::exp(-k * k / (2.0 * c.sigma * c.sigma));
    auto weight = [&](int k) { return std::exp(-k * k / (2.0 * c.sigma * c.sigma)) / sum; };

    LxImage d;
    d = source.Blurred_R(c.sigma);
    ASSERT_EQ(d.numLayers, 1);
    EXPECT_NEAR(At(d, 0, centre, 0), weight(0), 1e-5 * weight(0));
    for (int side : {-1, 1}) {
      int const edge = centre + side * c.radius;
      EXPECT_NEAR(At(d, 0, edge, 0), weight(c.radius), 1e-4 * weight(c.radius));
      EXPECT_EQ(At(d, 0, edge + side, 0), 0.0f);
    }
  }
}

TEST_F(GaussianBlurTest, ReadsEachSourcePlaneOverTheDestinationsRectangle) {
  LxImage source({40, 6}, 3);
  Fill(source, Mixed);
  LxImage crop({9, 5}, 3);
  Fill(crop, [&](int i, int x, int y) { return At(source, i, x, y); });
  LxImage expected;
  expected = crop.Blurred_R(1.5f);

  LxImage d({9, 5}, 3);
  Fill(d, Ramp);
  d = source.Blurred_R(1.5f);

  EXPECT_TRUE(SamePixels(d, expected));
}

// The source is a one-plane view whose arrays reach two more planes: only its
// count may bound the loop.
TEST_F(GaussianBlurTest, SourceWithFewerPlanesWritesOnlyThatMany) {
  LxImage whole({6, 5}, 3);
  Fill(whole, 2.0f);
  LxImage const source = whole.Layer1();
  LxImage d({6, 5}, 3);
  Fill(d, Ramp);

  d = source.Blurred_R(1.0f);

  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_NEAR(At(d, 0, x, y), 2.0f, 1e-6f);
  EXPECT_TRUE(PixelsAre(d, [&](int i, int x, int y) { return i == 0 ? At(d, 0, x, y) : Ramp(i, x, y); }));
}

// Whatever stops the work buffer, the destination is shaped and then left
// unwritten, and nothing stays allocated.
TEST_F(GaussianBlurTest, NoWorkBufferThrowsBeforeAnyPlaneIsWritten) {
  struct Case {
    char const* name;
    float sigma;
    bool failBuffer;
  };
  Case const cases[] = {
      {"sigma 0.3", 0.3f, false},  {"sigma 0", 0.0f, false},      {"negative sigma", -1.0f, false},
      {"NaN sigma", kNaN, false},  {"huge sigma", 1e10f, false},  {"memory short", 1.0f, true},
  };
  LxImage source({6, 4}, 3);
  Fill(source, Mixed);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    {
      LxImage empty;
      if (c.failBuffer) FailAllocationAt(4);  // after the three new planes
      EXPECT_THROW(empty = source.Blurred_R(c.sigma), NO_MEMORY_ERROR);
      EXPECT_EQ(empty.numLayers, 3);
      EXPECT_EQ(empty.roiSize.width, 6);
      EXPECT_EQ(empty.roiSize.height, 4);
      EXPECT_EQ(Live(), 6);
    }
    LxImage shaped({6, 4}, 3);
    Fill(shaped, Ramp);
    if (c.failBuffer) FailAllocationAt(1);
    EXPECT_THROW(shaped = source.Blurred_R(c.sigma), NO_MEMORY_ERROR);
    EXPECT_TRUE(PixelsAre(shaped, Ramp));
    EXPECT_EQ(Live(), 6);
  }
}

TEST_F(GaussianBlurTest, SourceWithoutPlanesNeedsAPositiveSize) {
  LxImage const none;
  LxImage d;
  EXPECT_THROW(d = none.Blurred_R(1.0f), NO_MEMORY_ERROR);
  EXPECT_EQ(d.numLayers, 0);

  LxImage const sized({4, 4}, 0);
  LxImage e;
  e = sized.Blurred_R(1.0f);
  EXPECT_EQ(e.numLayers, 0);
  EXPECT_EQ(e.roiSize.width, 4);
  EXPECT_EQ(Live(), 0);
}

// ---- Threshold and logarithm ----

class ThresholdLogTest : public AllocationTest {};

TEST_F(ThresholdLogTest, MaskSendsBelowToZeroAboveToOneAndKeepsTheLevel) {
  for (float t : {0.5f, -2.0f, 100.0f}) {
    SCOPED_TRACE(t);
    float const in[] = {t - 0.1f, t, t + 0.1f, kNaN};
    float const out[] = {0.0f, t, 1.0f, 0.0f};
    LxImage source({4, 2}, 3);
    Fill(source, [&](int i, int x, int) { return in[(x + i) % 4]; });

    LxImage assigned;
    assigned = source.Threshold(t, 0.0f, t, 1.0f);
    LxImage const constructed(source.Threshold(t, 0.0f, t, 1.0f));

    ASSERT_EQ(assigned.numLayers, 3);
    EXPECT_TRUE(PixelsAre(assigned, [&](int i, int x, int) { return out[(x + i) % 4]; }));
    EXPECT_TRUE(SamePixels(constructed, assigned));
  }
}

TEST_F(ThresholdLogTest, LogarithmOfOneZeroAndNegatives) {
  float const in[] = {1.0f, 0.0f, -1.0f, -kInf, 7.0f, 0.5f};
  float const exact[] = {0.0f, -kInf, kNaN, kNaN};
  LxImage source({6, 1}, 2);
  Fill(source, [&](int i, int x, int) { return i == 0 ? in[x] : in[5 - x]; });
  LxImage d;
  d = source.Log();
  ASSERT_EQ(d.numLayers, 2);
  for (int i = 0; i < 2; ++i)
    for (int x = 0; x < 6; ++x) {
      float const v = At(source, i, x, 0);
      int const k = i == 0 ? x : 5 - x;
      if (k < 4)
        EXPECT_TRUE(image_test::SameFloat(At(d, i, x, 0), exact[k])) << "ln " << v;
      else
        EXPECT_NEAR(At(d, i, x, 0), std::log(v), 1e-6f) << "ln " << v;
    }
}

// A one-plane view of a three-plane image computes its plane 0 only, although
// it shares the arrays that reach the others.
TEST_F(ThresholdLogTest, DestinationsPlaneCountBoundsTheLoop) {
  // 1 to 10 over the two rows, on both sides of the threshold's bounds.
  auto const value = [](int x, int y) { return static_cast<float>(5 * y + x) + 1.0f; };
  LxImage source({5, 2}, 3);
  Fill(source, [&](int, int x, int y) { return value(x, y); });
  struct Case {
    char const* name;
    void (*assign)(LxImage&, LxImage const&);
    float (*plane0)(float);
  };
  Case const cases[] = {
      {"threshold", [](LxImage& d, LxImage const& s) { d = s.Threshold(3.0f, -1.0f, 3.0f, 9.0f); },
       [](float v) { return v < 3.0f ? -1.0f : v > 3.0f ? 9.0f : v; }},
      {"logarithm", [](LxImage& d, LxImage const& s) { d = s.Log(); }, [](float v) { return std::log(v); }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    LxImage whole({5, 2}, 3);
    Fill(whole, Ramp);
    {
      LxImage view = whole.Layer1();
      c.assign(view, source);
    }
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 5; ++x)
        EXPECT_NEAR(At(whole, 0, x, y), c.plane0(value(x, y)), 1e-6f) << "(" << x << ", " << y << ")";
    for (int i = 1; i < 3; ++i)
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
          EXPECT_EQ(At(whole, i, x, y), Ramp(i, x, y)) << "plane " << i << " (" << x << ", " << y << ")";
  }
}

}  // namespace
