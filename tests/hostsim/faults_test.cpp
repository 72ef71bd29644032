/*
 * Drives the fake effect through the simulated host to check call counting and fault injection.
 * The fixture gives a 2x2 ARGB32 input and output and resets the effect's script. One clean run
 * supplies per-call counts, and then each call is failed in turn. Each run checks that the effect
 * saw the fault and, for some calls, that nothing stays outstanding and no breach is logged. Other
 * tests pin how an injected fault counts, fires once, and how null-result faults return success
 * with empty results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "hostsim/host.h"
#include "tests/hostsim/fake_effect.h"

namespace {

using hostsim::FaultKind;
using hostsim::Host;
using hostsim::HostCall;

class Faults : public ::testing::Test {
 protected:
  Faults() : input(2, 2, PF_PixelFormat_ARGB32), output(2, 2, PF_PixelFormat_ARGB32) {
    // Resets the script so each test starts with no misconduct switched on.
    fake::Use();
    frame.input = &input;
    frame.output = &output;
  }
  hostsim::World input, output;
  hostsim::Frame frame;
};

TEST_F(Faults, EveryEntryPointIsCountedByName) {
  Host host(&fake::Entry);
  host.RenderFrame(frame);
  struct Expected {
    HostCall call;
    int count;
  };
  // Three releases: the handle suite in the pre-render and in the disposal, and the world suite in
  // the render. Two pixel-data fetches cover input and output. No parameter setup runs in a frame,
  // so AddParam stays at zero.
  const Expected expected[] = {
      {HostCall::AcquireHandleSuite, 2},  // pre-render and disposal
      {HostCall::AcquireWorldSuite, 1},  {HostCall::ReleaseSuite, 3},       {HostCall::NewHandle, 1},
      {HostCall::LockHandle, 1},         {HostCall::UnlockHandle, 1},       {HostCall::DisposeHandle, 1},
      {HostCall::CheckoutParam, 4},      {HostCall::CheckinParam, 4},       {HostCall::CheckoutLayer, 1},
      {HostCall::CheckoutLayerPixels, 1}, {HostCall::CheckinLayerPixels, 1}, {HostCall::CheckoutOutput, 1},
      {HostCall::GetPixelFormat, 1},     {HostCall::GetPixelData8, 2},      {HostCall::AddParam, 0},
  };
  for (const auto& e : expected) EXPECT_EQ(host.Calls(e.call), e.count) << hostsim::HostCallName(e.call);
  // ResetCounts zeroes every counter, so a later run counts from scratch.
  host.ResetCounts();
  EXPECT_EQ(host.Calls(HostCall::CheckoutParam), 0);
  EXPECT_STREQ(hostsim::HostCallName(HostCall::Log), "Log");
}

// Run once, then fail every call of every entry in turn: each failure
// reaches the effect as the injected code or as the null result, and what a
// failed call hands back to the host is still taken back.
TEST_F(Faults, SweepFailsEachCallInTurn) {
  Host counting(&fake::Entry);
  counting.RenderFrame(frame);
  // counts[c] is how often call c happened in a clean frame; each of those occurrences is then
  // failed once, in a fresh host.
  const auto counts = counting.AllCalls();
  const PF_Err code = 1234;
  int injected = 0;
  for (std::size_t c = 0; c < hostsim::kHostCallCount; ++c) {
    const auto call = static_cast<HostCall>(c);
    for (int n = 1; n <= counts[c]; ++n) {
      SCOPED_TRACE(std::string(hostsim::HostCallName(call)) + " #" + std::to_string(n));
      fake::Use();
      Host host(&fake::Entry);
      // Only the n-th occurrence of this call fails, with code 1234.
      host.InjectFault(call, n, code);
      const Host::FrameResult result = host.RenderFrame(frame);
      ++injected;
      const auto& seen = fake::Current().results;
      // True if any recorded host result carried the injected code.
      const bool reported = std::find(seen.begin(), seen.end(), code) != seen.end();
      switch (call) {
        case HostCall::NewHandle:
        case HostCall::LockHandle:
          // The null handle or address: the effect gives up the frame for
          // want of memory, and the code appears nowhere.
          EXPECT_FALSE(reported);
          EXPECT_EQ(result.pre_render, PF_Err_OUT_OF_MEMORY);
          EXPECT_FALSE(result.rendered);
          break;
        case HostCall::UnlockHandle:
        case HostCall::DisposeHandle:
          // No result to carry the fault: the frame goes through.
          EXPECT_FALSE(reported);
          EXPECT_EQ(result.pre_render, PF_Err_NONE);
          EXPECT_TRUE(result.rendered);
          EXPECT_EQ(result.render, PF_Err_NONE);
          break;
        default:
          EXPECT_TRUE(reported);
      }
      switch (call) {
        case HostCall::NewHandle:
        case HostCall::LockHandle:
        case HostCall::UnlockHandle:
        case HostCall::DisposeHandle:
        case HostCall::ReleaseSuite:
        case HostCall::CheckinParam:
          // The effect gave everything back, failed calls included.
          EXPECT_TRUE(host.Outstanding().empty()) << ::testing::PrintToString(host.Outstanding());
          EXPECT_TRUE(host.Breaches().empty()) << ::testing::PrintToString(host.Breaches());
          break;
        default:
          break;
      }
      // The call was made at least n times, so the fault did fire.
      EXPECT_GE(host.Calls(call), n);
    }
  }
  // A floor on the number of single-fault runs, so an empty count table cannot let the sweep pass
  // with nothing run.
  EXPECT_GT(injected, 20);
}

TEST_F(Faults, NthCountsFromTheInjectionAndFiresOnce) {
  Host host(&fake::Entry);
  host.RenderFrame(frame);  // four parameter checkouts already made
  // n counts calls made after the injection, so the next frame's second checkout fails: 4 earlier
  // plus 2 gives 6 in all.
  host.InjectFault(HostCall::CheckoutParam, 2, 77);
  fake::Use();
  EXPECT_EQ(host.RenderFrame(frame).pre_render, 77);
  EXPECT_EQ(host.Calls(HostCall::CheckoutParam), 6);
  fake::Use();
  // The fault has already fired, so this frame succeeds, and nothing from the failed frame stays
  // held.
  EXPECT_EQ(host.RenderFrame(frame).pre_render, 0);
  EXPECT_TRUE(host.Outstanding().empty());
}

TEST_F(Faults, NullResultsReportSuccessWithoutAnything) {
  Host host(&fake::Entry);
  // NullResult faults make the call return 0 but hand back null.
  host.InjectFault(HostCall::AcquireWorldSuite, 1, 0, FaultKind::NullResult);
  host.InjectFault(HostCall::GetPixelData8, 1, 0, FaultKind::NullResult);
  host.InjectFault(HostCall::NewHandle, 1, 0, FaultKind::NullResult);
  // The lambda runs as the effect's body for an about command, calling the host's callbacks
  // directly.
  host.Run(PF_Cmd_ABOUT, nullptr, [&](PF_InData* in, PF_OutData*, void*) {
    // Pre-set to a non-null value, so a null afterwards proves the host wrote it.
    const void* suite = &suite;
    EXPECT_EQ(in->pica_basicP->AcquireSuite(kPFWorldSuite, 2, &suite), 0);
    EXPECT_EQ(suite, nullptr);
    // The hold stands: the effect must still give it back.
    EXPECT_EQ(in->pica_basicP->ReleaseSuite(kPFWorldSuite, 2), 0);

    PF_Pixel8* pixels = reinterpret_cast<PF_Pixel8*>(&suite);
    EXPECT_EQ(in->utils->get_pixel_data8(input.Get(), nullptr, &pixels), 0);
    EXPECT_EQ(pixels, nullptr);

    // The handle suite itself is not faulted, only new_handle, which returns null.
    in->pica_basicP->AcquireSuite(kPFHandleSuite, 2, &suite);
    EXPECT_EQ(static_cast<const PF_HandleSuite2*>(suite)->host_new_handle(8), nullptr);
    in->pica_basicP->ReleaseSuite(kPFHandleSuite, 2);
    return PF_Err(0);
  });
  // Once the world suite is released, the null results leave nothing held.
  EXPECT_TRUE(host.Outstanding().empty());
  EXPECT_TRUE(host.Breaches().empty());
}

TEST_F(Faults, FailedPixelFormatQueryCanSucceedWithoutAFormat) {
  Host host(&fake::Entry);
  // The query returns 0 yet leaves the format untouched, so a caller has to check the value as
  // well as the code.
  host.InjectFault(HostCall::GetPixelFormat, 1, 0, FaultKind::NullResult);
  host.Run(PF_Cmd_ABOUT, nullptr, [&](PF_InData* in, PF_OutData*, void*) {
    const void* s = nullptr;
    in->pica_basicP->AcquireSuite(kPFWorldSuite, 2, &s);
    PF_PixelFormat f = PF_PixelFormat_INVALID;
    EXPECT_EQ(static_cast<const PF_WorldSuite2*>(s)->PF_GetPixelFormat(input.Get(), &f), 0);
    EXPECT_EQ(f, PF_PixelFormat_INVALID);
    in->pica_basicP->ReleaseSuite(kPFWorldSuite, 2);
    return PF_Err(0);
  });
  EXPECT_TRUE(host.Breaches().empty());
}

}  // namespace
