// Codes and host-chosen values of the simulated host.
#pragma once

#include "platform/host/host_interface.h"

namespace hostsim {

// Returned by a command whose entry let an exception out (also a breach).
constexpr PF_Err kEntryThrew = -1000;
// Returned by AcquireSuite for an unknown name or version ('S!Fd').
constexpr SPErr kSuiteNotFound = 0x53214664;

// Host-chosen times, deliberately unlike each other so that a swapped or
// invented argument is caught by checkout_param and checkout_layer.
constexpr A_long kDefaultCurrentTime = 4800;
constexpr A_long kDefaultTimeStep = 100;
constexpr A_u_long kDefaultTimeScale = 2400;

}  // namespace hostsim
