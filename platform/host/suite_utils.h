// Acquire and release one host suite on behalf of the effect, reporting a
// failure to the host's user through out_data.
#pragma once

#include "platform/host/host_interface.h"

// *suite must be preset to null by the caller. 0, or PF_Err_BAD_CALLBACK_PARAM
// with PF_OutFlag_DISPLAY_ERROR_MESSAGE set and the text in return_msg.
PF_Err AEFX_AcquireSuite(PF_InData* in_data, PF_OutData* out_data, const char* name, int32_t version,
                         const char* error_text, void** suite);
PF_Err AEFX_ReleaseSuite(PF_InData* in_data, PF_OutData* out_data, const char* name, int32_t version,
                         const char* error_text);
