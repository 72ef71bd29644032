// Large planes are kept after release and handed out again, so that a
// frame does not fault in fresh pages for every plane of every frame.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/primitives/allocation_faults.h"
#include "platform/primitives/imaging_primitives.h"
#include "platform/primitives/large_regions.h"

namespace {

using primitives_testing::LiveAllocations;
using primitives_testing::LiveBytes;
using umbrix_primitives::RetainedRegionBytes;

// 1024 x 1200 floats: 4.9 MB, well above the size from which regions are kept.
constexpr int kW = 1024, kH = 1200;

TEST(LargeRegions, AReleasedPlaneIsHandedOutAgainForTheSameSizeAndCountsAsReleased) {
  int step = 0;
  Ipp32f* first = ippiMalloc_32f_C1(kW, kH, &step);
  ASSERT_NE(first, nullptr);
  const long live = LiveAllocations();
  const long long liveBytes = LiveBytes();
  ippiFree(first);
  EXPECT_EQ(LiveAllocations(), live - 1);
  EXPECT_EQ(LiveBytes(), liveBytes - int64_t{step} * kH);
  EXPECT_GE(RetainedRegionBytes(), size_t{4} * kW * kH);

  // The same plane, whole and writable (the sanitizer build checks the extent).
  Ipp32f* again = ippiMalloc_32f_C1(kW, kH, &step);
  ASSERT_EQ(again, first);
  std::memset(again, 0x11, size_t{4} * kW * kH);
  ippiFree(again);
}

TEST(LargeRegions, NeverHandsOutARegionTooSmallAndKeepsTheSameFromFrameToFrame) {
  int step = 0;
  std::vector<Ipp32f*> planes;
  for (int i = 0; i < 3; ++i) planes.push_back(ippiMalloc_32f_C1(kW, kH, &step));
  for (Ipp32f* p : planes) ASSERT_NE(p, nullptr);
  for (Ipp32f* p : planes) ippiFree(p);
  const size_t kept = RetainedRegionBytes();
  EXPECT_GE(kept, size_t{3} * 4 * kW * kH);

  // A taller plane cannot take one of the kept regions; its whole extent
  // must be usable.
  Ipp32f* tall = ippiMalloc_32f_C1(kW, 2 * kH, &step);
  ASSERT_NE(tall, nullptr);
  for (Ipp32f* p : planes) EXPECT_NE(tall, p);
  std::memset(tall, 0x22, size_t{4} * kW * 2 * kH);
  EXPECT_LE(RetainedRegionBytes(), kept);
  ippiFree(tall);

  // Frame after frame of the same planes, nothing more is kept.
  size_t afterFirst = 0;
  for (int frame = 0; frame < 5; ++frame) {
    planes.clear();
    for (int i = 0; i < 3; ++i) planes.push_back(ippiMalloc_32f_C1(kW, kH, &step));
    for (Ipp32f* p : planes) ASSERT_NE(p, nullptr);
    for (Ipp32f* p : planes) ippiFree(p);
    if (frame == 0) afterFirst = RetainedRegionBytes();
    EXPECT_EQ(RetainedRegionBytes(), afterFirst);
  }
}

TEST(LargeRegions, SmallBlocksAreNotKept) {
  const size_t kept = RetainedRegionBytes();
  void* block = ippMalloc(4096);
  ASSERT_NE(block, nullptr);
  ippFree(block);
  EXPECT_EQ(RetainedRegionBytes(), kept);
}

}  // namespace
