// Every host call of a frame made to fail in turn: the result is exactly the
// first error, nothing escapes, the output is written only by a render that
// got that far, and the host gets back everything it lent.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "shell_test_support.h"

namespace {

using hostsim::FaultKind;
using hostsim::Host;
using hostsim::HostCall;
using hostsim::kHostCallCount;
using hostsim::World;
using shell_testing::EffectEntry;
using shell_testing::EffectFrom;

using CallCounts = std::array<int, kHostCallCount>;
// Expect uses it wherever the effect passes a host error through unchanged, so it must differ from
// every code the effect makes itself.
constexpr PF_Err kHostCode = 0x4D2;  // what a failing host call reports

// The command of the frame that the nth call falls in, worked out from the clean frame's per-phase
// counts.
enum class Phase { PreRender, Render, Disposal };

struct Expected {
  std::optional<PF_Err> preRender;  // unset: the call's phase did not fail
  std::optional<PF_Err> render;     // unset: no code required (see Log)
  // Pristine: the output must still hold its fill; Rendered: it must equal the clean frame;
  // Unchecked: it is not compared.
  enum class Output { Pristine, Rendered, Unchecked } output = Output::Rendered;
  const char* message = nullptr;  // the text left in return_msg, if any
  bool handleLeft = false;
};

// A null result means something only where a call hands back a pointer.
bool HasNullResult(HostCall call) {
  // Only calls that hand back a pointer are also swept with a NullResult fault; the rest are tried
  // with Error alone.
  switch (call) {
    case HostCall::AcquireHandleSuite:
    case HostCall::AcquireWorldSuite:
    case HostCall::AcquirePixelDataSuite:
    case HostCall::NewHandle:
    case HostCall::LockHandle:
    case HostCall::CheckoutLayerPixels:
    case HostCall::CheckoutOutput:
    case HostCall::GetPixelData8:
    case HostCall::GetPixelData16:
    case HostCall::GetPixelDataFloat:
      return true;
    default:
      return false;
  }
}

Expected Expect(HostCall call, Phase phase, FaultKind kind) {
  // A null-result fault carries no error code, so code is zero for it.
  const PF_Err code = kind == FaultKind::Error ? kHostCode : PF_Err_NONE;
  Expected e;
  // These pre-render failures end the frame with the given code; render never runs, so the output
  // keeps its fill.
  if (phase == Phase::PreRender) {
    switch (call) {
      case HostCall::AcquireHandleSuite: e.preRender = PF_Err_BAD_CALLBACK_PARAM; break;
      case HostCall::NewHandle: e.preRender = PF_Err_OUT_OF_MEMORY; break;
      case HostCall::LockHandle: e.preRender = PF_Err_INTERNAL_STRUCT_DAMAGED; break;
      case HostCall::CheckoutParam:
      case HostCall::CheckinParam:
      case HostCall::CheckoutLayer: e.preRender = code; break;
      // Any other pre-render call failing must not affect the frame; returning here keeps output
      // at its default, Rendered.
      default: e.preRender = PF_Err_NONE; e.render = PF_Err_NONE; return e;  // given back, nothing to report
    }
    e.output = Expected::Output::Pristine;
    return e;
  }
  e.preRender = PF_Err_NONE;
  // Disposal failures never change either result; only a missing Handle Suite leaves the
  // pre-render handle with the host.
  if (phase == Phase::Disposal) {
    e.render = PF_Err_NONE;
    // Without the Handle Suite the handle cannot be given back.
    e.handleLeft = call == HostCall::AcquireHandleSuite;
    return e;
  }
  // A render failure leaves the output as filled, except in the cases below that set Rendered
  // again.
  e.output = Expected::Output::Pristine;
  switch (call) {
    case HostCall::AcquireHandleSuite:
    case HostCall::AcquirePixelDataSuite: e.render = PF_Err_BAD_CALLBACK_PARAM; break;
    case HostCall::LockHandle: e.render = PF_Err_INTERNAL_STRUCT_DAMAGED; break;
    case HostCall::CheckoutLayerPixels:
    // A null pixel pointer is reported as damaged structure; an error code passes through as it
    // is.
    case HostCall::CheckoutOutput: e.render = kind == FaultKind::Error ? code : PF_Err_INTERNAL_STRUCT_DAMAGED; break;
    case HostCall::GetPixelFormat: e.render = code; break;
    case HostCall::GetPixelData8:
    case HostCall::GetPixelData16:
    case HostCall::GetPixelDataFloat: e.render = kind == FaultKind::Error ? code : PF_Err_BAD_CALLBACK_PARAM; break;
    case HostCall::AcquireWorldSuite:
      e.render = PF_Err_BAD_CALLBACK_PARAM;
      e.message = "Couldn't load suite.";
      break;
    // render stays unset, so any code is accepted.
    case HostCall::Log: e.output = Expected::Output::Unchecked; break;  // the values are the host's business
    // Check-in comes after the write-back, so the output is already rendered while the check-in's
    // code is still the result.
    case HostCall::CheckinLayerPixels:
      e.render = code;
      e.output = Expected::Output::Rendered;
      break;
    case HostCall::ReleaseSuite:
      // A suite the host will not take back is no failure of the frame.
      e.output = Expected::Output::Rendered;
      e.render = PF_Err_NONE;
      break;
    default:
      e.render = PF_Err_NONE;
      e.output = Expected::Output::Rendered;
  }
  return e;
}

struct Format {
  const char* name;
  PF_PixelFormat code;
};

class FaultSweepTest : public ::testing::TestWithParam<Format> {
 protected:
  // Input and output get different fill bytes so an unwritten output is told apart; pristine must
  // be declared after output, because it is initialised from output's snapshot.
  FaultSweepTest()
      : module(EffectFrom::Module),
        input(6, 4, GetParam().code, 0, 0x3C),
        output(6, 4, GetParam().code, 0, 0xA7),
        pristine(output.Snapshot()) {
    frame.input = &input;
    frame.output = &output;
  }

