#include "shell/Commands.h"

namespace {
constexpr A_u_long kVersion = PF_Version(2, 0, 0, PF_Stage_RELEASE, 2);
static_assert(kVersion == 0x100602, "version word");
// No thread-safety flag: a render keeps its records in file-scope pointers.
constexpr A_long kOutFlags = PF_OutFlag_USE_OUTPUT_EXTENT | PF_OutFlag_DEEP_COLOR_AWARE;
constexpr A_long kOutFlags2 = PF_OutFlag2_SUPPORTS_SMART_RENDER | PF_OutFlag2_FLOAT_COLOR_AWARE;
}  // namespace

PF_Err GlobalSetup(PF_OutData* out_data) {
  out_data->my_version = kVersion;
  out_data->out_flags = kOutFlags;
  out_data->out_flags2 = kOutFlags2;
  return PF_Err_NONE;
}
