// The module loaded, used with its worker pool and unloaded, many times in
// one process: every unload must take the pool's threads with it.
#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "hostsim/host.h"
#include "tests/threads/module_frame.h"
#include "tests/threads/scoped_environment.h"

namespace {

using umbrix_threads_test::ModuleFrame;
using umbrix_threads_test::ScopedEnvironment;

constexpr int kCycles = 20;

int ProcessThreads() {
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  int count = 0;
  while (const dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(tasks);
  return count;
}

// A joined thread can stay listed for a moment after the join returns:
// the count is taken as settled once it reaches `want`, or after a few
// seconds without it.
int ProcessThreadsSettlingAt(int want) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int count = ProcessThreads();
  while (count != want && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    count = ProcessThreads();
  }
  return count;
}

bool ThreadGone(long id) {
  const std::string entry = "/proc/self/task/" + std::to_string(id);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (access(entry.c_str(), F_OK) == 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

bool ModuleIsLoaded() {
  void* again = dlopen(UMBRIX_EFFECT_MODULE, RTLD_NOW | RTLD_NOLOAD);
  if (again == nullptr) return false;
  dlclose(again);
  return true;
}

TEST(ModuleCycles, EveryUnloadTakesThePoolsThreadsWithIt) {
  // Read by each fresh load of the module: a pool of four even on a machine
  // with fewer cores.
  ScopedEnvironment threads("UMBRIX_THREADS", "4");
  ModuleFrame frame;

  ASSERT_FALSE(ModuleIsLoaded());
  // ThreadSanitizer starts a thread of its own along with the process's
  // first: have that happen before the count is taken.
  long warmUp = 0;
  std::thread([&warmUp] { warmUp = syscall(SYS_gettid); }).join();
  ASSERT_TRUE(ThreadGone(warmUp));
  const int start = ProcessThreads();
  ASSERT_GT(start, 0);
  std::vector<std::uint8_t> first;
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    SCOPED_TRACE(::testing::Message() << "cycle " << cycle);
    std::vector<std::uint8_t> rendered;
    {
      hostsim::Host host{std::string(UMBRIX_EFFECT_MODULE)};
      rendered = frame.Render(host);
      ASSERT_FALSE(rendered.empty()) << "the frame failed or left something held";
    }
    // Gone for real, so its static destructors (the pool's among them) ran.
    ASSERT_FALSE(ModuleIsLoaded());
    ASSERT_EQ(ProcessThreadsSettlingAt(start), start) << "threads left behind by the unloaded module";
    // Each load starts from scratch and renders the same frame.
    if (cycle == 0) {
      first = rendered;
    } else {
      ASSERT_TRUE(rendered == first) << "a later load rendered a different frame";
    }
  }
}

}  // namespace
