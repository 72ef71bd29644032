// Blend of two images and the separable kernel filter evaluated into an
// image: their order of rounding, the planes they reach, the replicated
// border and the failure of the filter's temporary.
#include <algorithm>
#include <cstdlib>
#include <functional>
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

// ---- Blend ----

class BlendTest : public AllocationTest {};

TEST_F(BlendTest, TwiceAPlusBMinusOneWhateverTheThirdArgument) {
  struct Case {
    float a, b, expected;
  };
  Case const cases[] = {
      {0.5f, 0.5f, 0.5f},
      {0.0f, 0.0f, -1.0f},
      {1.0f, 1.0f, 2.0f},
      {8388608.0f, 1.0f, 16777215.0f},  // (2a + b) rounds b away before the 1 comes off
  };
  for (Case const& c : cases) {
    for (float unused : {0.0f, 0.75f, kNaN}) {
      SCOPED_TRACE(::testing::Message() << "a " << c.a << ", b " << c.b << ", value " << unused);
      LxImage a({4, 3}, 3);
      Fill(a, c.a);
      LxImage b({6, 5}, 3);  // larger than a: the destination takes a's shape
      Fill(b, c.b);
      LxImage d;
      d = BlendMode(a, b, unused);
      ASSERT_EQ(d.numLayers, 3);
      EXPECT_EQ(d.roiSize.width, 4);
      EXPECT_EQ(d.roiSize.height, 3);
      EXPECT_TRUE(PixelsAre(d, [&](int, int, int) { return c.expected; }));
    }
  }
}

TEST_F(BlendTest, PlanesBeyondBsCountHoldTwiceAMinusOne) {
  LxImage a({10, 4}, 3);
  Fill(a, Ramp);
  LxImage b({10, 4}, 1);
  Fill(b, [](int, int x, int y) { return 0.25f * static_cast<float>(x - y); });
  LxImage d({7, 3}, 3);  // smaller than both: read from their top-left corners
  Fill(d, kNaN);
  d = BlendMode(a, b, 0.0f);
  EXPECT_TRUE(PixelsAre(d, [&](int i, int x, int y) {
    float const twice = 2.0f * At(a, i, x, y);
    return i == 0 ? (twice + At(b, 0, x, y)) - 1.0f : twice - 1.0f;
  }));
}

// ---- Separable filter ----

class SeparableFilterTest : public AllocationTest {};

