// The image itself: construction, ownership, copying, shaping, growth, the
// plane-0 view, and what every allocation failure leaves behind.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "image_test_util.h"

namespace {

using image_test::AllocationTest;
using image_test::At;
using image_test::Fill;
using image_test::PaddingIs;
using image_test::PixelsAre;
using image_test::Ramp;
using image_test::SamePixels;
using primitives_testing::FailAllocationAt;

constexpr IppiSize kSize{5, 3};

class LxImageTest : public AllocationTest {};

// Lends some of one image's planes to another image of the same size for
// its lifetime, so that the borrower shares exactly those planes with the
// lender; the borrower gets its own back before anyone releases them.
class LentPlanes {
 public:
  LentPlanes(LxImage& borrower, LxImage const& lender, std::vector<int> planes) : borrower_(borrower) {
    for (int i : planes) {
      own_.push_back({i, borrower.layers[i]});
      borrower.layers[i] = lender.layers[i];
    }
  }
  ~LentPlanes() {
    for (auto const& [i, plane] : own_) borrower_.layers[i] = plane;
  }
  LentPlanes(LentPlanes const&) = delete;
  LentPlanes& operator=(LentPlanes const&) = delete;

 private:
  LxImage& borrower_;
  std::vector<std::pair<int, float*>> own_;
};

TEST_F(LxImageTest, EmptyAndZeroPlaneImagesAllocateNoPlanes) {
  {
    LxImage empty;
    EXPECT_EQ(empty.numLayers, 0);
    EXPECT_EQ(empty.layers, nullptr);
    EXPECT_EQ(empty.steps, nullptr);
    EXPECT_EQ(empty.roiSize.width, 0);
    EXPECT_EQ(empty.roiSize.height, 0);
    EXPECT_TRUE(empty.ownsLayers);
  }
  // With no planes any size is accepted, even one no plane could have.
  for (IppiSize size : {IppiSize{7, 2}, IppiSize{0, 0}, IppiSize{-3, 16384}, IppiSize{16384, 32768}}) {
    LxImage none(size, 0);
    EXPECT_EQ(none.numLayers, 0);
    EXPECT_NE(none.layers, nullptr);
    EXPECT_NE(none.steps, nullptr);
    EXPECT_EQ(none.roiSize.width, size.width);
    EXPECT_EQ(none.roiSize.height, size.height);
    EXPECT_TRUE(none.ownsLayers);
    EXPECT_EQ(Live(), 0);
  }
}

TEST_F(LxImageTest, RowStepIsFourBytesPerPixelRoundedUpTo64) {
  struct Case {
    int width;
    int step;
  };
  for (Case c : {Case{1, 64}, Case{16, 64}, Case{17, 128}, Case{32, 128}, Case{33, 192}, Case{100, 448}}) {
    LxImage image({c.width, 2}, 3);
    EXPECT_EQ(Live(), 3);
    EXPECT_TRUE(image.ownsLayers);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(image.steps[i], c.step) << "width " << c.width << " plane " << i;
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(image.layers[i]) % 64, 0u);
    }
  }
}

TEST_F(LxImageTest, SizeNoPlaneCanHaveIsRefusedAndLeavesNothing) {
  // The last one is a 65536-byte step times 32768 rows, 2^31 bytes: refused
  // however much memory is free.
  for (IppiSize size : {IppiSize{0, 4}, IppiSize{4, 0}, IppiSize{-1, 4}, IppiSize{4, -1}, IppiSize{16384, 32768}}) {
    EXPECT_THROW(LxImage(size, 1), NO_MEMORY_ERROR) << size.width << " x " << size.height;
    EXPECT_THROW(LxImage(size, 3), NO_MEMORY_ERROR);
    EXPECT_EQ(Live(), 0);
  }
}

TEST_F(LxImageTest, ConstructorsFailingPartWayReleaseEverything) {
  LxImage source(kSize, 3);
  Fill(source, Ramp);
  long const before = Live();

  FailAllocationAt(2);
  EXPECT_THROW(LxImage(kSize, 3), NO_MEMORY_ERROR);
  EXPECT_EQ(Live(), before);

  FailAllocationAt(3);
  EXPECT_THROW(LxImage copy(source), NO_MEMORY_ERROR);
  EXPECT_EQ(Live(), before);

  FailAllocationAt(2);
  EXPECT_THROW(LxImage fromRecord(source * 2.0f), NO_MEMORY_ERROR);
  EXPECT_EQ(Live(), before);

  // The source is untouched by all of it.
  EXPECT_TRUE(PixelsAre(source, Ramp));
}

