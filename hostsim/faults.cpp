/*
 * Counts host calls by kind and fires an armed fault when its nth call since arming arrives.
 */
#include "hostsim/faults.h"

namespace hostsim {

bool FaultTable::Hit(HostCall call, Fault* fault) {
  const auto i = static_cast<std::size_t>(call);
  if (i >= kHostCallCount) return false;
  const int count = ++counts_[i];
  for (const Armed& armed : faults_) {
    // Armed at count 3 with nth 2, the fault fires on the call that brings the count to 5.
    if (armed.fault.call == call && count - armed.base == armed.fault.nth) {
      if (fault) *fault = armed.fault;
      return true;
    }
  }
  return false;
}

void FaultTable::Add(HostCall call, int nth, FaultKind kind, PF_Err code) {
  faults_.push_back({{call, nth, kind, code}, Calls(call)});
}

}  // namespace hostsim
