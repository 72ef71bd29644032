// The commands that describe the effect: About, Global Setup, Params Setup,
// and the command numbers it does not answer. Run through both the linked-in
// effect and the module file.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "shell_test_support.h"

namespace {

using hostsim::Host;
using hostsim::HostCall;
using shell_testing::Bits;
using shell_testing::EffectFrom;

// sizeof kAboutText counts the terminating NUL, which the byte comparison in the About test relies
// on.
constexpr char kAboutText[] =
    "Tolvane Umbrix, v2.0\r"
    "Tolvane Umbrix (v2.0.2) is a local color correction filter.\n\n"
    "Tolvane Studio - https://tolvane.example/umbrix";

// Each test runs once per EffectFrom value; TearDown then checks that the host has nothing still
// lent out and recorded no breaches.
class CommandsTest : public ::testing::TestWithParam<EffectFrom> {
 protected:
  void SetUp() override { host = shell_testing::MakeHost(GetParam()); }
  void TearDown() override {
    EXPECT_TRUE(host->Outstanding().empty()) << ::testing::PrintToString(host->Outstanding());
    EXPECT_TRUE(host->Breaches().empty()) << ::testing::PrintToString(host->Breaches());
  }
  std::unique_ptr<Host> host;
};

TEST_P(CommandsTest, AboutWritesNameVersionAndDescription) {
  // Filling return_msg with 'x' first shows whether the effect wrote every byte up to and
  // including the NUL.
  std::memset(host->OutData().return_msg, 'x', sizeof host->OutData().return_msg);
  std::string text;
  EXPECT_EQ(host->About(&text), PF_Err_NONE);
  EXPECT_EQ(text, kAboutText);
  // The whole text with its NUL, byte for byte.
  EXPECT_EQ(std::memcmp(host->OutData().return_msg, kAboutText, sizeof kAboutText), 0);
  EXPECT_EQ(host->Calls(HostCall::AcquireANSISuite), 1);
}

TEST_P(CommandsTest, AboutWithoutItsSuitesFailsAndLeavesTheMessage) {
  struct Case {
    const char* what;
    bool nullBasicSuite;
    hostsim::FaultKind kind;
  };
  // Three ways the ANSI suite can be missing: no basic suite at all, an acquire that returns an
  // error, and one that succeeds with a null pointer; each must give PF_Err_BAD_CALLBACK_PARAM,
  // not the injected 77.
  for (Case c : {Case{"no basic suite", true, hostsim::FaultKind::Error},
                 Case{"ANSI suite refused", false, hostsim::FaultKind::Error},
                 Case{"ANSI suite null", false, hostsim::FaultKind::NullResult}}) {
    SCOPED_TRACE(c.what);
    // In_data and faults are reset for each case, so the null basic suite of the first case does
    // not carry into the next.
    host->ResetInData();
    host->ClearFaults();
    if (c.nullBasicSuite) host->InData().pica_basicP = nullptr;
    else host->InjectFault(HostCall::AcquireANSISuite, 1, 77, c.kind);
    std::memset(host->OutData().return_msg, 'x', sizeof host->OutData().return_msg);
    EXPECT_EQ(host->About(), PF_Err_BAD_CALLBACK_PARAM);
    // The message buffer must be untouched and no formatting call made.
    for (char ch : host->OutData().return_msg) ASSERT_EQ(ch, 'x');
    EXPECT_EQ(host->Calls(HostCall::Sprintf), 0);
  }
}

TEST_P(CommandsTest, GlobalSetupReplacesVersionAndFlagWords) {
  PF_OutData& out = host->OutData();
  // Every word starts as junk, so the checks show GlobalSetup replaces the version and both flag
  // words instead of OR-ing into them, and leaves num_params alone.
  out.my_version = 0xFFFFFFFFu;
  out.out_flags = ~0;
  out.out_flags2 = 0x5A5A5A5A;
  out.num_params = 99;
  EXPECT_EQ(host->GlobalSetup(), PF_Err_NONE);
  EXPECT_EQ(out.my_version, 0x100602u);
  EXPECT_EQ(out.out_flags, 0x2000040);
  EXPECT_EQ(out.out_flags2, 0x1400);
  EXPECT_EQ(out.num_params, 99);
  // Global Setup acquires none of these suites.
  for (HostCall call : {HostCall::AcquireANSISuite, HostCall::AcquireHandleSuite, HostCall::AcquireOtherSuite})
    EXPECT_EQ(host->Calls(call), 0);
}

// The whole definition, padding included, against one built from zeroed
// bytes with only the members the effect is meant to set.
::testing::AssertionResult SameDefinition(PF_ParamDef const& got, PF_ParamDef const& want) {
  // Identical bytes succeed at once; otherwise the loop needs no bound because memcmp has just
  // proved a differing byte exists within sizeof got.
  if (std::memcmp(&got, &want, sizeof got) == 0) return ::testing::AssertionSuccess();
  unsigned char const* g = reinterpret_cast<unsigned char const*>(&got);
  unsigned char const* w = reinterpret_cast<unsigned char const*>(&want);
  std::size_t k = 0;
  while (g[k] == w[k]) ++k;
  return ::testing::AssertionFailure() << "byte " << k << " of " << sizeof got << " is " << int{g[k]} << ", not "
                                       << int{w[k]};
}

PF_ParamDef ZeroedDefinition(A_long id, PF_ParamType type, char const* name) {
  PF_ParamDef def;
  // Zeroing the whole struct, padding included, is what lets SameDefinition compare the effect's
  // definition byte for byte.
  std::memset(&def, 0, sizeof def);
  def.id = id;
  def.param_type = type;
  std::strcpy(def.name, name);
  return def;
}

struct SliderExpectation {
  const char* name;
  double value;
  float min, max, dephault;
  short precision;
};

TEST_P(CommandsTest, ParamsSetupAddsTheFourParameters) {
  // num_params must come out as 5, one more than the four definitions the host records.
  host->OutData().num_params = 0;
  ASSERT_EQ(host->ParamsSetup(), PF_Err_NONE);
  EXPECT_EQ(host->OutData().num_params, 5);
  const std::vector<PF_ParamDef>& defs = host->Params();
  ASSERT_EQ(defs.size(), 4u);

  const SliderExpectation sliders[] = {
      {"Tonal Radius", 2.0, 1.0f, 20.0f, 2.0f, 1},
      {"Tonal Threshold", 0.0, 0.0f, 1.0f, 0.0f, 2},
      {"Intensity Level", 50.0, 0.0f, 100.0f, 50.0f, 0},
  };
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(sliders[i].name);
    PF_ParamDef const& d = defs[i];
    // Ids start at 1 and follow the order the parameters are added.
    EXPECT_EQ(d.id, i + 1);
    EXPECT_EQ(d.param_type, PF_Param_FLOAT_SLIDER);
    EXPECT_STREQ(d.name, sliders[i].name);
    EXPECT_EQ(d.flags, 0);
    PF_FloatSliderDef const& s = d.u.fs_d;
    EXPECT_EQ(s.value, sliders[i].value);
    EXPECT_EQ(s.valid_min, sliders[i].min);
    EXPECT_EQ(s.slider_min, sliders[i].min);
    EXPECT_EQ(s.valid_max, sliders[i].max);
    EXPECT_EQ(s.slider_max, sliders[i].max);
    EXPECT_EQ(s.dephault, sliders[i].dephault);
    EXPECT_EQ(s.precision, sliders[i].precision);
    EXPECT_EQ(s.display_flags, 0);
    // Compared as a bit pattern so the exact float stored is checked, not one within rounding.
    EXPECT_EQ(Bits(s.curve_tolerance), 0x3D4CCCCDu);

    // Every other member zero.
    PF_ParamDef want = ZeroedDefinition(i + 1, PF_Param_FLOAT_SLIDER, sliders[i].name);
    want.u.fs_d.value = sliders[i].value;
    want.u.fs_d.valid_min = want.u.fs_d.slider_min = sliders[i].min;
    want.u.fs_d.valid_max = want.u.fs_d.slider_max = sliders[i].max;
    want.u.fs_d.dephault = sliders[i].dephault;
    want.u.fs_d.precision = sliders[i].precision;
    want.u.fs_d.curve_tolerance = 0.05f;
    EXPECT_TRUE(SameDefinition(d, want));
  }

