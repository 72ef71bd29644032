// High-pass filter and sigmoid curve evaluated into an image: the order of
// their rounding steps, the planes they reach and their failure paths.
#include <cmath>
#include <limits>
#include <vector>

#include "image_test_util.h"

namespace {

using image_test::AllocationTest;
using image_test::At;
using image_test::Fill;
using image_test::PixelsAre;
using image_test::Ramp;
using primitives_testing::FailAllocationAt;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

float Detail(int i, int x, int y) { return static_cast<float>((x * x + 5 * y + 3 * i) % 11) * 0.09f; }

// ---- High pass ----

class HighPassTest : public AllocationTest {};

TEST_F(HighPassTest, ConstantImageGivesMidGrey) {
  LxImage source({8, 6}, 3);
  Fill(source, [](int i, int, int) { return 0.2f + 0.3f * static_cast<float>(i); });
  LxImage d;
  d = source.HighPassFilter(1.5f);
  ASSERT_EQ(d.numLayers, 3);
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) EXPECT_NEAR(At(d, i, x, y), 0.5f, 1e-6f);
}

// (((-G) + 1) * 0.5) + (S * 0.5), rounded at each step in that order, whatever
// the destination held before.
TEST_F(HighPassTest, RoundsInTheStatedOrderIntoAnEmptyOrAShapedDestination) {
  LxImage source({9, 7}, 3);
  Fill(source, Detail);
  LxImage blurred;
  blurred = source.Blurred_R(1.2f);
  auto expected = [&](int i, int x, int y) {
    return ((-At(blurred, i, x, y) + 1.0f) * 0.5f) + (At(source, i, x, y) * 0.5f);
  };

  LxImage empty;
  empty = source.HighPassFilter(1.2f);
  ASSERT_EQ(empty.numLayers, 3);
  EXPECT_TRUE(PixelsAre(empty, expected));

  LxImage shaped({9, 7}, 3);
  Fill(shaped, [](int, int, int) { return kNaN; });
  shaped = source.HighPassFilter(1.2f);
  EXPECT_TRUE(PixelsAre(shaped, expected));
}

// Every pixel against the steps done one by one in float, in their order:
// (((-G) + 1) * 0.5) + (S * 0.5), G taken from the blur itself. Wide planes
// and sigma 20 give the 121-tap kernel room to act.
TEST_F(HighPassTest, EqualsTheFloatStepsBitForBit) {
  struct Case {
    IppiSize size;
    int planes;
    float sigma;
  };
  Case const cases[] = {{{9, 7}, 3, 1.0f}, {{70, 5}, 2, 2.5f}, {{130, 6}, 1, 20.0f}, {{33, 40}, 1, 20.0f}};
  for (Case const& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size.width << " x " << c.size.height << ", sigma " << c.sigma);
    LxImage source(c.size, c.planes);
    // An edge with detail on both sides.
    Fill(source, [](int i, int x, int y) { return (x < 17 ? 0.1f : 0.85f) + Detail(i, x, y) * 0.1f; });
    LxImage blurred;
    blurred = source.Blurred_R(c.sigma);
    LxImage d;
    d = source.HighPassFilter(c.sigma);
    ASSERT_EQ(d.numLayers, c.planes);
    EXPECT_TRUE(PixelsAre(d, [&](int i, int x, int y) {
      float const negated = -At(blurred, i, x, y);
      float const inverted = negated + 1.0f;
      float const halfInverted = inverted * 0.5f;
      float const halfSource = At(source, i, x, y) * 0.5f;
      return halfInverted + halfSource;
    }));
  }
}

TEST_F(HighPassTest, SigmaWithoutAKernelThrowsBeforeWriting) {
  LxImage source({5, 4}, 2);
  Fill(source, Detail);
  for (float sigma : {0.3f, 0.0f, -2.0f}) {
    SCOPED_TRACE(sigma);
    {
      LxImage empty;
      EXPECT_THROW(empty = source.HighPassFilter(sigma), NO_MEMORY_ERROR);
      EXPECT_EQ(empty.numLayers, 2);
      EXPECT_EQ(empty.roiSize.width, 5);
      EXPECT_EQ(empty.roiSize.height, 4);
    }
    LxImage shaped({5, 4}, 2);
    Fill(shaped, Ramp);
    EXPECT_THROW(shaped = source.HighPassFilter(sigma), NO_MEMORY_ERROR);
    EXPECT_TRUE(PixelsAre(shaped, Ramp));
  }
}