TEST_F(LxImageTest, ImageMallocFailingLeavesNullsInEveryEntryAskedFor) {
  float* layers[4];
  int steps[4];
  float sentinel = 0.0f;
  for (float*& p : layers) p = &sentinel;
  FailAllocationAt(3);
  EXPECT_THROW(ImageMalloc(layers, steps, 3, kSize), NO_MEMORY_ERROR);
  EXPECT_EQ(layers[0], nullptr);
  EXPECT_EQ(layers[1], nullptr);
  EXPECT_EQ(layers[2], nullptr);
  EXPECT_EQ(layers[3], &sentinel);  // not asked for
  EXPECT_EQ(Live(), 0);

  ImageMalloc(layers, steps, 0, kSize);  // nothing to do
  ImageMalloc(layers, steps, -2, kSize);
  EXPECT_EQ(layers[0], nullptr);
  EXPECT_EQ(Live(), 0);
}

TEST_F(LxImageTest, ImageMallocOnAnImageFillsItsOwnArrays) {
  LxImage image(kSize, 2);
  for (int i = 0; i < 2; ++i) ippiFree(image.layers[i]);
  image.layers[0] = image.layers[1] = nullptr;
  ImageMalloc(image);
  EXPECT_EQ(Live(), 2);
  ASSERT_NE(image.layers[0], nullptr);
  ASSERT_NE(image.layers[1], nullptr);
  EXPECT_EQ(image.steps[1], 64);
}

TEST_F(LxImageTest, CopyIsDeepAndOwning) {
  LxImage source({20, 3}, 3);
  Fill(source, Ramp);
  LxImage copy(source);
  EXPECT_EQ(Live(), 6);
  EXPECT_EQ(copy.numLayers, 3);
  EXPECT_EQ(copy.roiSize.width, 20);
  EXPECT_EQ(copy.roiSize.height, 3);
  EXPECT_TRUE(copy.ownsLayers);
  for (int i = 0; i < 3; ++i) EXPECT_NE(copy.layers[i], source.layers[i]);
  EXPECT_TRUE(SamePixels(copy, source));

  Fill(copy, -1.0f);
  EXPECT_TRUE(PixelsAre(source, Ramp));

  LxImage empty;
  LxImage copyOfEmpty(empty);
  EXPECT_EQ(copyOfEmpty.numLayers, 0);
  EXPECT_TRUE(copyOfEmpty.ownsLayers);
}

TEST_F(LxImageTest, ViewSharesTheArraysAndWritesThroughToPlaneZero) {
  LxImage image(kSize, 3);
  Fill(image, Ramp);
  {
    LxImage view = image.Layer1();
    EXPECT_FALSE(view.ownsLayers);
    EXPECT_EQ(view.numLayers, 1);
    EXPECT_EQ(view.layers, image.layers);
    EXPECT_EQ(view.steps, image.steps);
    EXPECT_EQ(view.roiSize.width, kSize.width);
    EXPECT_EQ(view.roiSize.height, kSize.height);
    Fill(view, 7.0f);
  }
  // The view's end released nothing; plane 0 holds what was written through it.
  EXPECT_EQ(Live(), 3);
  EXPECT_TRUE(PixelsAre(image, [](int i, int x, int y) { return i == 0 ? 7.0f : Ramp(i, x, y); }));
}

TEST_F(LxImageTest, CopyOfAViewOwnsACopyOfPlaneZeroOnly) {
  LxImage image(kSize, 3);
  Fill(image, Ramp);
  LxImage view = image.Layer1();
  LxImage copy(view);
  EXPECT_TRUE(copy.ownsLayers);
  EXPECT_EQ(copy.numLayers, 1);
  EXPECT_NE(copy.layers, image.layers);
  EXPECT_NE(copy.layers[0], image.layers[0]);
  EXPECT_TRUE(PixelsAre(copy, Ramp));
  EXPECT_EQ(Live(), 4);
}

TEST_F(LxImageTest, AssignmentShapesAnEmptyDestinationLikeTheSource) {
  LxImage source({20, 3}, 3);
  Fill(source, Ramp);
  LxImage destination;
  destination = source;
  EXPECT_EQ(destination.numLayers, 3);
  EXPECT_EQ(destination.roiSize.width, 20);
  EXPECT_EQ(destination.roiSize.height, 3);
  EXPECT_TRUE(destination.ownsLayers);
  EXPECT_EQ(destination.steps[2], 128);
  EXPECT_NE(destination.layers[0], source.layers[0]);
  EXPECT_TRUE(SamePixels(destination, source));

  // An image with zero-length arrays is empty too.
  LxImage zeroPlanes({9, 9}, 0);
  zeroPlanes = source;
  EXPECT_EQ(zeroPlanes.numLayers, 3);
  EXPECT_EQ(zeroPlanes.roiSize.width, 20);
  EXPECT_TRUE(SamePixels(zeroPlanes, source));
}

