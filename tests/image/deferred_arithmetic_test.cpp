// Arithmetic operators that defer to assignment: what each evaluation writes,
// where, and how it shapes an empty destination.
#include <functional>
#include <limits>
#include <vector>

#include "image_test_util.h"

namespace {

using image_test::AllocationTest;
using image_test::At;
using image_test::Fill;
using image_test::FillPadding;
using image_test::PaddingIs;
using image_test::PixelsAre;
using image_test::Ramp;
using image_test::SamePixels;
using image_test::SetPlanes;
using primitives_testing::FailAllocationAt;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// 5 by 3, shared by the tests that need no particular size.
constexpr IppiSize kSize{5, 3};

// The fixture supplies Live() and FailAllocationAt, which these tests use to count allocations and
// provoke NO_MEMORY_ERROR.
class DeferredTest : public AllocationTest {};

TEST_F(DeferredTest, ConstantOperatorsShapeAnEmptyDestinationAndLeaveTheSource) {
  struct Case {
    char const* name;
    std::function<void(LxImage&, LxImage const&)> assign;
    std::function<float(float)> expected;
  };
  // Each case assigns one operator form to an empty destination; division by a constant is
  // expected as multiplication by its reciprocal, p * (1/255), rather than p / 255.
  std::vector<Case> const cases = {
      {"-a", [](LxImage& d, LxImage const& a) { d = -a; }, [](float p) { return -p; }},
      {"a + 1.5", [](LxImage& d, LxImage const& a) { d = a + 1.5f; }, [](float p) { return p + 1.5f; }},
      {"a - 1", [](LxImage& d, LxImage const& a) { d = a - 1.0f; }, [](float p) { return p - 1.0f; }},
      {"a * 2", [](LxImage& d, LxImage const& a) { d = a * 2.0f; }, [](float p) { return 2.0f * p; }},
      {"a / 2", [](LxImage& d, LxImage const& a) { d = a / 2.0f; }, [](float p) { return p * 0.5f; }},
      {"a / 255", [](LxImage& d, LxImage const& a) { d = a / 255.0f; },
       [](float p) { return p * (1.0f / 255.0f); }},
  };
  LxImage a({20, 2}, 3);
  // Odd columns are negated so that both signs pass through every operator.
  Fill(a, [](int i, int x, int y) { return Ramp(i, x, y) * (x % 2 ? -1.0f : 1.0f); });
  // The copy proves that evaluation leaves the source untouched.
  LxImage const original(a);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    LxImage d;
    c.assign(d, a);
    EXPECT_EQ(d.numLayers, 3);
    EXPECT_EQ(d.roiSize.width, 20);
    EXPECT_EQ(d.roiSize.height, 2);
    // The destination is shaped from a (3 planes, 20x2) and owns its new planes.
    EXPECT_TRUE(d.ownsLayers);
    EXPECT_TRUE(PixelsAre(d, [&](int i, int x, int y) { return c.expected(At(a, i, x, y)); }));
    EXPECT_TRUE(SamePixels(a, original));
  }
}

