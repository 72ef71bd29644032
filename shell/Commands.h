// The command handlers behind the entry point. They may throw (an int host
// error code, NO_MEMORY_ERROR, ...); the entry point turns that into a result.
#pragma once

#include "platform/host/host_interface.h"

PF_Err About(PF_InData* in_data, PF_OutData* out_data);
PF_Err GlobalSetup(PF_OutData* out_data);
PF_Err ParamsSetup(PF_InData* in_data, PF_OutData* out_data);
PF_Err SmartPreRender(PF_InData* in_data, PF_PreRenderExtra* extra);
