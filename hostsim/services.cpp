/*
 * Implements the host services that take no context argument: text formatting and copying,
 * logarithm, pixel addresses, handles and the pixel-format query. Each service first asks the
 * current HostCore whether this call carries an injected fault. It then checks its arguments,
 * records a breach for any misuse and only then does the work. All but AnsiSprintf run inside
 * WithCurrentHost with a name and a fallback of their result type. Worlds are accepted only when
 * World's registry knows them.
 */
#include "hostsim/services.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "hostsim/host_core.h"

namespace hostsim {

namespace {

// The error returned when the effect breaks the protocol, and the fallback passed to
// WithCurrentHost by the error-returning services.
constexpr PF_Err kRefused = PF_Err_BAD_CALLBACK_PARAM;

// The world a query names, or null with a breach.
World* OwnedWorld(HostCore& core, const PF_EffectWorld* world, const char* who) {
  World* w = World::Find(world);
  if (!w) core.Breach(std::string(who) + " of a world the host does not own");
  return w;
}

// Shared body of the three pixel-data services. For example, GetPixelData16 on an ARGB32 world is
// a breach and leaves *out null.
template <class Pixel>
PF_Err PixelData(HostCall call, PF_PixelFormat format, PF_EffectWorld* world, PF_PixelPtr pixels, Pixel** out) {
  const char* who = HostCallName(call);
  return WithCurrentHost(who, kRefused, [&](HostCore& core) -> PF_Err {
    Fault fault;
    // The fault is looked up before any argument check, so it is consulted even on a call that
    // then turns out to be a breach.
    const bool failing = core.Fails(call, &fault);
    if (!out) {
      core.Breach(std::string(who) + " without an address to fill");
      return kRefused;
    }
    *out = nullptr;
    // *out is already cleared here, so a NullResult fault reports success with a null address; any
    // other fault returns its own code.
    if (failing) return fault.kind == FaultKind::NullResult ? PF_Err_NONE : fault.code;
    World* w = OwnedWorld(core, world, who);
    if (!w) return kRefused;
    if (w->Format() != format) {
      core.Breach(std::string(who) + " of a world in another pixel format");
      return kRefused;
    }
    // A given pixel address is the one wanted; none means the first pixel.
    *out = pixels ? reinterpret_cast<Pixel*>(pixels) : static_cast<Pixel*>(w->FirstPixel());
    return PF_Err_NONE;
  });
}

}  // namespace

A_long AnsiSprintf(A_char* buffer, const A_char* format, ...) {
  HostCore* core = CurrentCore();
  // Without a current host, or under an injected fault, it returns -1 and writes nothing.
  if (!core || core->Fails(HostCall::Sprintf, nullptr)) return -1;
  if (!buffer || !format) {
    // This function does not run inside WithCurrentHost, so any exception from Breach is swallowed
    // here instead of reaching the effect.
    try {
      core->Breach("sprintf without a buffer or a format");
    } catch (...) {
    }
    return -1;
  }
  va_list args;
  va_start(args, format);
  const bool into_message = buffer == core->out_data.return_msg;
  // The one buffer whose size the host knows: an overrun is caught there.
  const int n = into_message ? std::vsnprintf(buffer, sizeof core->out_data.return_msg, format, args)
                             : std::vsprintf(buffer, format, args);
  va_end(args);
  // vsnprintf returns the length it would have written, so n equal to the buffer size already
  // means the terminator was cut off. With a 256-byte buffer, 300 characters give n = 300 and a
  // breach, and the buffer keeps the first 255.
  if (into_message && n >= static_cast<int>(sizeof core->out_data.return_msg)) {
    try {
      core->Breach("sprintf of " + std::to_string(n) + " characters into the 256-byte return_msg");
    } catch (...) {
    }
  }
  return n;
}

A_char* AnsiStrcpy(A_char* dest, const A_char* src) {
  return WithCurrentHost("Strcpy", static_cast<A_char*>(nullptr), [&](HostCore& core) -> A_char* {
    if (core.Fails(HostCall::Strcpy, nullptr)) return nullptr;
    if (!dest || !src) {
      core.Breach("strcpy with a null text");
      return nullptr;
    }
    return std::strcpy(dest, src);
  });
}

PF_FpLong AnsiLog(PF_FpLong x) {
  const PF_FpLong nan = std::numeric_limits<PF_FpLong>::quiet_NaN();
  return WithCurrentHost("Log", nan, [&](HostCore& core) -> PF_FpLong {
    // An injected fault gives NaN without computing anything. Without one, std::log gives NaN for
    // negative x and minus infinity for zero.
    if (core.Fails(HostCall::Log, nullptr)) return nan;
    return std::log(x);
  });
}

PF_Err GetPixelData8(PF_EffectWorld* world, PF_PixelPtr pixels, PF_Pixel8** pixel_out) {
  return PixelData(HostCall::GetPixelData8, PF_PixelFormat_ARGB32, world, pixels, pixel_out);
}
PF_Err GetPixelData16(PF_EffectWorld* world, PF_PixelPtr pixels, PF_Pixel16** pixel_out) {
  return PixelData(HostCall::GetPixelData16, PF_PixelFormat_ARGB64, world, pixels, pixel_out);
}
PF_Err GetPixelDataFloat(PF_EffectWorld* world, PF_PixelPtr pixels, PF_PixelFloat** pixel_out) {
  return PixelData(HostCall::GetPixelDataFloat, PF_PixelFormat_ARGB128, world, pixels, pixel_out);
}

PF_Handle NewHandle(uint64_t size) {
  return WithCurrentHost("NewHandle", static_cast<PF_Handle>(nullptr), [&](HostCore& core) -> PF_Handle {
    if (core.Fails(HostCall::NewHandle, nullptr)) return nullptr;
    return core.handles.New(size);
  });
}

void* LockHandle(PF_Handle handle) {
  return WithCurrentHost("LockHandle", static_cast<void*>(nullptr), [&](HostCore& core) -> void* {
    if (core.Fails(HostCall::LockHandle, nullptr)) return nullptr;
    return core.handles.Lock(handle);
  });
}

void UnlockHandle(PF_Handle handle) {
  // The lambda returns 0 only to give WithCurrentHost a result type. The fault is looked up, but
  // the unlock happens regardless.
  WithCurrentHost("UnlockHandle", 0, [&](HostCore& core) {
    core.Fails(HostCall::UnlockHandle, nullptr);
    core.handles.Unlock(handle);
    return 0;
  });
}

void DisposeHandle(PF_Handle handle) {
  WithCurrentHost("DisposeHandle", 0, [&](HostCore& core) {
    core.Fails(HostCall::DisposeHandle, nullptr);
    core.handles.Dispose(handle);
    return 0;
  });
}

PF_Err GetPixelFormat(const PF_EffectWorld* world, PF_PixelFormat* format) {
  return WithCurrentHost("GetPixelFormat", kRefused, [&](HostCore& core) -> PF_Err {
    Fault fault;
    if (core.Fails(HostCall::GetPixelFormat, &fault)) {
      // NullResult: success that reports no format.
      return fault.kind == FaultKind::NullResult ? PF_Err_NONE : fault.code;
    }
    // Unlike PixelData, a fault returns before this check, so a null format pointer under a fault
    // is not reported as a breach.
    if (!format) {
      core.Breach("PF_GetPixelFormat without a format to fill");
      return kRefused;
    }
    World* w = OwnedWorld(core, world, "PF_GetPixelFormat");
    if (!w) return kRefused;
    *format = w->Format();
    return PF_Err_NONE;
  });
}

}  // namespace hostsim
