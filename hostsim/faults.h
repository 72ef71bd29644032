// Call counting and fault injection for the simulated host's entry points.
#pragma once

#include <array>
#include <vector>

#include "hostsim/host_calls.h"
#include "platform/host/host_interface.h"

namespace hostsim {

// How an injected fault shows:
// - Error: the call returns `code`, and an out-pointer it fills is null.
//   Calls that return a pointer and no code (new/lock handle, ANSI strcpy)
//   return null; sprintf returns -1 and writes nothing; log returns NaN.
// - NullResult: the call reports success (0) but hands back nothing: a null
//   suite, address, world or handle, or an out-record left unwritten
//   (PF_GetPixelFormat, checkout_param, checkout_layer). What it reports as
//   taken stands: a suite so acquired is held, a layer so checked out is out,
//   a parameter so checked out must be checked in. For a call with no result
//   to withhold it acts as Error.
// Calls that hand something back to the host (ReleaseSuite, CheckinParam,
// CheckinLayerPixels, UnlockHandle, DisposeHandle) still take it back when
// failed, so that the accounting shows only the effect's own conduct; the
// void ones (UnlockHandle, DisposeHandle) cannot report the fault at all.
enum class FaultKind { Error, NullResult };

struct Fault {
  HostCall call;
  int nth;  // 1-based, counted from the moment the fault is set
  FaultKind kind;
  PF_Err code;
};

class FaultTable {
 public:
  // Counts the call and says whether it must fail; *fault is set when so.
  bool Hit(HostCall call, Fault* fault);

  void Add(HostCall call, int nth, FaultKind kind, PF_Err code);
  void Clear() { faults_.clear(); }

  int Calls(HostCall call) const { return counts_[static_cast<std::size_t>(call)]; }
  std::array<int, kHostCallCount> AllCalls() const { return counts_; }
  void ResetCounts() { counts_.fill(0); }

 private:
  struct Armed {
    Fault fault;
    int base;  // the count when armed
  };
  std::array<int, kHostCallCount> counts_{};
  std::vector<Armed> faults_;
};

}  // namespace hostsim
