// The pre-render: the record it leaves for the render, the request it makes
// for the input, the rectangles it reports, and its ways out on failure.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "shell_test_support.h"

namespace {

using hostsim::FaultKind;
using hostsim::Host;
using hostsim::HostCall;
using shell_testing::Bits;
using shell_testing::EffectFrom;
using shell_testing::ReadRecord;
using shell_testing::SameRect;

// Each test runs twice, once against the linked-in entry and once against the module file. Every
// test gets a fresh host, and TearDown then requires that nothing is outstanding and no breach was
// recorded.
class PreRenderTest : public ::testing::TestWithParam<EffectFrom> {
 protected:
  // Both worlds are 8x5 8-bit ARGB. The frame holds the addresses of these two members, so every
  // pre-render in a test reads and writes the fixture's own worlds.
  PreRenderTest() : input(8, 5, PF_PixelFormat_ARGB32), output(8, 5, PF_PixelFormat_ARGB32) {
    frame.input = &input;
    frame.output = &output;
  }
  void SetUp() override {
    host = shell_testing::MakeHost(GetParam());
    // The entry follows the same parameter as the host, so tests that call the entry directly
    // reach the same effect the host loaded.
    entry = std::make_unique<shell_testing::EffectEntry>(GetParam());
  }
  void TearDown() override {
    // Disposing first returns the handle that the last pre-render stored; without this,
    // Outstanding would list that record in every test that leaves one behind.
    host->DisposePreRenderData();
    EXPECT_TRUE(host->Outstanding().empty()) << ::testing::PrintToString(host->Outstanding());
    EXPECT_TRUE(host->Breaches().empty()) << ::testing::PrintToString(host->Breaches());
  }

  // Pre-renders with `values` and returns the record, handing the handle back.
  PreRenderData RecordFor(hostsim::ParamValues values) {
    frame.params = values;
    EXPECT_EQ(host->SmartPreRender(frame), PF_Err_NONE);
    void* data = host->PreRenderOutput().pre_render_data;
    PreRenderData record{};
    if (data == nullptr) {
      ADD_FAILURE() << "no pre-render data";
    } else {
      // A lock count of 0 means the effect unlocked the handle before returning, so the host may
      // move or free it.
      EXPECT_EQ(host->HandleLockCount(static_cast<PF_Handle>(data)), 0);
      record = ReadRecord(data);
    }
    // On failure the record stays zero-initialised, so callers go on comparing and report every
    // mismatch, not a crash.
    host->DisposePreRenderData();
    return record;
  }