  PF_ParamDef const& box = defs[3];
  EXPECT_EQ(box.id, 4);
  EXPECT_EQ(box.param_type, PF_Param_CHECKBOX);
  EXPECT_STREQ(box.name, "Luminosity Mode");
  EXPECT_EQ(box.flags, 0);
  EXPECT_EQ(box.u.bd.value, 1);
  EXPECT_EQ(box.u.bd.dephault, 1);
  ASSERT_NE(box.u.bd.nameptr, nullptr);
  EXPECT_STREQ(box.u.bd.nameptr, "");
  // Every other member zero; the label's address is the effect's own.
  PF_ParamDef want = ZeroedDefinition(4, PF_Param_CHECKBOX, "Luminosity Mode");
  want.u.bd.value = 1;
  want.u.bd.dephault = 1;
  // The label's address cannot be predicted, so it is copied from the effect's definition; only
  // its target, an empty string, is checked above.
  want.u.bd.nameptr = box.u.bd.nameptr;
  EXPECT_TRUE(SameDefinition(box, want));

  // Names are copied through the host's strcpy, one per parameter.
  EXPECT_EQ(host->Calls(HostCall::Strcpy), 4);
}

TEST_P(CommandsTest, ParamsSetupStopsAtTheFirstRefusedParameter) {
  host->OutData().num_params = 42;
  // The third AddParam fails with 0x3003: the effect must return that code, make no fourth call,
  // keep the two definitions already added and leave num_params at 42.
  host->InjectFault(HostCall::AddParam, 3, 0x3003);
  EXPECT_EQ(host->ParamsSetup(), 0x3003);
  EXPECT_EQ(host->Calls(HostCall::AddParam), 3);
  ASSERT_EQ(host->Params().size(), 2u);
  EXPECT_EQ(host->Params()[1].id, 2);
  EXPECT_EQ(host->OutData().num_params, 42);
}

