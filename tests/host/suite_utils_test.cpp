/*
 * Tests AEFX_AcquireSuite and AEFX_ReleaseSuite against the scripted basic suite. A successful
 * acquire hands out the suite and leaves out_data alone. Any failure returns
 * PF_Err_BAD_CALLBACK_PARAM, adds the display-error flag without clearing the others, and writes
 * the caller's text, or a default when it is null, into return_msg through the host's sprintf.
 * Release succeeds whatever the host's release returns and fails only when there is no basic
 * suite.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/host/suite_utils.h"
#include "tests/host/fake_basic_suite.h"

namespace {

// Counts calls to the host-style printer so the tests can see whether the message went through it.
int gSprintfCalls = 0;

A_long RecordingSprintf(A_char* buffer, const A_char* format, ...) {
  ++gSprintfCalls;
  va_list args;
  va_start(args, format);
  const int n = std::vsprintf(buffer, format, args);
  va_end(args);
  return n;
}

// Records of one effect call: the fake basic suite, utils with a printer,
// and an out_data whose flags already hold another bit.
class SuiteUtils : public ::testing::Test {
 protected:
  // The table tests re-run this before each case, so the counter, printer, basic suite and
  // out_data start fresh. The fake's logs are not reset here, so the table tests clear them by
  // hand.
  void SetUp() override {
    gSprintfCalls = 0;
    utils.ansi.sprintf = &RecordingSprintf;
    in_data.utils = &utils;
    in_data.pica_basicP = &fake.suite;
    // A flag that is already set shows whether the error flag is added with OR or assigned over
    // the others.
    out_data.out_flags = PF_OutFlag_DEEP_COLOR_AWARE;
    // Sentinel text shows whether return_msg was written.
    std::strcpy(out_data.return_msg, "untouched");
  }

  bool ShowsError() const { return (out_data.out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE) != 0; }
  std::string Message() const { return out_data.return_msg; }

  FakeBasicSuite fake;
  PF_UtilCallbacks utils{};
  PF_InData in_data{};
  PF_OutData out_data{};
};

TEST_F(SuiteUtils, AcquireSuccessHandsOutTheSuiteAndReportsNothing) {
  void* suite = nullptr;
  EXPECT_EQ(AEFX_AcquireSuite(&in_data, &out_data, kPFWorldSuite, 2, "Couldn't load suite.", &suite), 0);
  EXPECT_EQ(suite, &fake.other);
  EXPECT_EQ(fake.acquired.back(), std::make_pair(std::string(kPFWorldSuite), 2));
  EXPECT_EQ(out_data.out_flags, PF_OutFlag_DEEP_COLOR_AWARE);
  EXPECT_EQ(Message(), "untouched");
  EXPECT_EQ(gSprintfCalls, 0);
}

TEST_F(SuiteUtils, AcquireFailuresReport516WithTextAndFlag) {
  struct Case {
    const char* name;
    bool no_basic_suite;
    FakeBasicSuite::Answer answer;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"no basic suite", true, {}, "Couldn't load suite.", "Couldn't load suite."},
      {"no basic suite, no text", true, {}, nullptr, "Not able to acquire AEFX Suite."},
      {"non-zero result", false, {5, false}, "Couldn't load suite.", "Couldn't load suite."},
      {"success without a suite", false, {0, true}, nullptr, "Not able to acquire AEFX Suite."},
  };
  for (const auto& c : cases) {
    SetUp();
    fake.acquired.clear();
    fake.released.clear();
    fake.acquire[kPFWorldSuite] = c.answer;
    if (c.no_basic_suite) in_data.pica_basicP = nullptr;
    void* suite = nullptr;
    EXPECT_EQ(AEFX_AcquireSuite(&in_data, &out_data, kPFWorldSuite, 2, c.text, &suite), PF_Err_BAD_CALLBACK_PARAM)
        << c.name;
    EXPECT_EQ(suite, nullptr) << c.name;
    EXPECT_TRUE(ShowsError()) << c.name;
    EXPECT_TRUE(out_data.out_flags & PF_OutFlag_DEEP_COLOR_AWARE) << c.name << ": other flags kept";
    EXPECT_EQ(Message(), c.expected) << c.name;
    EXPECT_EQ(gSprintfCalls, 1) << c.name << ": printed with the host's sprintf";
    // In the success-without-a-suite case the fake counts the acquisition as held, so a zero here
    // needs a matching release by the utility.
    EXPECT_EQ(fake.Held(kPFWorldSuite), 0) << c.name;
  }
}

TEST_F(SuiteUtils, ReleaseWithABasicSuiteSucceedsWhateverTheHostSays) {
  // The host's result, whether zero, positive or negative, has no effect; only the release call
  // itself is checked.
  for (const SPErr hostResult : {0, 6, -1}) {
    SetUp();
    fake.release_result = hostResult;
    EXPECT_EQ(AEFX_ReleaseSuite(&in_data, &out_data, kPFWorldSuite, 2, "Couldn't release suite."), 0) << hostResult;
    ASSERT_FALSE(fake.released.empty());
    EXPECT_EQ(fake.released.back(), std::make_pair(std::string(kPFWorldSuite), 2)) << hostResult;
    EXPECT_FALSE(ShowsError()) << hostResult;
    EXPECT_EQ(Message(), "untouched") << hostResult;
  }
}

TEST_F(SuiteUtils, ReleaseWithoutABasicSuiteReports516) {

  in_data.pica_basicP = nullptr;
  EXPECT_EQ(AEFX_ReleaseSuite(&in_data, &out_data, kPFWorldSuite, 2, nullptr), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_TRUE(ShowsError());
  EXPECT_EQ(Message(), "Not able to release AEFX Suite.");
}

TEST_F(SuiteUtils, ErrorTextIsPrintedLiterallyAndWithinTheMessage) {
  in_data.pica_basicP = nullptr;
  void* suite = nullptr;
  // The directives, %n included, must appear verbatim in return_msg, which holds only if the text
  // is not used as the format string.
  const char* percent = "100% of %s and %n failed";
  AEFX_AcquireSuite(&in_data, &out_data, kPFWorldSuite, 2, percent, &suite);
  EXPECT_EQ(Message(), percent);

  // The 400 characters come out cut to exactly PF_MAX_EFFECT_MSG_LEN.
  const std::string longText(400, 'x');
  AEFX_ReleaseSuite(&in_data, &out_data, kPFWorldSuite, 2, longText.c_str());
  EXPECT_EQ(Message(), std::string(PF_MAX_EFFECT_MSG_LEN, 'x'));
}

TEST_F(SuiteUtils, WithoutTheHostPrinterTheTextStillArrives) {
  // With no utils there is no sprintf to call, yet the message must still be written.
  in_data.utils = nullptr;
  in_data.pica_basicP = nullptr;
  void* suite = nullptr;
  EXPECT_EQ(AEFX_AcquireSuite(&in_data, &out_data, kPFWorldSuite, 2, "Couldn't load suite.", &suite),
            PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(Message(), "Couldn't load suite.");
}

}  // namespace