TEST_F(SeparableFilterTest, RowsThenColumnsWithReplicatedEdges) {
  static float const smooth[] = {0.25f, 0.5f, 0.25f};
  static float const identity[] = {1.0f};
  static float const firstTap[] = {1.0f, 0.0f, 0.0f};
  static float const lastOfFive[] = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  int const w = 7, h = 6;
  auto clampX = [&](int x) { return std::min(std::max(x, 0), w - 1); };
  auto clampY = [&](int y) { return std::min(std::max(y, 0), h - 1); };
  struct Case {
    char const* name;
    Kernel kernel;
    float (*source)(int, int, int);
    std::function<float(LxImage const&, int, int, int)> expected;
  };
  auto impulse = [](int i, int x, int y) { return x == 3 && y == 2 ? static_cast<float>(i + 1) : 0.0f; };
  std::vector<Case> const cases = {
      {"smoothing a constant keeps it, edges included", {1, 3, smooth}, [](int, int, int) { return 1.0f; },
       [](LxImage const&, int, int, int) { return 1.0f; }},
      {"a single unit tap copies", {0, 1, identity}, Ramp,
       [](LxImage const& s, int i, int x, int y) { return At(s, i, x, y); }},
      {"an impulse spreads to 1/4, 1/8, 1/16", {1, 3, smooth}, impulse,
       [](LxImage const&, int i, int x, int y) {
         int const dx = std::abs(x - 3), dy = std::abs(y - 2);
         if (dx > 1 || dy > 1) return 0.0f;
         float const weight[] = {0.5f, 0.25f};
         return static_cast<float>(i + 1) * weight[dx] * weight[dy];
       }},
      {"tap 0 takes the pixel after: one left and one up", {1, 3, firstTap}, Ramp,
       [&](LxImage const& s, int i, int x, int y) { return At(s, i, clampX(x + 1), clampY(y + 1)); }},
      {"the last tap of a wider border takes two before: two right and two down", {2, 5, lastOfFive}, Ramp,
       [&](LxImage const& s, int i, int x, int y) { return At(s, i, clampX(x - 2), clampY(y - 2)); }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    LxImage source({w, h}, 3);
    Fill(source, c.source);
    LxImage d;
    d = source.Filter(c.kernel);
    ASSERT_EQ(d.numLayers, 3);
    EXPECT_EQ(d.roiSize.width, w);
    EXPECT_EQ(d.roiSize.height, h);
    EXPECT_TRUE(PixelsAre(d, [&](int i, int x, int y) { return c.expected(source, i, x, y); }));
  }
}

// A one-plane view as destination gets a one-plane temporary: only plane 0
// of the viewed image is filtered, and nothing reads past the temporary.
TEST_F(SeparableFilterTest, SourceWithMorePlanesThanTheTemporaryFiltersOnlyWhatFits) {
  static float const firstTap[] = {1.0f, 0.0f, 0.0f};
  Kernel const kernel{1, 3, firstTap};
  LxImage source({5, 4}, 3);
  Fill(source, Ramp);
  LxImage whole({5, 4}, 3);
  Fill(whole, kNaN);
  {
    LxImage view = whole.Layer1();
    view = source.Filter(kernel);
  }
  EXPECT_TRUE(PixelsAre(whole, [&](int i, int x, int y) {
    return i == 0 ? At(source, 0, std::min(x + 1, 4), std::min(y + 1, 3)) : kNaN;
  }));
}

// The temporary cannot be made: the destination, shaped or not, is unwritten
// and nothing the evaluation took stays allocated.
TEST_F(SeparableFilterTest, TemporaryThatCannotBeMadeLeavesTheDestinationUnwritten) {
  static float const smooth[] = {0.25f, 0.5f, 0.25f};
  Kernel const kernel{1, 3, smooth};
  LxImage source({5, 4}, 2);
  Fill(source, Ramp);
  for (int failing : {1, 2}) {  // the temporary's planes 0 and 1
    SCOPED_TRACE(failing);
    LxImage d({5, 4}, 2);
    Fill(d, kNaN);
    FailAllocationAt(failing);
    EXPECT_THROW(d = source.Filter(kernel), NO_MEMORY_ERROR);
    EXPECT_TRUE(PixelsAre(d, [](int, int, int) { return kNaN; }));
    EXPECT_EQ(Live(), 4);
  }
  LxImage empty;
  FailAllocationAt(3);  // after the destination's own two planes
  EXPECT_THROW(empty = source.Filter(kernel), NO_MEMORY_ERROR);
  EXPECT_EQ(empty.numLayers, 2);
  EXPECT_EQ(Live(), 4);
}

// A kernel reaching past its own border would read outside the temporary; it
// is refused and the destination keeps its pixels.
TEST_F(SeparableFilterTest, KernelReachingPastItsBorderWritesNothing) {
  static float const four[] = {0.25f, 0.25f, 0.25f, 0.25f};
  Kernel const kernels[] = {{1, 4, four}, {-1, 1, four}, {0, 0, four}, {1, 3, nullptr}};
  LxImage source({5, 4}, 1);
  Fill(source, Ramp);
  for (Kernel const& k : kernels) {
    SCOPED_TRACE(::testing::Message() << "anchor " << k.anchor << ", length " << k.length);
    LxImage d({5, 4}, 1);
    Fill(d, kNaN);
    d = source.Filter(k);
    EXPECT_TRUE(PixelsAre(d, [](int, int, int) { return kNaN; }));
  }
}

}  // namespace
