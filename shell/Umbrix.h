// The one entry through which the host drives the effect.
#pragma once

#include "platform/host/host_interface.h"
#include "shell/Export.h"

// Never lets an exception out: failures come back as host error codes.
extern "C" UMBRIX_EXPORT PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                               PF_ParamList params, PF_LayerDef* output, void* extra);