  std::unique_ptr<Host> NewHost() const {
    auto host = shell_testing::MakeHost(EffectFrom::Module);
    // Known contents in return_msg and out_flags let the out_data comparison catch any write the
    // effect makes without a message.
    std::memset(host->OutData().return_msg, '#', sizeof host->OutData().return_msg);
    host->OutData().out_flags = 0x10;
    return host;
  }

  EffectEntry module;  // keeps the file loaded across the hosts
  World input, output;
  std::vector<uint8_t> pristine;
  hostsim::Frame frame;
};

TEST_P(FaultSweepTest, EachHostCallOfAFrameFailingInTurn) {
  // One clean frame, counted phase by phase.
  CallCounts phaseCalls[3];
  std::vector<uint8_t> rendered;
  {
    auto host = NewHost();
    ASSERT_EQ(host->SmartPreRender(frame), PF_Err_NONE);
    phaseCalls[0] = host->AllCalls();
    // Counts are reset between phases so each array holds only its own phase's calls.
    host->ResetCounts();
    ASSERT_EQ(host->SmartRender(frame), PF_Err_NONE);
    phaseCalls[1] = host->AllCalls();
    host->ResetCounts();
    host->DisposePreRenderData();
    phaseCalls[2] = host->AllCalls();
    ASSERT_TRUE(host->Outstanding().empty()) << ::testing::PrintToString(host->Outstanding());
    rendered = output.Snapshot();
    ASSERT_NE(rendered, pristine);
  }

  int cases = 0;
  for (int c = 0; c < static_cast<int>(kHostCallCount); ++c) {
    const HostCall call = static_cast<HostCall>(c);
    // nth counts across all three phases: with 2 calls in pre-render and 3 in render, nth 1 and 2
    // are PreRender, 3 to 5 Render, the rest Disposal.
    const int pre = phaseCalls[0][c], render = phaseCalls[1][c], total = pre + render + phaseCalls[2][c];
    for (int nth = 1; nth <= total; ++nth) {
      for (FaultKind kind : {FaultKind::Error, FaultKind::NullResult}) {
        if (kind == FaultKind::NullResult && !HasNullResult(call)) continue;
        const Phase phase = nth <= pre ? Phase::PreRender : nth <= pre + render ? Phase::Render : Phase::Disposal;
        const Expected want = Expect(call, phase, kind);
        SCOPED_TRACE(::testing::Message() << hostsim::HostCallName(call) << " #" << nth << " of " << total
                                          << (kind == FaultKind::Error ? " (error)" : " (null)"));
        ++cases;

        // Each case starts from the filled output and a new host, so neither faults nor counts
        // carry over.
        output.Restore(pristine);
        auto host = NewHost();
        const PF_OutData outBefore = host->OutData();
        host->InjectFault(call, nth, kHostCode, kind);

        const PF_Err preErr = host->SmartPreRender(frame);
        EXPECT_EQ(preErr, *want.preRender);
        // Render runs only after a successful pre-render, as a host would run it.
        if (preErr == PF_Err_NONE) {
          const PF_Err renderErr = host->SmartRender(frame);
          if (want.render) {
            EXPECT_EQ(renderErr, *want.render);
          }
          // Whatever the code, no exception may escape the entry point.
          EXPECT_NE(renderErr, hostsim::kEntryThrew);
        }
        // Disposal always runs so the accounting below covers everything the frame was lent.
        host->DisposePreRenderData();

        if (want.output == Expected::Output::Pristine) {
          EXPECT_TRUE(output.Snapshot() == pristine) << "output written";
        } else if (want.output == Expected::Output::Rendered) {
          EXPECT_TRUE(output.Snapshot() == rendered) << "output not rendered";
        }
        if (want.message) {
          EXPECT_STREQ(host->OutData().return_msg, want.message);
          EXPECT_NE(host->OutData().out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE, 0);
        } else {
          // Without a message the effect must leave every byte of out_data as it was.
          EXPECT_EQ(std::memcmp(&outBefore, &host->OutData(), sizeof outBefore), 0) << "out_data written";
        }
        EXPECT_TRUE(host->Breaches().empty()) << ::testing::PrintToString(host->Breaches());
        const std::vector<std::string> held = host->Outstanding();
        if (want.handleLeft) {
          EXPECT_EQ(held.size(), 1u) << ::testing::PrintToString(held);
          EXPECT_EQ(host->LiveHandles(), 1u);
        } else {
          EXPECT_TRUE(held.empty()) << ::testing::PrintToString(held);
        }
      }
    }
  }
  // Every kind of call the frame makes was among them.
  EXPECT_GT(cases, 25);
}

// Several calls failing in one command: the first error in the order the
// steps ran is the result, and what was taken still goes back.
TEST(FirstErrorTest, LaterFailuresNeverReplaceTheFirst) {
  struct Fault {
    HostCall call;
    int nth;  // counted from the start of the failing command
    PF_Err code;
  };
  struct Case {
    const char* what;
    bool inPreRender;
    std::vector<Fault> faults;
    PF_Err want;
  };
  // In the last case the release failure is not reported: the later check-in's code is the result,
  // since a refused release is no failure of the frame.
  const Case cases[] = {
      {"parameter, then its neighbour's check-in", true,
       {{HostCall::CheckoutParam, 2, 0x51}, {HostCall::CheckinParam, 1, 0x52}}, 0x51},
      {"two check-ins", true, {{HostCall::CheckinParam, 2, 0x53}, {HostCall::CheckinParam, 4, 0x54}}, 0x53},
      {"output, then the input's check-in", false,
       {{HostCall::CheckoutOutput, 1, 0x61}, {HostCall::CheckinLayerPixels, 1, 0x62}}, 0x61},
      {"pixel format, then release and check-in", false,
       {{HostCall::GetPixelFormat, 1, 0x63}, {HostCall::ReleaseSuite, 1, 0x64}, {HostCall::CheckinLayerPixels, 1, 0x65}},
       0x63},
      {"release, then check-in", false, {{HostCall::ReleaseSuite, 1, 0x66}, {HostCall::CheckinLayerPixels, 1, 0x67}},
       0x67},
  };
  EffectEntry module(EffectFrom::Module);
  World input(5, 3, PF_PixelFormat_ARGB32), output(5, 3, PF_PixelFormat_ARGB32);
  hostsim::Frame frame;
  frame.input = &input;
  frame.output = &output;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    auto host = shell_testing::MakeHost(EffectFrom::Module);
    // Faults are armed just before the command under test, so in render cases the pre-render runs
    // clean.
    auto arm = [&] {
      for (Fault const& f : c.faults) host->InjectFault(f.call, f.nth, f.code);
    };
    if (c.inPreRender) {
      arm();
      EXPECT_EQ(host->SmartPreRender(frame), c.want);
    } else {
      ASSERT_EQ(host->SmartPreRender(frame), PF_Err_NONE);
      arm();
      EXPECT_EQ(host->SmartRender(frame), c.want);
    }
    // Faults are cleared before disposal so the accounting checks only what the failing command
    // left behind.
    host->ClearFaults();
    host->DisposePreRenderData();
    EXPECT_TRUE(host->Outstanding().empty()) << ::testing::PrintToString(host->Outstanding());
    EXPECT_TRUE(host->Breaches().empty()) << ::testing::PrintToString(host->Breaches());
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, FaultSweepTest,
                         ::testing::Values(Format{"8bit", PF_PixelFormat_ARGB32}, Format{"16bit", PF_PixelFormat_ARGB64},
                                           Format{"float", PF_PixelFormat_ARGB128}),
                         [](auto const& info) { return std::string(info.param.name); });

}  // namespace
