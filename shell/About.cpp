#include "platform/host/suite_handler.h"
#include "shell/Commands.h"
#include "shell/Umbrix_Strings.h"

namespace {
// Shown in the About text on their own, apart from the version word.
constexpr int kMajorVersion = 2;
constexpr int kMinorVersion = 0;
}  // namespace

PF_Err About(PF_InData* in_data, PF_OutData* out_data) {
  AEGP_SuiteHandler suites(in_data->pica_basicP);
  suites.ANSICallbacksSuite1()->sprintf(out_data->return_msg, "%s, v%d.%d\r%s", GetStringPtr(STR_EFFECT_NAME),
                                        kMajorVersion, kMinorVersion, GetStringPtr(STR_DESCRIPTION));
  return PF_Err_NONE;
}
