// Plane and block allocation, and the fault seam over both.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>

#include "platform/primitives/allocation_faults.h"
#include "platform/primitives/imaging_primitives.h"

namespace primitives_testing {
namespace {

// Every plane and every block the allocator grants must start on a 64-byte boundary.
bool Aligned64(const void* p) { return reinterpret_cast<uintptr_t>(p) % 64 == 0; }

TEST(PlaneAllocation, StepIsTheRowRoundedUpTo64BytesAndTheWholePlaneIsUsable) {
  struct Case {
    int width, height, step;
  };
  // The step is the row's bytes rounded up to 64: 17 floats are 68 bytes and step 128, 33 floats
  // are 132 bytes and step 192, and 3840 floats are already 15360.
  for (const Case& c : {Case{1, 1, 64}, Case{15, 3, 64}, Case{16, 2, 64}, Case{17, 2, 128}, Case{33, 5, 192},
                        Case{3840, 2, 15360}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const long live = LiveAllocations();
    int step = -1;
    Ipp32f* plane = ippiMalloc_32f_C1(c.width, c.height, &step);
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(step, c.step);
    EXPECT_TRUE(Aligned64(plane));
    EXPECT_EQ(LiveAllocations(), live + 1);
    // Writing step times height bytes touches the padding at the end of each row as well as the
    // pixels.
    std::memset(plane, 0x5A, static_cast<size_t>(step) * c.height);  // the sanitizer build checks the extent
    ippiFree(plane);
    EXPECT_EQ(LiveAllocations(), live);
  }
}

TEST(PlaneAllocation, RefusesBadSidesAndPlanesOf2GiBOrMore) {
  struct Case {
    const char* what;
    int width, height;
  };
  // A 16-float row has step 64, and 64 times 2^25 is exactly 2^31, which is refused. A row of 2^29
  // floats is 2^31 bytes. INT_MAX floats times 4 bytes overflow a 32-bit step.
  const Case cases[] = {
      {"zero width", 0, 4},
      {"zero height", 4, 0},
      {"negative width", -1, 4},
      {"negative height", 4, INT_MIN},
      {"step times height exactly 2^31", 16, 1 << 25},
      {"one row of 2^31 bytes", 1 << 29, 1},
      {"step overflowing 32 bits", INT_MAX, 1},
      {"both sides huge", INT_MAX, INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const long live = LiveAllocations();
    // The sentinel shows that a refused call leaves the caller's step unwritten.
    int step = 12345;
    EXPECT_EQ(ippiMalloc_32f_C1(c.width, c.height, &step), nullptr);
    EXPECT_EQ(step, 12345);
    EXPECT_EQ(LiveAllocations(), live);
  }
}

TEST(PlaneAllocation, APlaneJustUnder2GiBIsGranted) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator spends seconds on a 2 GiB block";
#endif
  int step = 0;
  // 64 bytes times (2^25 - 1) rows is 2^31 - 64 bytes, the largest plane under the limit at this
  // width.
  Ipp32f* plane = ippiMalloc_32f_C1(16, (1 << 25) - 1, &step);
  ASSERT_NE(plane, nullptr);  // address space only: never touched
  EXPECT_EQ(step, 64);
  ippiFree(plane);
}

TEST(BlockAllocation, AlignedForAnyPositiveSizeAndNullOtherwise) {
  for (int bytes : {1, 3, 63, 64, 65, 1000}) {
    const long live = LiveAllocations();
    void* block = ippMalloc(bytes);
    ASSERT_NE(block, nullptr) << bytes;
    EXPECT_TRUE(Aligned64(block));
    std::memset(block, 0, static_cast<size_t>(bytes));
    EXPECT_EQ(LiveAllocations(), live + 1);
    ippFree(block);
    EXPECT_EQ(LiveAllocations(), live);
  }
  // Zero and negative sizes give null, and freeing null changes no count.
  for (int bytes : {0, -1, INT_MIN}) EXPECT_EQ(ippMalloc(bytes), nullptr) << bytes;
  const long live = LiveAllocations();
  ippFree(nullptr);
  ippiFree(nullptr);
  EXPECT_EQ(LiveAllocations(), live);
}

TEST(AllocationFaults, TheNthCallOfEitherAllocatorFailsOnce) {
  const long live = LiveAllocations();
  int step = 0;
  // Calls to both allocators share one count: ippMalloc is call 1, the first plane is call 2, and
  // the second plane is call 3, which fails.
  FailAllocationAt(3);
  void* first = ippMalloc(8);
  Ipp32f* second = ippiMalloc_32f_C1(4, 4, &step);
  // The step is reset so that the failing call can be seen to leave it alone.
  step = -7;
  Ipp32f* third = ippiMalloc_32f_C1(4, 4, &step);
  void* fourth = ippMalloc(8);
  EXPECT_NE(first, nullptr);
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(third, nullptr);
  EXPECT_EQ(step, -7);
  EXPECT_NE(fourth, nullptr);  // one-shot
  EXPECT_EQ(LiveAllocations(), live + 3);
  ippFree(first);
  ippiFree(second);
  ippFree(fourth);
  EXPECT_EQ(LiveAllocations(), live);
}

TEST(AllocationFaults, RefusedCallsCountAndZeroDisarms) {
  FailAllocationAt(2);
  // A refused call still counts, so the fault armed for call 2 falls on the next call.
  EXPECT_EQ(ippMalloc(0), nullptr);  // refused, and the first call
  EXPECT_EQ(ippMalloc(8), nullptr);  // the armed fault
  FailAllocationAt(1);
  // Arming with 0 replaces the fault armed for call 1, so the next allocation succeeds.
  FailAllocationAt(0);
  void* block = ippMalloc(8);
  EXPECT_NE(block, nullptr);
  ippFree(block);
}

}  // namespace
}  // namespace primitives_testing
