// Byte accounting of the allocator: what the frame benchmark's peak-memory
// figures stand on.
#include <gtest/gtest.h>

#include "platform/primitives/allocation_faults.h"
#include "platform/primitives/imaging_primitives.h"

namespace primitives_testing {
namespace {

TEST(AllocationBytes, LiveBytesFollowPlanesAndBlocksAndPeakKeepsTheHighestPoint) {
  const long long base = LiveBytes();
  ResetPeakBytes();
  EXPECT_EQ(PeakBytes(), base);

  int step = 0;
  Ipp32f* plane = ippiMalloc_32f_C1(17, 3, &step);  // padded rows count: 128 bytes each
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(LiveBytes(), base + 3 * 128);
  void* block = ippMalloc(1000);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(LiveBytes(), base + 384 + 1000);

  ippiFree(plane);
  EXPECT_EQ(LiveBytes(), base + 1000);
  EXPECT_EQ(PeakBytes(), base + 1384);

  // The peak restarts from what is live, not from zero.
  ResetPeakBytes();
  EXPECT_EQ(PeakBytes(), base + 1000);
  ippFree(block);
  EXPECT_EQ(LiveBytes(), base);
  EXPECT_EQ(PeakBytes(), base + 1000);
}

TEST(AllocationBytes, RefusedAndFailedAllocationsCountNothing) {
  const long long base = LiveBytes();
  ResetPeakBytes();
  int step = 0;
  EXPECT_EQ(ippiMalloc_32f_C1(0, 5, &step), nullptr);
  EXPECT_EQ(ippMalloc(-4), nullptr);
  FailAllocationAt(1);
  EXPECT_EQ(ippiMalloc_32f_C1(8, 8, &step), nullptr);
  ippiFree(nullptr);
  ippFree(nullptr);
  EXPECT_EQ(LiveBytes(), base);
  EXPECT_EQ(PeakBytes(), base);
}

}  // namespace
}  // namespace primitives_testing
