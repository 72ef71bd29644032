// umbrix-render --threads: the count reaches the effect and is reported with
// the timing; the result does not depend on it.
#ifdef UMBRIX_RENDER_PATH

#include <gtest/gtest.h>
#include <sched.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/tools/run_program.h"
#include "tools/read_file.h"

namespace umbrix_tool {
namespace {

using umbrix_test::RunResult;

// The programs run here see UMBRIX_THREADS only as each case sets it.
class ThreadsCli : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* v = std::getenv("UMBRIX_THREADS")) saved_ = v;
    unsetenv("UMBRIX_THREADS");
  }
  void TearDown() override {
    if (saved_) setenv("UMBRIX_THREADS", saved_->c_str(), 1);
  }
  RunResult Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    return umbrix_test::RunProgram(UMBRIX_RENDER_PATH, args, env);
  }
  std::string Path(const std::string& name) const { return dir_.Path(name); }

  std::optional<std::string> saved_;
  umbrix_test::TempDir dir_;
};

int AffinityCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

TEST_F(ThreadsCli, RepeatReportsTheCountInUse) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string want;
  } cases[] = {
      {{"--threads", "3"}, {}, ", 3 threads, 2 renders: median "},
      {{"--threads=1"}, {}, ", 1 thread, 2 renders: median "},
      // The option wins over the environment.
      {{"--threads", "2"}, {"UMBRIX_THREADS=6"}, ", 2 threads, 2 renders: median "},
      {{}, {"UMBRIX_THREADS=5"}, ", 5 threads, 2 renders: median "},
      // Not a count: the module falls back to its CPUs, and so does the report.
      {{}, {"UMBRIX_THREADS=lots"}, ", " + std::to_string(AffinityCount()) + " thread"},
      {{}, {}, ", " + std::to_string(AffinityCount()) + " thread"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--size", "16x8", "--repeat", "2"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = Run(args, c.env);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(c.want), std::string::npos) << "want '" << c.want << "' in: " << r.out;
  }
}

TEST_F(ThreadsCli, RefusalIsOneLineAndNothingIsWritten) {
  for (const char* bad : {"0", "-1", "1.5", "", "two", "1000"}) {
    const RunResult r = Run({"--size", "16x8", "-o", Path("out.png"), "--threads", bad});
    EXPECT_NE(r.exitCode, 0) << bad;
    EXPECT_EQ(r.err.rfind("umbrix-render: --threads wants a whole number from 1 to 256, not '", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_TRUE(dir_.Entries().empty()) << bad;
  }
}

// A frame large enough to be cut into bands, with planes the module keeps
// for reuse, comes out the same byte for byte.
TEST_F(ThreadsCli, ResultIsTheSameAtAnyCount) {
  for (const char* threads : {"1", "2", "3", "8"}) {
    for (const char* depth : {"8", "16"}) {
      const std::string out = Path(std::string("out-") + threads + "-" + depth + ".png");
      const RunResult r = Run({"--size", "640x360", "--depth", depth, "-o", out, "--threads", threads});
      ASSERT_EQ(r.exitCode, 0) << r.err;
    }
  }
  for (const char* depth : {"8", "16"}) {
    const std::vector<unsigned char> one = ReadWholeFile(Path(std::string("out-1-") + depth + ".png"));
    for (const char* threads : {"2", "3", "8"}) {
      EXPECT_EQ(ReadWholeFile(Path(std::string("out-") + threads + "-" + depth + ".png")), one)
          << threads << " threads, depth " << depth;
    }
  }
}

}  // namespace
}  // namespace umbrix_tool

#endif  // UMBRIX_RENDER_PATH