TEST_F(LxImageTest, AssignmentIntoAShapedImageKeepsItsShape) {
  LxImage source({8, 4}, 3);
  Fill(source, Ramp);

  // Smaller and with an extra plane: only its own rectangle of planes 0-2 is
  // written, from the source's top-left corner.
  LxImage destination({3, 2}, 4);
  Fill(destination, -1.0f);
  image_test::FillPadding(destination, 99.0f);
  float* const plane0 = destination.layers[0];
  destination = source;
  EXPECT_EQ(destination.numLayers, 4);
  EXPECT_EQ(destination.roiSize.width, 3);
  EXPECT_EQ(destination.roiSize.height, 2);
  EXPECT_EQ(destination.layers[0], plane0);
  EXPECT_TRUE(PixelsAre(destination, [](int i, int x, int y) { return i < 3 ? Ramp(i, x, y) : -1.0f; }));
  EXPECT_TRUE(PaddingIs(destination, 99.0f));

  // Nothing to copy from an image with no planes.
  destination = LxImage();
  EXPECT_TRUE(PixelsAre(destination, [](int i, int x, int y) { return i < 3 ? Ramp(i, x, y) : -1.0f; }));

  // Onto itself nothing changes, not even where the planes are.
  float* const* const arrays = source.layers;
  float* const planes[3] = {source.layers[0], source.layers[1], source.layers[2]};
  LxImage const& alias = source;
  source = alias;
  EXPECT_EQ(source.layers, arrays);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(source.layers[i], planes[i]);
  EXPECT_TRUE(PixelsAre(source, Ramp));
}

// A destination that holds some of the source's very planes leaves those
// as they are and still copies every other plane, before and after them.
TEST_F(LxImageTest, AssignmentCopiesEveryPlaneItDoesNotShareWithTheSource) {
  struct Case {
    char const* name;
    std::vector<int> shared;
  };
  Case const cases[] = {{"plane 0", {0}}, {"plane 1", {1}}, {"planes 0 and 1", {0, 1}}, {"every plane", {0, 1, 2}}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    LxImage source(kSize, 3);
    Fill(source, Ramp);
    LxImage destination(kSize, 3);
    Fill(destination, -1.0f);
    {
      LentPlanes lent(destination, source, c.shared);
      destination = source;
    }
    EXPECT_TRUE(PixelsAre(source, Ramp));
    // With its own planes back: those lent out were no copy's target.
    auto const shared = [&c](int i) { return std::find(c.shared.begin(), c.shared.end(), i) != c.shared.end(); };
    EXPECT_TRUE(PixelsAre(destination, [&](int i, int x, int y) { return shared(i) ? -1.0f : Ramp(i, x, y); }));
  }
}

TEST_F(LxImageTest, AssignmentToAViewWritesEveryPlaneOfTheViewedImage) {
  LxImage source(kSize, 3);
  Fill(source, Ramp);
  LxImage viewed(kSize, 3);
  Fill(viewed, 0.0f);
  LxImage view = viewed.Layer1();
  view = source;
  EXPECT_TRUE(SamePixels(viewed, source));
  // The view onto its own image: every plane onto itself, none moved.
  float* const planes[3] = {viewed.layers[0], viewed.layers[1], viewed.layers[2]};
  view = viewed;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(viewed.layers[i], planes[i]);
  EXPECT_TRUE(PixelsAre(viewed, Ramp));

  // From an image sharing plane 0 with the viewed one: plane 0 is left as
  // it is, planes 1 and 2 of the viewed image are still written.
  LxImage other(kSize, 3);
  Fill(other, [](int i, int x, int y) { return -Ramp(i, x, y); });
  {
    LentPlanes lent(other, viewed, {0});
    view = other;
  }
  EXPECT_TRUE(PixelsAre(viewed, [](int i, int x, int y) { return i == 0 ? Ramp(i, x, y) : -Ramp(i, x, y); }));
}

