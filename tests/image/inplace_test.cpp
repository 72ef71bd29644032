// In-place arithmetic with constants and images, the clamp, exp and ln.
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "image_test_util.h"

namespace {

using image_test::At;
using image_test::Fill;
using image_test::FillPadding;
using image_test::PaddingIs;
using image_test::PixelsAre;
using image_test::Ramp;
using image_test::SamePixels;
using image_test::SetPlanes;

// The non-finite inputs are built from the standard limits, so each case can name the IEEE result
// it expects.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// The row-tail sentinel is a whole number that is exact in float, so any write into the padding
// shows up in the bit-for-bit comparison.
constexpr float kPadding = 12345.0f;

// One row of values, the same in every plane, with the row tail marked.
void SetRow(LxImage& image, std::vector<float> const& values) {
  // Images built with RowSize are one row high, so row 0 is every pixel. The padding is marked
  // after the values, so the tail from the width up to steps[i] / 4 holds only the sentinel.
  for (int i = 0; i < image.numLayers; ++i)
    for (std::size_t x = 0; x < values.size(); ++x) At(image, i, static_cast<int>(x), 0) = values[x];
  FillPadding(image, kPadding);
}

// Seven values give a 7 x 1 image whose 64-byte step holds 16 floats, so 9 floats of each row are
// padding.
IppiSize RowSize(std::vector<float> const& values) { return {static_cast<int>(values.size()), 1}; }

::testing::AssertionResult RowIs(LxImage const& image, std::vector<float> const& expected) {
  // Expectations are indexed by x alone, so every plane must hold the same row.
  auto const result = PixelsAre(image, [&expected](int, int x, int) { return expected[x]; });
  if (!result) return result;
  // Pixels are checked first, so a wrong value is reported before any padding write.
  return PaddingIs(image, kPadding);
}

TEST(InPlaceConstant, EveryPlaneChangesInsideTheRectangleOnly) {
  float const reciprocal255 = 1.0f / 255.0f;
  std::vector<float> const in = {0.0f, 1.0f, -2.5f, 200.0f, 254.0f, 3e38f, kInf};
  struct Case {
    char const* name;
    std::function<void(LxImage&)> apply;
    std::function<float(float)> expected;
  };
  // Dividing by zero of either sign leaves pixels as they were, while dividing by infinity gives p
  // * 0. That is 0 for finite values and NaN for infinity. Doubling 3e38 overflows to infinity.
  std::vector<Case> const cases = {
      {"+= 1.5", [](LxImage& m) { m += 1.5f; }, [](float p) { return p + 1.5f; }},
      {"-= 1.5", [](LxImage& m) { m -= 1.5f; }, [](float p) { return p - 1.5f; }},
      {"*= 2", [](LxImage& m) { m *= 2.0f; }, [](float p) { return p * 2.0f; }},
      // The rounded reciprocal, not a true division: the bits differ from p / 255.
      {"/= 255", [](LxImage& m) { m /= 255.0f; }, [=](float p) { return p * reciprocal255; }},
      {"/= 0", [](LxImage& m) { m /= 0.0f; }, [](float p) { return p; }},
      {"/= -0", [](LxImage& m) { m /= -0.0f; }, [](float p) { return p; }},
      {"/= NaN", [](LxImage& m) { m /= kNaN; }, [](float) { return kNaN; }},
      {"/= inf", [](LxImage& m) { m /= kInf; }, [](float p) { return p * 0.0f; }},
  };
  // Each case starts from a fresh three-plane row, so results never carry over from the previous
  // case.
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    LxImage image(RowSize(in), 3);
    SetRow(image, in);
    c.apply(image);
    std::vector<float> expected;
    for (float p : in) expected.push_back(c.expected(p));
    EXPECT_TRUE(RowIs(image, expected));
  }
  // The row tells the two apart: a true division by 255 would not give
  // what the image holds for every value.
  LxImage image(RowSize(in), 1);
  SetRow(image, in);
  image /= 255.0f;
  // One differing value is enough; the loop shows that the row can tell a true division from the
  // reciprocal product.
  bool differs = false;
  for (std::size_t x = 0; x < in.size(); ++x)
    differs = differs || !image_test::SameFloat(At(image, 0, static_cast<int>(x), 0), in[x] / 255.0f);
  EXPECT_TRUE(differs);
}

