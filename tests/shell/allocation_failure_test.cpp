// A render whose image work runs out of memory: the linked-in effect, so that
// the allocator's test seam reaches it.
#include <gtest/gtest.h>

#include "platform/primitives/allocation_faults.h"
#include "shell_test_support.h"

namespace {

using hostsim::Host;
using hostsim::World;

class AllocationFailureTest : public ::testing::TestWithParam<PF_PixelFormat> {
 protected:
  void TearDown() override { primitives_testing::FailAllocationAt(0); }
};

TEST_P(AllocationFailureTest, EachFailedAllocationGivesOutOfMemoryAndEverythingBack) {
  World input(11, 7, GetParam(), 0, 0x40), output(11, 7, GetParam(), 0, 0x99);
  hostsim::Frame frame;
  frame.input = &input;
  frame.output = &output;
  frame.params.luminosity_mode = 1;
  const std::vector<uint8_t> untouched = output.Snapshot();
  const long liveBefore = primitives_testing::LiveAllocations();

  // The frame as a render with every allocation granted writes it.
  std::vector<uint8_t> corrected;
  {
    Host host(&EntryPointFunc);
    ASSERT_EQ(host.RenderFrame(frame).render, PF_Err_NONE);
    corrected = output.Snapshot();
  }
  ASSERT_NE(corrected, untouched);

  // Fail the first allocation of the render, then the second, ... until a
  // render gets through with every allocation granted; that render, after
  // all the failed ones, writes the same frame.
  int failed = 0;
  bool renderedInFull = false;
  for (int n = 1; n < 500 && !renderedInFull; ++n) {
    SCOPED_TRACE(n);
    Host host(&EntryPointFunc);
    ASSERT_EQ(host.SmartPreRender(frame), PF_Err_NONE);
    output.Restore(untouched);
    primitives_testing::FailAllocationAt(n);
    const PF_Err err = host.SmartRender(frame);
    primitives_testing::FailAllocationAt(0);
    host.DisposePreRenderData();
    EXPECT_TRUE(host.Outstanding().empty()) << ::testing::PrintToString(host.Outstanding());
    EXPECT_TRUE(host.Breaches().empty()) << ::testing::PrintToString(host.Breaches());
    EXPECT_EQ(primitives_testing::LiveAllocations(), liveBefore);
    if (err == PF_Err_NONE) {
      renderedInFull = true;
      EXPECT_EQ(output.Snapshot(), corrected) << "the frame after " << failed << " failed renders";
    } else {
      ASSERT_EQ(err, PF_Err_OUT_OF_MEMORY);
      // The write-back is the last step and allocates nothing.
      EXPECT_EQ(output.Snapshot(), untouched);
      ++failed;
    }
  }
  EXPECT_TRUE(renderedInFull) << "no render got through";
  EXPECT_GE(failed, 2);
}

TEST_P(AllocationFailureTest, FrameOfNoPixelsCannotBeAllocated) {
  for (auto [w, h] : {std::pair<A_long, A_long>{0, 5}, {6, 0}}) {
    SCOPED_TRACE(::testing::Message() << w << "x" << h);
    World input(w, h, GetParam()), output(w, h, GetParam());
    hostsim::Frame frame;
    frame.input = &input;
    frame.output = &output;
    Host host(&EntryPointFunc);
    Host::FrameResult r = host.RenderFrame(frame);
    EXPECT_EQ(r.pre_render, PF_Err_NONE);
    EXPECT_EQ(r.render, PF_Err_OUT_OF_MEMORY);
    EXPECT_TRUE(host.Outstanding().empty()) << ::testing::PrintToString(host.Outstanding());
    EXPECT_TRUE(host.Breaches().empty()) << ::testing::PrintToString(host.Breaches());
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, AllocationFailureTest,
                         ::testing::Values(PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB64, PF_PixelFormat_ARGB128));

}  // namespace