TEST_F(LxImageTest, ShapingFailuresLeaveAnEmptyImageWithoutArrays) {
  LxImage source(kSize, 3);
  Fill(source, Ramp);
  long const before = Live();

  LxImage assigned({4, 4}, 0);
  FailAllocationAt(2);
  EXPECT_THROW(assigned = source, NO_MEMORY_ERROR);
  EXPECT_EQ(assigned.numLayers, 0);
  EXPECT_EQ(assigned.layers, nullptr);
  EXPECT_EQ(assigned.steps, nullptr);
  EXPECT_EQ(Live(), before);

  LxImage initialised;
  FailAllocationAt(3);
  EXPECT_THROW(initialised.Init(source), NO_MEMORY_ERROR);
  EXPECT_EQ(initialised.numLayers, 0);
  EXPECT_EQ(initialised.layers, nullptr);
  EXPECT_EQ(initialised.steps, nullptr);
  EXPECT_EQ(Live(), before);

  // The image is still usable afterwards.
  initialised.Init(source);
  EXPECT_EQ(initialised.numLayers, 3);
  EXPECT_EQ(initialised.roiSize.width, kSize.width);
  EXPECT_EQ(initialised.roiSize.height, kSize.height);
  EXPECT_EQ(Live(), before + 3);
}

TEST_F(LxImageTest, InitOnAnImageWithPlanesReplacesThemWithoutLeaking) {
  LxImage source({20, 2}, 2);
  LxImage image(kSize, 3);
  image.Init(source);
  EXPECT_EQ(image.numLayers, 2);
  EXPECT_EQ(image.roiSize.width, 20);
  EXPECT_EQ(Live(), 4);
  image.Init(image);
  EXPECT_EQ(image.numLayers, 2);
  EXPECT_EQ(Live(), 4);
}

TEST_F(LxImageTest, ExpendAddsPlanesOfItsOwnSizeAndKeepsTheOldOnes) {
  LxImage image(kSize, 1);
  Fill(image, Ramp);
  float* const plane0 = image.layers[0];
  int const step0 = image.steps[0];
  LxImage other({40, 9}, 3);

  image.Expend(other);
  EXPECT_EQ(image.numLayers, 3);
  EXPECT_EQ(image.layers[0], plane0);
  EXPECT_EQ(image.steps[0], step0);
  EXPECT_EQ(image.roiSize.width, kSize.width);
  EXPECT_EQ(image.roiSize.height, kSize.height);
  EXPECT_EQ(image.steps[1], 64);
  EXPECT_EQ(image.steps[2], 64);
  EXPECT_EQ(Live(), 6);
  EXPECT_TRUE(PixelsAre(image.Layer1(), Ramp));

  // Fewer or as many planes: nothing changes, not even the arrays.
  float** const layers = image.layers;
  for (int planes : {1, 3}) {
    LxImage smaller(kSize, planes);
    image.Expend(smaller);
    EXPECT_EQ(image.numLayers, 3);
    EXPECT_EQ(image.layers, layers);
  }
  EXPECT_EQ(Live(), 6);
}

TEST_F(LxImageTest, ExpendFailingLeavesTheImageExactlyAsItWas) {
  LxImage image(kSize, 1);
  Fill(image, Ramp);
  float** const layers = image.layers;
  int* const steps = image.steps;
  float* const plane0 = image.layers[0];
  LxImage other(kSize, 4);
  long const before = Live();

  FailAllocationAt(2);
  EXPECT_THROW(image.Expend(other), NO_MEMORY_ERROR);
  EXPECT_EQ(image.numLayers, 1);
  EXPECT_EQ(image.layers, layers);
  EXPECT_EQ(image.steps, steps);
  EXPECT_EQ(image.layers[0], plane0);
  EXPECT_TRUE(PixelsAre(image, Ramp));
  EXPECT_EQ(Live(), before);
}

TEST_F(LxImageTest, ConstructionFromARecordHoldsTheResult) {
  LxImage source({20, 2}, 3);
  Fill(source, Ramp);
  LxImage doubled(source * 2.0f);
  EXPECT_TRUE(doubled.ownsLayers);
  EXPECT_EQ(doubled.numLayers, 3);
  EXPECT_EQ(doubled.roiSize.width, 20);
  EXPECT_EQ(doubled.roiSize.height, 2);
  EXPECT_TRUE(PixelsAre(doubled, [](int i, int x, int y) { return 2.0f * Ramp(i, x, y); }));
  EXPECT_EQ(Live(), 6);

  LxImage noPlanes({6, 7}, 0);
  LxImage fromEmpty(-noPlanes);
  EXPECT_EQ(fromEmpty.numLayers, 0);
  EXPECT_EQ(fromEmpty.roiSize.width, 6);
  EXPECT_EQ(fromEmpty.roiSize.height, 7);
}

}  // namespace
