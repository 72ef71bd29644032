/*
 * Tests AEGP_SuiteHandler against the scripted basic suite. A null basic suite throws at
 * construction. Each suite is acquired on first use and only once, and every suite held is
 * released by name and version when the holder is destroyed, even while another exception unwinds.
 * Failed acquisitions throw PF_Err_BAD_CALLBACK_PARAM and leave no hold. The fake's call logs and
 * Held counts are what the tests inspect.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/suite_handler.h"
#include "tests/host/fake_basic_suite.h"

namespace {

using Calls = std::vector<std::pair<std::string, int32_t>>;

// Returns the PF_Err the body throws, or 0 if nothing is thrown; other exception types pass
// through to the test.
int CaughtCode(void (*body)(FakeBasicSuite&), FakeBasicSuite& fake) {
  try {
    body(fake);
  } catch (PF_Err e) {
    return e;
  }
  return 0;
}

TEST(SuiteHandler, NullBasicSuiteRaises516) {
  try {
    AEGP_SuiteHandler holder(nullptr);
    FAIL() << "no exception";
  } catch (PF_Err e) {
    EXPECT_EQ(e, PF_Err_BAD_CALLBACK_PARAM);
  }
}

TEST(SuiteHandler, BasicSuiteIsTheFirstMember) {
  FakeBasicSuite fake;
  AEGP_SuiteHandler holder(&fake.suite);
  EXPECT_EQ(holder.Pica(), &fake.suite);
  // Reads the basic-suite pointer straight from the holder's first bytes, so the holder's layout
  // must keep that pointer first.
  EXPECT_EQ(*reinterpret_cast<const SPBasicSuite* const*>(&holder), &fake.suite);
}

TEST(SuiteHandler, AcquiresOnFirstUseOnceAndReleasesEachByNameAndVersion) {
  FakeBasicSuite fake;
  {
    AEGP_SuiteHandler holder(&fake.suite);
    EXPECT_TRUE(fake.acquired.empty());
    EXPECT_EQ(holder.ANSICallbacksSuite1(), &fake.ansi);
    EXPECT_EQ(holder.ANSICallbacksSuite1(), &fake.ansi);
    EXPECT_EQ(holder.HandleSuite2(), &fake.handles);
    EXPECT_EQ(holder.HandleSuite2(), &fake.handles);
    // Two calls per accessor but one acquisition each, logged in first-use order.
    EXPECT_EQ(fake.acquired, (Calls{{"PF ANSI Suite", 1}, {"PF Handle Suite", 2}}));
    EXPECT_TRUE(fake.released.empty());
  }
  Calls released = fake.released;
  // Only the set of releases is checked, not their order, so the log is sorted first.
  std::sort(released.begin(), released.end());
  EXPECT_EQ(released, (Calls{{"PF ANSI Suite", 1}, {"PF Handle Suite", 2}}));
}

TEST(SuiteHandler, UnusedHolderReleasesNothing) {
  FakeBasicSuite fake;
  { AEGP_SuiteHandler holder(&fake.suite); }
  EXPECT_TRUE(fake.released.empty());
}

TEST(SuiteHandler, FailedAcquisitionsRaise516AndLeaveNothingHeld) {
  struct Case {
    const char* name;
    FakeBasicSuite::Answer answer;
  };
  const Case cases[] = {
      {"non-zero result", {7, false}},
      {"success without a suite", {0, true}},
      {"non-zero result and no suite", {7, true}},
  };
  for (const auto& c : cases) {
    FakeBasicSuite fake;
    // Only the handle suite is scripted to fail; the ANSI suite taken before it succeeds.
    fake.acquire[kPFHandleSuite] = c.answer;
    const int code = CaughtCode(
        [](FakeBasicSuite& f) {
          AEGP_SuiteHandler holder(&f.suite);
          holder.ANSICallbacksSuite1();
          holder.HandleSuite2();
        },
        fake);
    EXPECT_EQ(code, PF_Err_BAD_CALLBACK_PARAM) << c.name;
    EXPECT_EQ(fake.Held(kPFHandleSuite), 0) << c.name;
    EXPECT_EQ(fake.Held(kPFANSISuite), 0) << c.name << ": the suite taken before the failure is released";
  }
}

TEST(SuiteHandler, FailedSuiteIsTriedAgainOnNextUse) {
  FakeBasicSuite fake;
  fake.acquire[kPFANSISuite] = {3, false};
  AEGP_SuiteHandler holder(&fake.suite);
  EXPECT_THROW(holder.ANSICallbacksSuite1(), PF_Err);
  // Clearing the table lets the second attempt succeed, showing the failure was not remembered.
  fake.acquire.clear();
  EXPECT_EQ(holder.ANSICallbacksSuite1(), &fake.ansi);
}

TEST(SuiteHandler, ReleasesWhileAnotherExceptionUnwinds) {
  FakeBasicSuite fake;
  try {
    AEGP_SuiteHandler holder(&fake.suite);
    holder.HandleSuite2();
    holder.ANSICallbacksSuite1();
    throw std::runtime_error("image work failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(fake.Held(kPFANSISuite), 0);
  EXPECT_EQ(fake.Held(kPFHandleSuite), 0);
  EXPECT_EQ(fake.released.size(), 2u);
}

TEST(SuiteHandler, FailingReleaseDoesNotThrowFromTheDestructor) {
  FakeBasicSuite fake;
  // Release answers 9 for every suite. The destructor must swallow this and still have called
  // release once.
  fake.release_result = 9;
  EXPECT_NO_THROW({
    AEGP_SuiteHandler holder(&fake.suite);
    holder.HandleSuite2();
  });
  EXPECT_EQ(fake.released.size(), 1u);
}

TEST(SuiteHandler, BasicSuiteWithoutFunctionsRaisesOnUseAndDestroysQuietly) {
  // Both function pointers are null, so using the holder throws. The holder's destructor then runs
  // during that unwinding, and the test completes only if it does so quietly.
  SPBasicSuite empty{nullptr, nullptr};
  try {
    AEGP_SuiteHandler holder(&empty);
    holder.HandleSuite2();
    FAIL() << "no exception";
  } catch (PF_Err e) {
    EXPECT_EQ(e, PF_Err_BAD_CALLBACK_PARAM);
  }
}

}  // namespace
