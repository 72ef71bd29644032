// Removal of a half-written file when SIGINT or SIGTERM stops the program.
#pragma once

#include <signal.h>

namespace umbrix_tool {

// Holds SIGINT and SIGTERM back while it lives, so that creating a file and
// arming its removal happen as one step.
class HeldStopSignals {
 public:
  HeldStopSignals();
  ~HeldStopSignals();
  HeldStopSignals(const HeldStopSignals&) = delete;
  HeldStopSignals& operator=(const HeldStopSignals&) = delete;

 private:
  sigset_t previous_;
};

// From ArmCleanup to DisarmCleanup, SIGINT and SIGTERM remove `path` and
// then end the program with the usual status for the signal; a signal that
// the program was started with ignored stays ignored. One path at a time.
void ArmCleanup(const char* path);
void DisarmCleanup();

}  // namespace umbrix_tool
