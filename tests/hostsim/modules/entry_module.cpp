// A loadable effect that only answers About.
#include <cstring>

#include "platform/host/host_interface.h"

// Writes return_msg only for About and reports success for every command, so any other command
// leaves out_data untouched.
extern "C" __attribute__((visibility("default"))) PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData*, PF_OutData* out_data,
                                                                       PF_ParamList, PF_LayerDef*, void*) {
  if (cmd == PF_Cmd_ABOUT) std::strcpy(out_data->return_msg, "loaded module");
  return 0;
}
