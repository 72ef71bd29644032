// SIGINT or SIGTERM while umbrix-render writes its output: the temporary
// file goes, the old output stays as it was, and the program ends with the
// usual status for the signal.
#ifdef UMBRIX_RENDER_PATH

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/run_program.h"
#include "tools/read_file.h"

namespace {

using umbrix_test::RunningProgram;

bool HasTemporary(const umbrix_test::TempDir& dir) {
  for (const std::string& name : dir.Entries()) {
    if (name.rfind(".out.png.tmp-", 0) == 0) return true;
  }
  return false;
}

TEST(RenderSignals, StoppedWhileWritingLeavesTheOldFile) {
  for (const int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    umbrix_test::TempDir dir;
    const std::string out = dir.Path("out.png");
    ASSERT_EQ(umbrix_test::RunProgram(UMBRIX_RENDER_PATH, {"--size", "16x16", "-o", out}).exitCode, 0);
    const std::vector<unsigned char> before = umbrix_tool::ReadWholeFile(out);

    // Packing hardest, a large frame takes seconds to write.
    RunningProgram render(UMBRIX_RENDER_PATH, {"--size", "3000x2000", "--png-level", "9", "-o", out});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    bool seen = false;
    while (!seen && render.Running() && std::chrono::steady_clock::now() < deadline) {
      seen = HasTemporary(dir);
      if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(seen) << "the temporary file never appeared";
    // Held still, so that it is known to be writing when the signal lands.
    ASSERT_EQ(kill(render.Pid(), SIGSTOP), 0);
    ASSERT_TRUE(HasTemporary(dir)) << "finished before it was stopped";
    ASSERT_EQ(kill(render.Pid(), sig), 0);
    ASSERT_EQ(kill(render.Pid(), SIGCONT), 0);

    const umbrix_test::RunResult r = render.Wait();
    EXPECT_EQ(r.signal, sig) << "exit code " << r.exitCode << ": " << r.err;
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.png"});
    EXPECT_EQ(umbrix_tool::ReadWholeFile(out), before);
  }
}

}  // namespace

#endif  // UMBRIX_RENDER_PATH