// The temporary fails after the blur and its work buffer: the destination
// holds 0.5 (1 - G), and neither the buffer nor a part-built temporary stays.
TEST_F(HighPassTest, TemporaryThatCannotBeMadeLeavesHalfTheInvertedBlur) {
  LxImage source({6, 5}, 3);
  Fill(source, Detail);
  LxImage blurred;
  blurred = source.Blurred_R(1.0f);
  long const before = Live();
  for (int failing : {2, 3, 4}) {  // the temporary's planes 0, 1, 2; the buffer is call 1
    SCOPED_TRACE(failing);
    LxImage d({6, 5}, 3);
    Fill(d, Ramp);
    FailAllocationAt(failing);
    EXPECT_THROW(d = source.HighPassFilter(1.0f), NO_MEMORY_ERROR);
    EXPECT_TRUE(PixelsAre(d, [&](int i, int x, int y) { return (-At(blurred, i, x, y) + 1.0f) * 0.5f; }));
    EXPECT_EQ(Live(), before + 3);
  }
}

// ---- Sigmoid curve ----

class SigmoidTest : public AllocationTest {};

double Curve(double x, double c, double m) {
  auto sigma = [&](double v) { return 1.0 / (1.0 + std::exp(-c * (v - m))); };
  return (sigma(x) - sigma(0.0)) / (sigma(1.0) - sigma(0.0));
}

// Rows whose widths are not multiples of 16 end in spare floats, which the
// flat reciprocal runs over too; every pixel must still follow the curve.
TEST_F(SigmoidTest, WorkedValuesForBothSignsOfTheContrast) {
  struct Value {
    float in;
    float about;
  };
  Value const values[] = {{0.0f, 0.0f},    {0.25f, 0.0701f}, {0.5f, 0.5f}, {0.75f, 0.9299f},
                          {1.0f, 1.0f},    {2.0f, 1.0068f},  {-1.0f, -0.0068f}};
  struct Shape {
    IppiSize size;
    int planes;
  };
  Shape const shapes[] = {{{7, 2}, 3}, {{17, 3}, 2}, {{3, 5}, 1}};
  for (float contrast : {10.0f, -10.0f}) {
    for (Shape const& shape : shapes) {
      SCOPED_TRACE(::testing::Message() << "contrast " << contrast << ", width " << shape.size.width);
      LxImage source(shape.size, shape.planes);
      auto pick = [&](int i, int x, int y) { return values[(x + 2 * y + i) % 7]; };
      Fill(source, [&](int i, int x, int y) { return pick(i, x, y).in; });
      LxImage d;
      d = source.SigmoidalCurve_R(contrast, 0.5f);
      ASSERT_EQ(d.numLayers, shape.planes);
      for (int i = 0; i < shape.planes; ++i)
        for (int y = 0; y < shape.size.height; ++y)
          for (int x = 0; x < shape.size.width; ++x)
            EXPECT_NEAR(At(d, i, x, y), pick(i, x, y).about, 6e-5f) << "input " << pick(i, x, y).in;
    }
  }
}

// An off-centre midpoint tells s0 from s1 and m from 1 - m.
TEST_F(SigmoidTest, FollowsTheNormalisedLogisticOffCentre) {
  LxImage source({11, 2}, 2);
  Fill(source, [](int i, int x, int y) { return static_cast<float>(x + 11 * y + i) * 0.07f - 0.3f; });
  for (float contrast : {7.0f, -7.0f, 3.0f}) {
    SCOPED_TRACE(contrast);
    LxImage d;
    d = source.SigmoidalCurve_R(contrast, 0.2f);
    for (int i = 0; i < 2; ++i)
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 11; ++x)
          EXPECT_NEAR(At(d, i, x, y), Curve(At(source, i, x, y), contrast, 0.2f), 5e-6);
  }
}

// The project's own single-precision e^x, for one value.
float PrimitiveExp(float x) {
  ippiExp_32f_C1IR(&x, static_cast<int>(sizeof x), {1, 1});
  return x;
}

