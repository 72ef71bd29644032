// Every entry point through which an effect reaches the simulated host, named
// once so that a test can count each and make each fail in turn.
#pragma once

#include <cstddef>

namespace hostsim {

enum class HostCall {
  // SPBasicSuite AcquireSuite, one entry per suite name; an unknown name or
  // version counts as AcquireOtherSuite.
  AcquireANSISuite,
  AcquireHandleSuite,
  AcquireWorldSuite,
  AcquirePixelDataSuite,
  AcquireOtherSuite,
  ReleaseSuite,
  // "PF Handle Suite" 2.
  NewHandle,
  LockHandle,
  UnlockHandle,
  DisposeHandle,
  // in_data->inter.
  CheckoutParam,
  CheckinParam,
  AddParam,
  // Pre-render and render callbacks of the extra records.
  CheckoutLayer,
  CheckoutLayerPixels,
  CheckinLayerPixels,
  CheckoutOutput,
  // "PF World Suite" 2.
  GetPixelFormat,
  // Pixel addresses: in_data->utils and "PF Pixel Data Suite" 1 share a counter.
  GetPixelData8,
  GetPixelData16,
  GetPixelDataFloat,
  // ANSI: in_data->utils->ansi and "PF ANSI Suite" 1 share a counter.
  Sprintf,
  Strcpy,
  Log,
  Count
};

constexpr std::size_t kHostCallCount = static_cast<std::size_t>(HostCall::Count);

// "CheckoutLayerPixels" etc.; "?" out of range.
const char* HostCallName(HostCall call);

}  // namespace hostsim
