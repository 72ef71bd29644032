// Runs umbrix-render as a user would and collects what it says.
#pragma once

#include <string>
#include <vector>

namespace umbrix_test {

struct RunResult {
  int exitCode;  // -1 when it did not exit normally (a crash)
  std::string out;
  std::string err;
};

// `env` entries ("NAME=value") are added to this process's environment.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& env = {});

// A fresh directory under /tmp, removed with its files on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  std::vector<std::string> Entries() const;

 private:
  std::string path_;
};

}  // namespace umbrix_test