  hostsim::World input, output;
  hostsim::Frame frame;
  std::unique_ptr<Host> host;
  std::unique_ptr<shell_testing::EffectEntry> entry;
};

TEST_P(PreRenderTest, RecordHoldsTheValuesInTheirStoredForms) {
  struct Case {
    hostsim::ParamValues values;
    double radius;
    uint32_t thresholdBits, intensityBits;
    uint8_t mode;
  };
  // The radius stays a double and is compared exactly, as 1/3 shows. A nonzero mode of -1 or 7 is
  // stored as 1. A level of 50 gives exactly 0.5 (0x3F000000), and 100 gives 1.0 (0x3F800000).
  const Case cases[] = {
      // 0.03 / 100 divided in double: a float division would give 0x399D4951.
      {{2.5, 0.3, 0.03, 1}, 2.5, 0x3E99999A, 0x399D4952, 1},
      {{1.0 / 3.0, 0.0, 50.0, 0}, 1.0 / 3.0, 0x00000000, 0x3F000000, 0},
      {{20.0, 1.0, 100.0, -1}, 20.0, 0x3F800000, 0x3F800000, 1},
      {{1.0, 0.55, 0.0, 7}, 1.0, Bits(0.55f), 0x00000000, 1},
  };
  for (Case const& c : cases) {
    // Every case has a different radius, so the trace names the case.
    SCOPED_TRACE(c.values.tonal_radius);
    PreRenderData r = RecordFor(c.values);
    EXPECT_EQ(r.tonalRadius, c.radius);
    EXPECT_EQ(Bits(r.tonalThreshold), c.thresholdBits);
    EXPECT_EQ(Bits(r.intensity), c.intensityBits);
    EXPECT_EQ(r.luminosityMode, c.mode);
  }
}

TEST_P(PreRenderTest, EveryWholeIntensityLevelIsTheNearestFloatToItsHundredth) {
  for (int level = 0; level <= 100; ++level) {
    hostsim::ParamValues values;
    values.intensity_level = level;
    const float k = RecordFor(values).intensity;
    // 100·f is exact in double, so the distances compare exactly.
    auto distance = [level](float f) { return std::fabs(100.0 * f - level); };
    // The two nextafter calls give the floats just above and just below k. k must be no farther
    // from level/100 than either, which makes it the nearest float.
    EXPECT_LE(distance(k), distance(std::nextafter(k, 2.0f))) << level;
    EXPECT_LE(distance(k), distance(std::nextafter(k, -1.0f))) << level;
  }
}

TEST_P(PreRenderTest, AsksForTheInputOverTheRequestAsGivenAtTheHostsTime) {
  // This is a request whose rect, field, channel mask and zero-alpha flag are all non-default, so
  // a field that is dropped or reset shows up when the layer request is compared.
  frame.request = PF_RenderRequest{{3, 1, 7, 4}, 2, 0x7, 1};
  host->SetTime(7, 3, 600);
  ASSERT_EQ(host->SmartPreRender(frame), PF_Err_NONE);
  ASSERT_EQ(host->LayerRequests().size(), 1u);
  // Only layer index 0 is asked for, and only once.
  ASSERT_EQ(host->LayerRequests().count(0), 1u);
  PF_RenderRequest const& asked = host->LayerRequests().at(0);
  EXPECT_TRUE(SameRect(asked.rect, frame.request.rect));
  EXPECT_EQ(asked.field, 2);
  EXPECT_EQ(asked.channel_mask, 0x7);
  EXPECT_EQ(asked.preserve_rgb_of_zero_alpha, 1);
  // The four parameters are each checked out and each checked back in; an unmatched checkout would
  // show as a difference between the two counts.
  EXPECT_EQ(host->Calls(HostCall::CheckoutParam), 4);
  EXPECT_EQ(host->Calls(HostCall::CheckinParam), 4);
  // Without a delete function the host could not free the record it was handed.
  EXPECT_NE(host->PreRenderOutput().delete_pre_render_data_func, nullptr);
}

// The layer checkout's answer, for the stand-in callback below.
PF_CheckoutResult gCheckedOut;
// Ignores every argument and answers with gCheckedOut, so each case chooses the input's
// rectangles.
PF_Err StandInCheckoutLayer(PF_ProgPtr, PF_ParamIndex, A_long, const PF_RenderRequest*, A_long, A_long, A_u_long,
                            PF_CheckoutResult* result) {
  *result = gCheckedOut;
  return PF_Err_NONE;
}

TEST_P(PreRenderTest, MergesTheInputsRectanglesIntoTheOutputs) {
  struct Case {
    const char* what;
    PF_LRect outResult, outMax, inResult, inMax, wantResult, wantMax;
  };
  // A rect with left equal to right, or right less than left, counts as empty. In the second case
  // the result is {5,5,20,20} joined with {2,3,10,8}, giving {2,3,20,20}. The max rect is
  // {0,0,4,4} joined with {1,1,30,9}, giving {0,0,30,9}.
  const Case cases[] = {
      {"empty output takes the input's", {0, 0, 0, 0}, {4, 4, 4, 9}, {2, 3, 10, 8}, {0, 0, 16, 12}, {2, 3, 10, 8},
       {0, 0, 16, 12}},
      {"bounding box of both", {5, 5, 20, 20}, {0, 0, 4, 4}, {2, 3, 10, 8}, {1, 1, 30, 9}, {2, 3, 20, 20},
       {0, 0, 30, 9}},
      {"empty input leaves the output", {5, 5, 20, 20}, {0, 0, 8, 8}, {7, 7, 7, 9}, {3, 3, 1, 1}, {5, 5, 20, 20},
       {0, 0, 8, 8}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    frame.result_rect = c.outResult;
    frame.max_result_rect = c.outMax;
    gCheckedOut = PF_CheckoutResult{c.inResult, c.inMax, 16, 12};
    const PF_Err err = host->Run(PF_Cmd_SMART_PRE_RENDER, &frame, [&](PF_InData* in, PF_OutData* out, void* extra) {
      PF_PreRenderExtra withStandIn = *static_cast<PF_PreRenderExtra*>(extra);
      PF_PreRenderCallbacks cb{StandInCheckoutLayer};
      withStandIn.cb = &cb;
      return entry->Get()(PF_Cmd_SMART_PRE_RENDER, in, out, nullptr, nullptr, &withStandIn);
    });
    EXPECT_EQ(err, PF_Err_NONE);
    EXPECT_TRUE(SameRect(host->PreRenderOutput().result_rect, c.wantResult));
    EXPECT_TRUE(SameRect(host->PreRenderOutput().max_result_rect, c.wantMax));
    host->DisposePreRenderData();
  }
}

TEST_P(PreRenderTest, FailuresStopAtTheFirstErrorAndGiveBackWhatWasTaken) {
  struct Case {
    const char* what;
    HostCall call;
    int nth;
    FaultKind kind;
    PF_Err code;  // what the host call reports
    PF_Err want;
    bool stored;       // the handle went to the host as pre-render data
    int paramCheckouts;
    int layerCheckouts;
  };
  // Handle and lock failures map to fixed codes, whatever the host reported (99 here). Later
  // failures pass the host's code through. Checkouts stop at the failing call: a fault on the
  // second parameter leaves 2 checkouts, and a fault on the third check-in still follows all 4
  // checkouts.
  const Case cases[] = {
      {"no handle", HostCall::NewHandle, 1, FaultKind::Error, 99, PF_Err_OUT_OF_MEMORY, false, 0, 0},
      {"lock refused", HostCall::LockHandle, 1, FaultKind::Error, 99, PF_Err_INTERNAL_STRUCT_DAMAGED, false, 0, 0},
      {"lock gives null", HostCall::LockHandle, 1, FaultKind::NullResult, 0, PF_Err_INTERNAL_STRUCT_DAMAGED, false,
       0, 0},
      {"second parameter", HostCall::CheckoutParam, 2, FaultKind::Error, 0x2202, 0x2202, true, 2, 0},
      {"fourth parameter", HostCall::CheckoutParam, 4, FaultKind::Error, 0x2204, 0x2204, true, 4, 0},
      {"a check-in", HostCall::CheckinParam, 3, FaultKind::Error, 0x2303, 0x2303, true, 4, 0},
      {"layer", HostCall::CheckoutLayer, 1, FaultKind::Error, 0x2401, 0x2401, true, 4, 1},
  };
  const PF_LRect hostResult{1, 1, 3, 3}, hostMax{0, 0, 2, 2};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    host->ClearFaults();
    host->ResetCounts();
    frame.result_rect = hostResult;
    frame.max_result_rect = hostMax;
    host->InjectFault(c.call, c.nth, c.code, c.kind);
    EXPECT_EQ(host->SmartPreRender(frame), c.want);
    PF_PreRenderOutput const& out = host->PreRenderOutput();
    EXPECT_EQ(host->Calls(HostCall::CheckoutParam), c.paramCheckouts);
    EXPECT_EQ(host->Calls(HostCall::CheckoutLayer), c.layerCheckouts);
    // On every failure path the host's rectangles come back unchanged.
    EXPECT_TRUE(SameRect(out.result_rect, hostResult));
    EXPECT_TRUE(SameRect(out.max_result_rect, hostMax));
    if (c.stored) {
      ASSERT_NE(out.pre_render_data, nullptr);
      EXPECT_EQ(host->HandleLockCount(static_cast<PF_Handle>(out.pre_render_data)), 0);
      EXPECT_NE(out.delete_pre_render_data_func, nullptr);
    } else {
      EXPECT_EQ(out.pre_render_data, nullptr);
      EXPECT_EQ(host->LiveHandles(), 0u);
    }
    if (c.call == HostCall::CheckoutLayer) {
      // The record is already filled when the layer checkout fails, and its radius reads 2.0 here.
      EXPECT_EQ(ReadRecord(out.pre_render_data).tonalRadius, 2.0);
    }
    // Whatever the command took is back before the host disposes of anything.
    host->ClearFaults();
    std::vector<std::string> held = host->Outstanding();
    // When the handle was stored, it is the one thing still held, until the host disposes of it.
    EXPECT_EQ(held.size(), c.stored ? 1u : 0u) << ::testing::PrintToString(held);
    host->DisposePreRenderData();
    EXPECT_TRUE(host->Outstanding().empty()) << ::testing::PrintToString(host->Outstanding());
  }
}

TEST_P(PreRenderTest, WithoutTheBasicOrHandleSuiteNothingIsTaken) {
  for (bool nullBasic : {true, false}) {
    SCOPED_TRACE(nullBasic ? "no basic suite" : "no handle suite");
    // ResetInData restores the basic suite that the first pass set to null, so the second pass
    // tests only the handle suite.
    host->ResetInData();
    host->ClearFaults();
    host->ResetCounts();
    if (nullBasic) host->InData().pica_basicP = nullptr;
    else host->InjectFault(HostCall::AcquireHandleSuite, 1, 99);
    // Both missing suites end the same way, before any handle is made or any parameter is checked
    // out.
    EXPECT_EQ(host->SmartPreRender(frame), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(host->PreRenderOutput().pre_render_data, nullptr);
    EXPECT_EQ(host->Calls(HostCall::NewHandle), 0);
    EXPECT_EQ(host->Calls(HostCall::CheckoutParam), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Effect, PreRenderTest, ::testing::Values(EffectFrom::LinkedIn, EffectFrom::Module),
                         [](auto const& info) { return shell_testing::EffectFromName(info.param); });

}  // namespace