// The curve's steps for one value, each rounded to float in their order;
// only s0 and s1 pass through double, and are rounded once.
float SigmoidSteps(float x, float c, float m) {
  float const s0 = static_cast<float>(1.0 / (std::exp(static_cast<double>(m * c)) + 1.0));
  float const oneLessM = 1.0f - m;
  float const negC = 0.0f - c;
  float const s1 = static_cast<float>(1.0 / (std::exp(static_cast<double>(oneLessM * negC)) + 1.0));
  float const d = s1 - s0;
  float const reciprocalOfD = 1.0f / d;
  float const offset = x - m;
  float const scaled = offset * negC;
  float const e = PrimitiveExp(scaled);
  float const denominator = e + 1.0f;
  float const logistic = 1.0f / denominator;
  float const shifted = logistic - s0;
  return shifted * reciprocalOfD;
}

// Bit for bit against SigmoidSteps over a spread of inputs, for contrasts and
// midpoints whose s0, s1 and d all round differently in float than in double,
// and small contrasts, where d is small and x / d parts from x * fl(1/d).
TEST_F(SigmoidTest, EqualsTheFloatStepsBitForBit) {
  struct Curve {
    float contrast, midpoint;
  };
  Curve const curves[] = {{10.0f, 0.5f},  {-10.0f, 0.5f}, {7.0f, 0.2f},   {3.0f, 0.8f},
                          {25.0f, 0.35f}, {0.5f, 0.5f},   {-4.0f, 0.65f}, {0.05f, 0.3f}};
  IppiSize const size{23, 5};
  LxImage source(size, 2);
  // Irregular values over -0.5 to 1.5, none of them a short decimal.
  Fill(source, [](int i, int x, int y) {
    return -0.5f + 2.0f * static_cast<float>((37 * (x + 23 * y) + 11 * i) % 229) / 228.0f +
           1e-3f * static_cast<float>(x % 7);
  });
  for (Curve const& curve : curves) {
    SCOPED_TRACE(::testing::Message() << "contrast " << curve.contrast << ", midpoint " << curve.midpoint);
    LxImage d;
    d = source.SigmoidalCurve_R(curve.contrast, curve.midpoint);
    ASSERT_EQ(d.numLayers, 2);
    EXPECT_TRUE(PixelsAre(
        d, [&](int i, int x, int y) { return SigmoidSteps(At(source, i, x, y), curve.contrast, curve.midpoint); }));
  }
}

TEST_F(SigmoidTest, ZeroContrastSendsEveryFiniteOffsetToZero) {
  LxImage source({5, 2}, 3);
  float const in[] = {0.0f, 0.5f, 1.0f, -3.0f, 1e30f};
  Fill(source, [&](int i, int x, int) { return in[(x + i) % 5]; });
  LxImage d;
  d = source.SigmoidalCurve_R(0.0f, 0.5f);
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(At(d, i, x, y), 0.0f) << "input " << At(source, i, x, y);
}

// A one-plane source reaches plane 0 of the destination only, through every
// step, the flat reciprocal included.
TEST_F(SigmoidTest, OnePlaneSourceWritesPlaneZeroOnly) {
  LxImage source({9, 3}, 1);
  Fill(source, [](int, int x, int y) { return static_cast<float>(x + 9 * y) / 26.0f; });
  auto curve = [&](int, int x, int y) { return Curve(At(source, 0, x, y), 10.0, 0.5); };

  LxImage d({9, 3}, 3);
  Fill(d, Ramp);
  d = source.SigmoidalCurve_R(10.0f, 0.5f);
  ASSERT_EQ(d.numLayers, 3);
  EXPECT_TRUE(d.ownsLayers);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 9; ++x) EXPECT_NEAR(At(d, 0, x, y), curve(0, x, y), 5e-6);
  EXPECT_TRUE(PixelsAre(d, [&](int i, int x, int y) { return i == 0 ? At(d, 0, x, y) : Ramp(i, x, y); }));

  LxImage empty;
  empty = source.SigmoidalCurve_R(10.0f, 0.5f);
  ASSERT_EQ(empty.numLayers, 1);
  EXPECT_TRUE(empty.ownsLayers);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 9; ++x) EXPECT_NEAR(At(empty, 0, x, y), curve(0, x, y), 5e-6);
}

}  // namespace
