#include "tools/signal_cleanup.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace umbrix_tool {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM};
constexpr int kMaxTries = 100;

// Read by the handler: only a fixed buffer and a flag.
char gPath[PATH_MAX + 1];
volatile sig_atomic_t gArmed = 0;
bool gInstalled = false;

extern "C" void OnStopSignal(int sig) {
  if (gArmed) ::unlink(gPath);
  // The default action, so that the parent sees the signal as the cause.
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void FillRandom(std::string& pattern) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6] = {};
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // Unpredictable enough to avoid a clash; O_EXCL settles the rest.
    static unsigned counter = 0;
    const unsigned seed = static_cast<unsigned>(::getpid()) * 2654435761u + ++counter * 40503u;
    for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(seed >> (4 * i));
  }
  for (size_t i = 0; i < 6; ++i) pattern[pattern.size() - 6 + i] = kLetters[bytes[i] % (sizeof kLetters - 1)];
}

}  // namespace

void InstallStopHandlers() {
  if (gInstalled) return;
  gInstalled = true;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : kStopSignals) sigaddset(&action.sa_mask, sig);
  for (int sig : kStopSignals) {
    struct sigaction current {};
    if (::sigaction(sig, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &action, nullptr);
  }
}

int CreateArmed(std::string& pattern) {
  InstallStopHandlers();
  if (pattern.size() < 6 || pattern.size() > PATH_MAX || pattern.compare(pattern.size() - 6, 6, "XXXXXX") != 0) {
    errno = EINVAL;
    return -1;
  }
  for (int tries = 0; tries < kMaxTries; ++tries) {
    FillRandom(pattern);
    // Armed before the file exists, for a name that is free: a signal in
    // between removes nothing that is not ours.
    struct stat st {};
    if (::lstat(pattern.c_str(), &st) == 0) continue;
    std::memcpy(gPath, pattern.c_str(), pattern.size() + 1);
    gArmed = 1;
    const int fd = ::open(pattern.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    const int error = errno;
    gArmed = 0;
    if (error != EEXIST) {
      errno = error;
      return -1;
    }
  }
  errno = EEXIST;
  return -1;
}

void DisarmCleanup() { gArmed = 0; }

}  // namespace umbrix_tool
