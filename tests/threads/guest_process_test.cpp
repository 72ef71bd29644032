// The module as a guest in its host's process: a host that forks after
// frames on several threads, and a host that renders one more frame after
// the module's exit-time clean-up.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/threads/module_frame.h"
#include "tests/threads/scoped_environment.h"
#include "tests/tools/run_program.h"

namespace {

using umbrix_threads_test::ModuleFrame;
using umbrix_threads_test::ScopedEnvironment;

constexpr int kRounds = 15;
constexpr int kChildSeconds = 60;  // generous for the sanitizers; a hang is what it catches
constexpr int kHung = -1;

// The child's exit status, 128 + the signal that ended it, or kHung when it
// had not ended within `seconds` (it is then killed).
int WaitForChild(pid_t pid, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  for (;;) {
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) break;
    if (ended < 0 || std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return kHung;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : kHung;
}

enum class ChildExit {
  // exit(), so that the module's and the process's clean-up run too.
  Normal,
  // _exit(): a frame that another thread of the parent had in flight at the
  // fork is lost in the child, and leak checking at exit would report what
  // that frame had allocated.
  Immediate,
};

// In a forked child: renders the frame on the child's own pool, unloads
// what `host` holds, and exits. Status 0 when the frame matched `want`.
[[noreturn]] void RenderInChildAndExit(std::unique_ptr<hostsim::Host> host, ModuleFrame& frame,
                                       const std::vector<std::uint8_t>& want, ChildExit how) {
  if (!host) host = std::make_unique<hostsim::Host>(std::string(UMBRIX_EFFECT_MODULE));
  const bool same = frame.Render(*host) == want;
  host.reset();
  if (how == ChildExit::Immediate) _exit(same ? 0 : 1);
  std::exit(same ? 0 : 1);
}

class GuestProcess : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    // Its runtime takes a thread that the child of a multi-threaded fork
    // starts for one of the parent's, and stops the child.
    GTEST_SKIP() << "ThreadSanitizer does not support threads started after a multi-threaded fork";
#endif
  }

  // A pool of four even on a machine with fewer cores; read when the module loads.
  ScopedEnvironment threads_{"UMBRIX_THREADS", "4"};
  ModuleFrame frame_;
};

TEST_F(GuestProcess, ChildForkedStraightAfterAFrameRendersAndExits) {
  auto host = std::make_unique<hostsim::Host>(std::string(UMBRIX_EFFECT_MODULE));
  const std::vector<std::uint8_t> first = frame_.Render(*host);
  ASSERT_FALSE(first.empty());
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    // The workers may still be on their way back to sleep when the fork comes.
    ASSERT_TRUE(frame_.Render(*host) == first);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) RenderInChildAndExit(std::move(host), frame_, first, ChildExit::Normal);
    ASSERT_EQ(WaitForChild(pid, kChildSeconds), 0) << "the child failed, crashed or hung (-1)";
  }
  // The parent's pool goes on as before.
  EXPECT_TRUE(frame_.Render(*host) == first);
}

TEST_F(GuestProcess, ChildForkedWhileAnotherThreadRendersRendersAndExits) {
#if defined(__SANITIZE_ADDRESS__)
  // This runtime's allocator does not hold its locks across a fork: a child
  // forked while the other thread allocates can wait for ever in malloc.
  GTEST_SKIP() << "AddressSanitizer's allocator is not safe to fork while another thread allocates";
#endif
  auto host = std::make_unique<hostsim::Host>(std::string(UMBRIX_EFFECT_MODULE));
  const std::vector<std::uint8_t> first = frame_.Render(*host);
  ASSERT_FALSE(first.empty());
  std::atomic<bool> stop{false};
  std::atomic<int> frames{0}, wrong{0};
  ModuleFrame busyFrame;
  std::thread busy([&] {
    while (!stop.load()) {
      if (busyFrame.Render(*host) != first) wrong.fetch_add(1);
      frames.fetch_add(1);
    }
  });
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    const int before = frames.load();
    while (frames.load() == before) std::this_thread::yield();
    const pid_t pid = fork();
    if (pid == 0) RenderInChildAndExit(nullptr, frame_, first, ChildExit::Immediate);
    if (pid < 0 || WaitForChild(pid, kChildSeconds) != 0) {
      stop.store(true);
      busy.join();
      FAIL() << "the child failed, crashed or hung (fork " << pid << ")";
    }
  }
  stop.store(true);
  busy.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(LateCall, FrameFromAStaticDestructorAfterTheModulesCleanUp) {
  for (const char* threads : {"1", "4"}) {
    SCOPED_TRACE(::testing::Message() << "UMBRIX_THREADS=" << threads);
    const umbrix_test::RunResult r = umbrix_test::RunProgram(
        LATE_EXIT_RENDER, {UMBRIX_EFFECT_MODULE}, {std::string("UMBRIX_THREADS=") + threads});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