TEST(InPlaceConstant, DivisionBy255MatchesTheRoundedReciprocalBitForBit) {
  std::vector<float> in;
  // Every value 0 to 255, so every 8-bit level is checked against the reciprocal.
  for (int a = 0; a < 256; ++a) in.push_back(static_cast<float>(a));
  LxImage image(RowSize(in), 1);
  SetRow(image, in);
  image /= 255.0f;
  std::vector<float> expected;
  for (float a : in) expected.push_back(a * (1.0f / 255.0f));
  EXPECT_TRUE(RowIs(image, expected));
}

TEST(InPlaceImage, CombinesPlaneByPlaneWithThisImageOnTheLeft) {
  struct Case {
    char const* name;
    std::function<void(LxImage&, LxImage const&)> apply;
    std::vector<float> p, o, expected;
  };
  // Unlike the constant division, image division follows IEEE: 1 / 0 is inf, -1 / 0 is -inf, 0 / 0
  // is NaN, and inf * 0 is NaN.
  std::vector<Case> const cases = {
      {"+=", [](LxImage& a, LxImage const& b) { a += b; }, {1, -2, 0.5f}, {2, 2, 0.25f}, {3, 0, 0.75f}},
      {"-=", [](LxImage& a, LxImage const& b) { a -= b; }, {5, 2, -1}, {2, 5, -1}, {3, -3, 0}},
      {"*=", [](LxImage& a, LxImage const& b) { a *= b; }, {3, -2, kInf}, {4, 0.5f, 0}, {12, -1, kNaN}},
      {"/=", [](LxImage& a, LxImage const& b) { a /= b; }, {6, 1, -1, 0, 3}, {3, 0, 0, 0, -6}, {2, kInf, -kInf, kNaN, -0.5f}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    LxImage image(RowSize(c.p), 3);
    SetRow(image, c.p);
    LxImage other(RowSize(c.o), 3);
    SetRow(other, c.o);
    c.apply(image, other);
    EXPECT_TRUE(RowIs(image, c.expected));
    // The right-hand image, padding included, must come out unchanged.
    EXPECT_TRUE(RowIs(other, c.o));
  }
}

TEST(InPlaceImage, TheOtherImagesPlaneCountDecidesWhichPlanesChange) {
  LxImage image({4, 2}, 3);
  Fill(image, Ramp);
  LxImage onePlane({4, 2}, 1);
  Fill(onePlane, 1000.0f);
  // A one-plane other reaches plane 0 only; planes 1 and 2 keep their ramp.
  image += onePlane;
  EXPECT_TRUE(PixelsAre(image, [](int i, int x, int y) { return Ramp(i, x, y) + (i == 0 ? 1000.0f : 0.0f); }));

  // Subtracting an image with no planes must leave every plane as the previous step left it.
  image -= LxImage();
  EXPECT_TRUE(PixelsAre(image, [](int i, int x, int y) { return Ramp(i, x, y) + (i == 0 ? 1000.0f : 0.0f); }));
}

TEST(InPlaceImage, AViewReachesEveryPlaneOfTheViewedImage) {
  LxImage viewed({4, 2}, 3);
  Fill(viewed, Ramp);
  LxImage factors({4, 2}, 3);
  Fill(factors, [](int i, int, int) { return static_cast<float>(i + 2); });
  LxImage view = viewed.Layer1();
  // The view reports one plane, yet the product reaches all three planes of the viewed image, each
  // scaled by i + 2.
  view *= factors;
  EXPECT_TRUE(PixelsAre(viewed, [](int i, int x, int y) { return Ramp(i, x, y) * static_cast<float>(i + 2); }));
}

TEST(InPlaceImage, AnImageCombinedWithItself) {
  LxImage image({4, 2}, 2);
  Fill(image, Ramp);
  image += image;
  EXPECT_TRUE(PixelsAre(image, [](int i, int x, int y) { return 2.0f * Ramp(i, x, y); }));
  // Squaring the doubled ramp gives 4 R^2. The ramp is never below 0.5, so the division that
  // follows never meets 0 / 0 and yields 1 everywhere.
  image *= image;
  EXPECT_TRUE(PixelsAre(image, [](int i, int x, int y) { return 4.0f * Ramp(i, x, y) * Ramp(i, x, y); }));
  image /= image;
  EXPECT_TRUE(PixelsAre(image, [](int, int, int) { return 1.0f; }));
}

// A larger other image is read only over this image's rectangle, from its
// top-left corner, each plane with its own step.
TEST(InPlaceImage, ALargerOtherImageIsReadFromItsTopLeftCorner) {
  LxImage image({3, 2}, 2);
  Fill(image, 1.0f);
  FillPadding(image, kPadding);
  // At 40 floats wide, the other's step is 192 bytes against the image's 64, so each image's rows
  // must be walked with its own step.
  LxImage other({40, 5}, 2);
  Fill(other, Ramp);
  image -= other;
  EXPECT_TRUE(PixelsAre(image, [](int i, int x, int y) { return 1.0f - Ramp(i, x, y); }));
  EXPECT_TRUE(PaddingIs(image, kPadding));
}

TEST(InPlace, NothingHappensToAnImageWithoutPlanes) {
  LxImage empty;
  LxImage noPlanes({3, 3}, 0);
  // Every operation, with both constant and image operands, must be a no-op on both kinds of empty
  // image.
  for (LxImage* image : {&empty, &noPlanes}) {
    *image += 1.0f;
    *image -= 1.0f;
    *image *= 2.0f;
    *image /= 2.0f;
    *image += noPlanes;
    *image -= empty;
    *image *= noPlanes;
    *image /= empty;
    image->Threshold_I(1.0f);
    image->Exp_I();
    image->Log_I();
    EXPECT_EQ(image->numLayers, 0);
  }
  // The default image keeps its null plane array after all of it.
  EXPECT_EQ(empty.layers, nullptr);
}

TEST(PointFunctions, ThresholdClampsToZeroAndTheBound) {
  struct Case {
    float bound;
    std::vector<float> in, expected;
  };
  std::vector<float> const inRange = {0.0f, 0.5f, 1.0f, 128.0f, 254.5f, 255.0f};
  // With bound 1, NaN and -inf go to 0 and +inf goes to the bound.
  std::vector<Case> const cases = {
      {1.0f, {-0.5f, 0.0f, 0.25f, 1.0f, 1.5f, kNaN, -kInf, kInf}, {0.0f, 0.0f, 0.25f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f}},
      {255.0f, inRange, inRange},
      // A negative bound is refused: nothing changes, not even NaN.
      {-1.0f, {-0.5f, 2.0f, kNaN}, {-0.5f, 2.0f, kNaN}},
      // A NaN bound clamps nothing from above.
      {kNaN, {-0.5f, 0.0f, 7.0f, kInf, kNaN, -kInf}, {0.0f, 0.0f, 7.0f, kInf, 0.0f, 0.0f}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.bound);
    LxImage image(RowSize(c.in), 3);
    SetRow(image, c.in);
    image.Threshold_I(c.bound);
    EXPECT_TRUE(RowIs(image, c.expected));
  }
}

TEST(PointFunctions, ExpAndLog) {
  std::vector<float> const exponents = {0.0f, 1.0f, -kInf, 100.0f, kNaN};
  LxImage e(RowSize(exponents), 3);
  SetRow(e, exponents);
  e.Exp_I();
  EXPECT_EQ(At(e, 2, 0, 0), 1.0f);
  EXPECT_NEAR(At(e, 1, 1, 0), std::exp(1.0f), 1e-6f);
  // e to the power -inf is exactly 0 and e^100 overflows float to infinity. Each check reads a
  // different plane to show that all of them were reached.
  EXPECT_EQ(At(e, 0, 2, 0), 0.0f);
  EXPECT_EQ(At(e, 2, 3, 0), kInf);
  EXPECT_TRUE(std::isnan(At(e, 1, 4, 0)));
  EXPECT_TRUE(PaddingIs(e, kPadding));

  std::vector<float> const arguments = {1.0f, 0.0f, -1.0f, kInf, kNaN, -0.0f};
  LxImage l(RowSize(arguments), 3);
  SetRow(l, arguments);
  l.Log_I();
  // ln 0 and ln -0 are both -inf, and ln -1 is NaN.
  EXPECT_TRUE(RowIs(l, {0.0f, -kInf, kNaN, kInf, kNaN, -kInf}));
}

}  // namespace