TEST_F(DeferredTest, ImageOperatorsGiveTheLeftOperandOpTheRight) {
  struct Case {
    char const* name;
    std::function<void(LxImage&, LxImage const&, LxImage const&)> assign;
    std::vector<float> a, b, expected;
  };
  // Division of images follows IEEE rules per pixel: 1/0 is infinity, -1/0 is minus infinity, 0/0
  // is NaN, and infinity times 0 is NaN; only a constant zero divisor is refused.
  std::vector<Case> const cases = {
      {"a + b", [](LxImage& d, LxImage const& a, LxImage const& b) { d = a + b; }, {1, -2, 0.5f}, {2, 2, 0.25f},
       {3, 0, 0.75f}},
      {"a - b", [](LxImage& d, LxImage const& a, LxImage const& b) { d = a - b; }, {5, 2, -1}, {2, 5, -1},
       {3, -3, 0}},
      {"a * b", [](LxImage& d, LxImage const& a, LxImage const& b) { d = a * b; }, {3, -2, kInf}, {4, 0.5f, 0},
       {12, -1, kNaN}},
      {"a / b", [](LxImage& d, LxImage const& a, LxImage const& b) { d = a / b; }, {6, 1, -1, 0, 3},
       {3, 0, 0, 0, -6}, {2, kInf, -kInf, kNaN, -0.5f}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    // One row as wide as the case's values, each value in its own column and repeated in both
    // planes.
    IppiSize const size{static_cast<int>(c.a.size()), 1};
    LxImage a(size, 2);
    LxImage b(size, 2);
    SetPlanes(a, {c.a, c.a});
    SetPlanes(b, {c.b, c.b});
    LxImage d;
    c.assign(d, a, b);
    ASSERT_EQ(d.numLayers, 2);
    EXPECT_TRUE(PixelsAre(d, [&](int, int x, int) { return c.expected[x]; }));
  }
}

TEST_F(DeferredTest, DivisionByZeroWritesNothing) {
  LxImage a(kSize, 2);
  Fill(a, Ramp);
  LxImage d(kSize, 2);
  // Both signed zeros are refused, so d keeps the -7 it held before.
  for (float zero : {0.0f, -0.0f}) {
    Fill(d, -7.0f);
    d = a / zero;
    EXPECT_TRUE(PixelsAre(d, [](int, int, int) { return -7.0f; }));
  }
}

TEST_F(DeferredTest, AShapedDestinationKeepsItsShape) {
  LxImage a({40, 6}, 3);
  Fill(a, Ramp);
  LxImage b({40, 6}, 3);
  Fill(b, 1.0f);

  // Smaller and with a fourth plane: its own rectangle of planes 0-2 gets the
  // result taken from the sources' top-left corners; plane 3 is kept.
  LxImage d({3, 2}, 4);
  Fill(d, -1.0f);
  FillPadding(d, 99.0f);
  // Plane 0's address is kept to show that the assignment writes into the existing planes rather
  // than reallocating them.
  float* const plane0 = d.layers[0];
  d = a + b;
  EXPECT_EQ(d.numLayers, 4);
  EXPECT_EQ(d.roiSize.width, 3);
  EXPECT_EQ(d.roiSize.height, 2);
  EXPECT_EQ(d.layers[0], plane0);
  // Planes 0-2 get a+b read from the sources' top-left 3x2 corner, that is Ramp+1, and plane 3
  // keeps its -1.
  EXPECT_TRUE(PixelsAre(d, [](int i, int x, int y) { return i < 3 ? Ramp(i, x, y) + 1.0f : -1.0f; }));
  EXPECT_TRUE(PaddingIs(d, 99.0f));

  d = a * 0.5f;
  EXPECT_TRUE(PixelsAre(d, [](int i, int x, int y) { return i < 3 ? Ramp(i, x, y) * 0.5f : -1.0f; }));
  EXPECT_TRUE(PaddingIs(d, 99.0f));
  // 10 live allocations: 3 planes for a, 3 for b and 4 for d, so neither evaluation left a
  // temporary behind.
  EXPECT_EQ(Live(), 10);
}

TEST_F(DeferredTest, TheDestinationMayBeASource) {
  LxImage a(kSize, 3);
  Fill(a, Ramp);
  LxImage b(kSize, 3);
  Fill(b, [](int i, int, int) { return static_cast<float>(i) * 1000.0f; });

  a = a + b;
  EXPECT_TRUE(PixelsAre(a, [](int i, int x, int y) { return Ramp(i, x, y) + static_cast<float>(i) * 1000.0f; }));
  a = -a;
  EXPECT_TRUE(PixelsAre(a, [](int i, int x, int y) { return -(Ramp(i, x, y) + static_cast<float>(i) * 1000.0f); }));
  // a now holds -(Ramp + 1000i); subtracting b's 1000i gives -(Ramp + 2000i), written into b while
  // b is still being read.
  b = a - b;  // the right operand as destination
  EXPECT_TRUE(PixelsAre(b, [](int i, int x, int y) { return -(Ramp(i, x, y) + static_cast<float>(i) * 2000.0f); }));

  // An empty destination that is its own source stays empty.
  LxImage noPlanes({4, 4}, 0);
  // Zero planes stay zero, and the width of 4 survives.
  noPlanes = -noPlanes;
  EXPECT_EQ(noPlanes.numLayers, 0);
  EXPECT_EQ(noPlanes.roiSize.width, 4);
}

TEST_F(DeferredTest, ARecordEvaluatedTwiceGivesEqualImages) {
  LxImage a(kSize, 3);
  Fill(a, Ramp);
  LxImage b(kSize, 3);
  Fill(b, 4.0f);
  // These records hold the operation, which runs on each assignment; evaluating one record twice
  // yields identical images.
  const ImageFunctionParameters quotient = a / b;
  const NumberFunctionParameters shifted = a - 0.25f;
  LxImage d1, d2, e1, e2;
  d1 = quotient;
  d2 = quotient;
  e1 = shifted;
  e2 = shifted;
  EXPECT_TRUE(SamePixels(d1, d2));
  EXPECT_TRUE(PixelsAre(d1, [](int i, int x, int y) { return Ramp(i, x, y) / 4.0f; }));
  EXPECT_TRUE(SamePixels(e1, e2));
  EXPECT_TRUE(PixelsAre(e1, [](int i, int x, int y) { return Ramp(i, x, y) - 0.25f; }));
  // The sources are as they were before the evaluations.
  EXPECT_TRUE(PixelsAre(a, Ramp));
  EXPECT_TRUE(PixelsAre(b, [](int, int, int) { return 4.0f; }));
}

TEST_F(DeferredTest, ASourceWithoutPlanesWritesNothing) {
  LxImage a({6, 2}, 0);
  LxImage empty;
  // From a zero-plane source, the empty destination takes the source's 6x2 size but no planes.
  empty = a + 1.0f;
  EXPECT_EQ(empty.numLayers, 0);
  EXPECT_EQ(empty.roiSize.width, 6);
  EXPECT_EQ(empty.roiSize.height, 2);

  LxImage d(kSize, 2);
  Fill(d, 3.0f);
  // Neither a constant operation nor an image operation from a zero-plane source touches the
  // planes of a shaped destination.
  d = a + 1.0f;
  d = a * a;
  EXPECT_EQ(d.numLayers, 2);
  EXPECT_TRUE(PixelsAre(d, [](int, int, int) { return 3.0f; }));
}

TEST_F(DeferredTest, TheLeftOperandDecidesThePlaneCount) {
  LxImage one(kSize, 1);
  Fill(one, 1.0f);
  LxImage three(kSize, 3);
  Fill(three, Ramp);
  LxImage d;
  // The result has the left operand's single plane, with plane 0 of the three-plane image added to
  // it.
  d = one + three;
  EXPECT_EQ(d.numLayers, 1);
  EXPECT_TRUE(PixelsAre(d, [](int, int x, int y) { return 1.0f + Ramp(0, x, y); }));
}

TEST_F(DeferredTest, AViewDestinationReachesEveryPlaneOfTheViewedImage) {
  LxImage a(kSize, 3);
  Fill(a, Ramp);
  LxImage viewed(kSize, 3);
  Fill(viewed, 0.0f);
  // Assigning through the Layer1 view reaches all three planes of viewed, not only the first.
  LxImage view = viewed.Layer1();
  view = a * 3.0f;
  EXPECT_TRUE(PixelsAre(viewed, [](int i, int x, int y) { return Ramp(i, x, y) * 3.0f; }));
  view = a - a;
  EXPECT_TRUE(PixelsAre(viewed, [](int, int, int) { return 0.0f; }));
}

TEST_F(DeferredTest, ShapingFailureLeavesTheDestinationEmptyAndUnwritten) {
  LxImage a(kSize, 3);
  Fill(a, Ramp);
  LxImage b(a);
  // Counted after a and b exist, so only allocations made for d could change it.
  long const before = Live();
  // The first or the third allocation fails while d is being shaped; either way the planes already
  // made are freed, d is left with no planes and null arrays, and Live() returns to its earlier
  // count.
  for (int failing : {1, 3}) {
    LxImage d({2, 2}, 0);
    FailAllocationAt(failing);
    EXPECT_THROW(d = a + b, NO_MEMORY_ERROR);
    EXPECT_EQ(d.numLayers, 0);
    EXPECT_EQ(d.layers, nullptr);
    EXPECT_EQ(d.steps, nullptr);
    EXPECT_EQ(Live(), before);

    FailAllocationAt(failing);
    EXPECT_THROW(d = -a, NO_MEMORY_ERROR);
    EXPECT_EQ(d.numLayers, 0);
    EXPECT_EQ(Live(), before);
  }
  // The failed evaluations leave the source unchanged.
  EXPECT_TRUE(PixelsAre(a, Ramp));
}

}  // namespace
