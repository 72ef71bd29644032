/*
 * Drives a simulated host through effect commands against a fake effect and checks two lists the
 * host keeps. Breaches() holds the protocol rules the effect broke, and Outstanding() holds what
 * the effect still held when a command ended. Each test switches on one misbehaviour by setting a
 * flag on the script fake::Use() returns, then runs a frame, a single command or a lambda through
 * Run. The fixture wires a 3x2 8-bit input with a negative row step and a 4x3 output into the one
 * Frame every frame test renders. Several cases build a fresh Host so that breaches from one case
 * cannot satisfy the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "hostsim/host.h"
#include "tests/hostsim/fake_effect.h"

namespace {

using hostsim::Host;
using hostsim::World;

// Substring test over the host's message lines: it returns true at the first line containing word
// and false for an empty list, so tests match on a key phrase rather than a whole message.
bool Mentions(const std::vector<std::string>& lines, const std::string& word) {
  for (const auto& l : lines) {
    if (l.find(word) != std::string::npos) return true;
  }
  return false;
}

// A 3x2 8-bit frame with distinct pixels and an output of another row step.
class FrameProtocol : public ::testing::Test {
 protected:
  // Three 4-byte pixels take 12 bytes, so -16 makes each later row start 16 bytes lower, leaving 4
  // bytes of padding; the output's 20 is its 16 pixel bytes plus 4.
  FrameProtocol() : input(3, 2, PF_PixelFormat_ARGB32, -16), output(4, 3, PF_PixelFormat_ARGB32, 20) {
    fake::Use();
    for (A_long y = 0; y < 2; ++y) {
      for (A_long x = 0; x < 3; ++x) {
        // Channels are alpha 10+x, red 20+y, green 30 and blue 40+x+y, so (0,0) has alpha 10 and
        // (2,1) has alpha 12, red 21 and blue 43; no two pixels are equal, so the restore check
        // below notices any changed pixel.
        input.Set8(x, y, {A_u_char(10 + x), A_u_char(20 + y), 30, A_u_char(40 + x + y)});
      }
    }
    frame.input = &input;
    frame.output = &output;
  }

  Host host{&fake::Entry};
  World input, output;
  hostsim::Frame frame;
};

TEST_F(FrameProtocol, WellBehavedFrameLeavesNothingAndRestoresTheInput) {
  const auto original = input.Snapshot();
  // Two frames on one host: the second must behave like the first, so nothing may carry over from
  // the earlier frame.
  for (int i = 0; i < 2; ++i) {
    const auto r = host.RenderFrame(frame);
    EXPECT_EQ(r.pre_render, 0);
    EXPECT_EQ(r.render, 0);
    EXPECT_TRUE(r.rendered);
    // The streamed front() is evaluated only when the expectation fails, that is, only when the
    // list has an entry to show.
    EXPECT_TRUE(host.Outstanding().empty()) << host.Outstanding().front();
    EXPECT_TRUE(host.Breaches().empty()) << host.Breaches().front();
    // The host alters the input the effect sees during the frame (see InputIsGarbageAfterCheckin)
    // and must put every byte back afterwards.
    EXPECT_EQ(input.Snapshot(), original);
    const PF_Pixel8 p = output.Get8(2, 1);
    EXPECT_EQ(p.alpha, 12);
    EXPECT_EQ(p.red, 43);
    EXPECT_EQ(p.blue, 21);
  }
  // The request defaults to the input's bounds and reaches checkout_layer.
  ASSERT_EQ(host.LayerRequests().count(0), 1u);
  // 3 and 2 are the input's width and height, so with no explicit request the rectangle covers the
  // whole input.
  const PF_LRect r = host.LayerRequests().at(0).rect;
  EXPECT_EQ(r.right, 3);
  EXPECT_EQ(r.bottom, 2);
}

TEST_F(FrameProtocol, ParametersArriveAtTheHostsTime) {
  frame.params = {3.5, 0.25, 80.0, 0};
  ASSERT_EQ(host.SmartPreRender(frame), 0);
  // Pre-render data comes back as a handle; dereferencing it once gives the record the fake filled
  // from frame.params.
  auto h = static_cast<PF_Handle>(host.PreRenderOutput().pre_render_data);
  ASSERT_NE(h, nullptr);
  const auto* record = static_cast<const fake::Record*>(*h);
  EXPECT_EQ(record->radius, 3.5);
  EXPECT_EQ(record->threshold, 0.25);
  EXPECT_EQ(record->intensity, 80.0);
  EXPECT_EQ(record->mode, 0);
  // Disposing the pre-render data gives that handle back, which is why nothing stays outstanding.
  host.DisposePreRenderData();
  EXPECT_TRUE(host.Outstanding().empty());

  // With wrong_time set, the fake checks parameters out at a time other than the host's, and the
  // breach quotes the host's current time values.
  fake::Use().wrong_time = true;
  EXPECT_NE(host.SmartPreRender(frame), 0);
  EXPECT_TRUE(Mentions(host.Breaches(), "not the current 4800/100/2400"));
}

TEST_F(FrameProtocol, BreachesOfTheCheckoutRules) {
  struct Case {
    const char* name;
    // Pointer to the Script flag a case turns on; the loop applies it with .* before each run.
    bool fake::Script::*fault;
    const char* breach;
  };
  const Case cases[] = {
      {"unrequested id", &fake::Script::checkout_unrequested_id, "did not request"},
      {"same id twice", &fake::Script::checkout_layer_twice, "already checked out"},
      {"check-in twice", &fake::Script::checkin_twice, "not checked out"},
      {"output before input", &fake::Script::checkout_output_first, "before any input"},
      {"write into the input", &fake::Script::write_into_input, "wrote into its input"},
  };
  for (const auto& c : cases) {
    // A fresh host per case keeps each breach list to that case alone.
    Host strict(&fake::Entry);
    fake::Use().*c.fault = true;
    strict.RenderFrame(frame);
    EXPECT_TRUE(Mentions(strict.Breaches(), c.breach)) << c.name;
    // Even after a breach, the host takes back whatever the effect took, so nothing is left
    // outstanding.
    EXPECT_TRUE(strict.Outstanding().empty()) << c.name;
  }
}

TEST_F(FrameProtocol, WhatTheEffectKeepsIsOutstanding) {
  struct Case {
    const char* name;
    bool fake::Script::*fault;
    const char* line;
  };
  const Case cases[] = {
      {"layer not checked in", &fake::Script::skip_layer_checkin, "layer id 0"},
      {"parameters not checked in", &fake::Script::skip_param_checkin, "parameter 4"},
      {"no disposal function", &fake::Script::no_delete_func, "handle #1"},
      {"suite not released", &fake::Script::keep_world_suite, "PF World Suite"},
  };
  for (const auto& c : cases) {
    // This local host shadows the fixture's, giving each case its own outstanding list.
    Host host(&fake::Entry);
    fake::Use().*c.fault = true;
    host.RenderFrame(frame);
    EXPECT_TRUE(Mentions(host.Outstanding(), c.line)) << c.name;
  }
}

TEST_F(FrameProtocol, LayerKeptPastTheFrameBecomesABreachAtTheNext) {
  fake::Use().skip_layer_checkin = true;
  host.RenderFrame(frame);
  // The layer that was never checked in survives the end of the frame.
  EXPECT_EQ(host.LayersCheckedOut(), 1u);
  fake::Use();
  host.RenderFrame(frame);
  // The second frame reclaims the layer left from the first and reports it as never checked in,
  // not as a second checkout of the same id.
  EXPECT_EQ(host.LayersCheckedOut(), 0u);
  EXPECT_TRUE(Mentions(host.Breaches(), "never checked in"));
  EXPECT_FALSE(Mentions(host.Breaches(), "already checked out"));
}

TEST_F(FrameProtocol, InputIsGarbageAfterCheckin) {
  fake::Use().read_input_after_checkin = true;
  host.RenderFrame(frame);
  const PF_Pixel8 seen = fake::Current().input_after_checkin;
  // 0xA5 is the byte the host leaves in the input once the effect has checked it in; the fake read
  // it after check-in.
  EXPECT_EQ(seen.alpha, 0xA5);
  EXPECT_EQ(seen.red, 0xA5);
  EXPECT_EQ(input.Get8(0, 0).alpha, 10);  // restored once the command ended
}

TEST_F(FrameProtocol, RenderWithoutPreRenderAsksForNothing) {
  const fake::Record record{2.0, 0.0, 50.0, 1};
  // Installs a record as pre-render data without running SmartPreRender, so no layer was ever
  // requested for this frame.
  host.SetPreRenderData(&record, sizeof record);
  EXPECT_NE(host.SmartRender(frame), 0);  // no layer was requested
  // Disposing before the list checks keeps the installed record from showing as outstanding.
  host.DisposePreRenderData();
  EXPECT_TRUE(Mentions(host.Breaches(), "did not request"));
  EXPECT_TRUE(host.Outstanding().empty());
}

TEST_F(FrameProtocol, ExceptionsFromTheEntryStopAtTheHost) {
  fake::Use().throw_in_render = true;
  const auto r = host.RenderFrame(frame);
  // The host catches the exception at the entry point and reports kEntryThrew as the render result
  // instead of letting it propagate.
  EXPECT_EQ(r.render, hostsim::kEntryThrew);
  EXPECT_TRUE(Mentions(host.Breaches(), "exception left the effect"));
  EXPECT_TRUE(host.Outstanding().empty());
}

TEST(HostCommands, ParamsSetupCollectsDefinitionsInOrder) {
  Host host(&fake::Entry);
  ASSERT_EQ(host.ParamsSetup(), 0);
  ASSERT_EQ(host.Params().size(), 4u);
  EXPECT_STREQ(host.Params()[0].name, "Radius");
  EXPECT_STREQ(host.Params()[3].name, "Mode");
  EXPECT_EQ(host.Params()[3].param_type, PF_Param_CHECKBOX);
  // num_params counts one more than the four definitions Params() holds.
  EXPECT_EQ(host.OutData().num_params, 5);
  ASSERT_EQ(host.ParamsSetup(), 0);
  EXPECT_EQ(host.Params().size(), 4u);  // a new setup starts afresh

  // Outside Params Setup adding is refused.
  host.Run(PF_Cmd_ABOUT, nullptr, [](PF_InData* in, PF_OutData*, void*) {
    PF_ParamDef def{};
    EXPECT_NE(in->inter.add_param(in->effect_ref, -1, &def), 0);
    return PF_Err(0);
  });
  // Exactly one breach, the refused add_param; the About command itself adds none.
  EXPECT_EQ(host.Breaches().size(), 1u);
}

TEST(HostCommands, AboutAndRawCommands) {
  Host host(&fake::Entry);
  std::string text;
  EXPECT_EQ(host.About(&text), 0);
  EXPECT_EQ(text, "Fake, v1.2");
  host.OutData().out_flags2 = 0x7;
  // An unknown command value leaves out_flags2 as the test set it, whereas GlobalSetup replaces it
  // with the fake's smart-render flag.
  EXPECT_EQ(host.Command(static_cast<PF_Cmd>(-1)), 0);
  EXPECT_EQ(host.OutData().out_flags2, 0x7);
  EXPECT_EQ(host.GlobalSetup(), 0);
  EXPECT_EQ(host.OutData().out_flags2, PF_OutFlag2_SUPPORTS_SMART_RENDER);
}

TEST(HostCommands, ForeignEffectRefIsRefused) {
  Host host(&fake::Entry);
  host.Run(PF_Cmd_SMART_PRE_RENDER, nullptr, [](PF_InData* in, PF_OutData*, void*) {
    PF_ParamDef def{};
    // A null effect_ref is not the one the host handed in, so the checkout is refused and
    // recorded.
    EXPECT_NE(in->inter.checkout_param(nullptr, 1, in->current_time, in->time_step, in->time_scale, &def), 0);
    return PF_Err(0);
  });
  EXPECT_TRUE(Mentions(host.Breaches(), "effect_ref"));
  EXPECT_TRUE(host.Outstanding().empty());
}

}  // namespace
