// The host services that carry no context argument, shared by the utility
// callbacks of in_data and by the suites. Not for use outside hostsim.
#pragma once

#include "platform/host/host_interface.h"

namespace hostsim {

A_long AnsiSprintf(A_char* buffer, const A_char* format, ...);
A_char* AnsiStrcpy(A_char* dest, const A_char* src);
PF_FpLong AnsiLog(PF_FpLong x);

PF_Err GetPixelData8(PF_EffectWorld* world, PF_PixelPtr pixels, PF_Pixel8** pixel_out);
PF_Err GetPixelData16(PF_EffectWorld* world, PF_PixelPtr pixels, PF_Pixel16** pixel_out);
PF_Err GetPixelDataFloat(PF_EffectWorld* world, PF_PixelPtr pixels, PF_PixelFloat** pixel_out);

PF_Handle NewHandle(uint64_t size);
void* LockHandle(PF_Handle handle);
void UnlockHandle(PF_Handle handle);
void DisposeHandle(PF_Handle handle);

PF_Err GetPixelFormat(const PF_EffectWorld* world, PF_PixelFormat* format);

}  // namespace hostsim
