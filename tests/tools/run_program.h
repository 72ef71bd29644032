// Runs a program (umbrix-render, a test host) as a user would and collects
// what it says.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace umbrix_test {

struct RunResult {
  int exitCode;  // -1 when it did not exit normally (a crash)
  std::string out;
  std::string err;
  int signal = 0;  // the signal that ended it; 0 when it exited
};

// Started with SIGINT and SIGTERM at their defaults, whatever this process
// inherited. `env` entries ("NAME=value") are added to this process's
// environment; `cwd`, when given, is the program's working directory.
class RunningProgram {
 public:
  RunningProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& env = {}, const std::string& cwd = "");
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  pid_t Pid() const { return pid_; }
  // Whether it is still running; false once it has ended (it is then
  // collected, and Wait returns at once).
  bool Running();
  RunResult Wait();

 private:
  std::string dir_;
  pid_t pid_ = -1;
  bool done_ = false;
  int status_ = 0;
};

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& env = {}, const std::string& cwd = "");

// A fresh directory under /tmp, removed with its files on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Root() const { return path_; }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  std::vector<std::string> Entries() const;

 private:
  std::string path_;
};

}  // namespace umbrix_test
