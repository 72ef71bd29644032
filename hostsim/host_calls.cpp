/*
 * Gives each HostCall a name from a table kept in enum order.
 */
#include "hostsim/host_calls.h"

namespace hostsim {

const char* HostCallName(HostCall call) {
  static const char* const kNames[] = {
      "AcquireANSISuite", "AcquireHandleSuite", "AcquireWorldSuite", "AcquirePixelDataSuite", "AcquireOtherSuite",
      "ReleaseSuite",     "NewHandle",          "LockHandle",        "UnlockHandle",          "DisposeHandle",
      "CheckoutParam",    "CheckinParam",       "AddParam",          "CheckoutLayer",         "CheckoutLayerPixels",
      "CheckinLayerPixels", "CheckoutOutput",   "GetPixelFormat",    "GetPixelData8",         "GetPixelData16",
      "GetPixelDataFloat", "Sprintf",           "Strcpy",            "Log",
  };
  // The build fails when the enum gains or loses entries without the table following; Count and
  // any larger value get "?".
  static_assert(sizeof kNames / sizeof kNames[0] == kHostCallCount, "one name per host call");
  const auto i = static_cast<std::size_t>(call);
  return i < kHostCallCount ? kNames[i] : "?";
}

}  // namespace hostsim
