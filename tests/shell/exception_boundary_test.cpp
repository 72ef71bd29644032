// Whatever a command throws becomes its result; nothing reaches the host.
// The linked-in effect, so that the test's exception types are the effect's.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "image/LxImageStracture.h"
#include "shell_test_support.h"

namespace {

using hostsim::Host;

std::function<void()> gThrow;
PF_Err ThrowingAddParam(PF_ProgPtr, PF_ParamIndex, PF_ParamDefPtr) {
  gThrow();
  return PF_Err_NONE;
}

TEST(ExceptionBoundaryTest, EachExceptionBecomesAHostErrorCode) {
  struct Case {
    const char* what;
    std::function<void()> raise;
    PF_Err want;  // 0: any non-zero code
  };
  const Case cases[] = {
      {"int code", [] { throw PF_Err(0x1717); }, 0x1717},
      {"missing suite", [] { throw PF_Err(PF_Err_BAD_CALLBACK_PARAM); }, PF_Err_BAD_CALLBACK_PARAM},
      {"image memory", [] { throw NO_MEMORY_ERROR(); }, PF_Err_OUT_OF_MEMORY},
      {"standard allocation", [] { throw std::bad_alloc(); }, PF_Err_OUT_OF_MEMORY},
      {"anything else", [] { throw std::runtime_error("x"); }, 0},
      // A zero would report the failure as success.
      {"int zero", [] { throw PF_Err(0); }, 0},
  };
  Host host(&EntryPointFunc);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    gThrow = c.raise;
    const PF_Err err = host.Run(PF_Cmd_PARAMS_SETUP, nullptr, [](PF_InData* in, PF_OutData* out, void* extra) {
      in->inter.add_param = ThrowingAddParam;
      return EntryPointFunc(PF_Cmd_PARAMS_SETUP, in, out, nullptr, nullptr, extra);
    });
    EXPECT_NE(err, hostsim::kEntryThrew);
    if (c.want != 0) {
      EXPECT_EQ(err, c.want);
    } else {
      EXPECT_NE(err, PF_Err_NONE);
    }
  }
  EXPECT_TRUE(host.Breaches().empty()) << ::testing::PrintToString(host.Breaches());
}

}  // namespace