TEST_P(CommandsTest, UnansweredCommandNumbersDoNothing) {
  // Command numbers the effect does not answer, including negative and extreme ones; 5 through 22
  // are appended below.
  std::vector<int> numbers = {2, 3, 25, 1000, -1, INT32_MIN};
  for (int n = 5; n <= 22; ++n) numbers.push_back(n);
  PF_OutData& out = host->OutData();
  // The 0xC3 fill makes any write to out_data show in the byte comparison.
  std::memset(&out, 0xC3, sizeof out);
  const PF_OutData before = out;
  // A pointer that would be read as a frame record if the command were taken for one.
  char notARecord[64];
  std::memset(notARecord, 0xEE, sizeof notARecord);
  for (int n : numbers) {
    SCOPED_TRACE(n);
    host->ResetCounts();
    EXPECT_EQ(host->Command(static_cast<PF_Cmd>(n), notARecord), PF_Err_NONE);
    EXPECT_EQ(std::memcmp(&before, &out, sizeof out), 0);
    // No host callback may be made for an unanswered command.
    for (int calls : host->AllCalls()) EXPECT_EQ(calls, 0);
  }
}

// The name generator gives each instance a readable suffix instead of an index.
INSTANTIATE_TEST_SUITE_P(Effect, CommandsTest, ::testing::Values(EffectFrom::LinkedIn, EffectFrom::Module),
                         [](auto const& info) { return shell_testing::EffectFromName(info.param); });

}  // namespace
