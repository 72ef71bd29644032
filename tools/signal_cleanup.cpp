#include "tools/signal_cleanup.h"

#include <limits.h>
#include <unistd.h>

#include <cstring>

namespace umbrix_tool {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM};

// Read by the handler: only a fixed buffer and a flag.
char gPath[PATH_MAX + 1];
volatile sig_atomic_t gArmed = 0;
struct sigaction gPrevious[2];
bool gInstalled[2] = {false, false};

extern "C" void OnStopSignal(int sig) {
  if (gArmed) ::unlink(gPath);
  // The default action, so that the parent sees the signal as the cause.
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kStopSignals) sigaddset(&set, sig);
  return set;
}

}  // namespace

HeldStopSignals::HeldStopSignals() {
  const sigset_t set = StopSet();
  ::sigprocmask(SIG_BLOCK, &set, &previous_);
}

HeldStopSignals::~HeldStopSignals() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

void ArmCleanup(const char* path) {
  const size_t length = std::strlen(path);
  // No longer name can have been created.
  if (length > PATH_MAX) return;
  DisarmCleanup();
  std::memcpy(gPath, path, length + 1);
  gArmed = 1;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  action.sa_mask = StopSet();
  for (int i = 0; i < 2; ++i) {
    struct sigaction current {};
    if (::sigaction(kStopSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    gInstalled[i] = ::sigaction(kStopSignals[i], &action, &gPrevious[i]) == 0;
  }
}

void DisarmCleanup() {
  gArmed = 0;
  for (int i = 0; i < 2; ++i) {
    if (gInstalled[i]) ::sigaction(kStopSignals[i], &gPrevious[i], nullptr);
    gInstalled[i] = false;
  }
}

}  // namespace umbrix_tool
