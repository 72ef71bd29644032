/*
 * Starts a program with posix_spawn, with stdin from /dev/null and stdout and stderr sent to files
 * in a private mkdtemp directory. It then reaps the child with waitpid and reads those files back
 * into a RunResult. RunningProgram owns both the child and that directory. Running polls and Wait
 * blocks; both set done_ once the child is collected, so it is reaped only once. TempDir is a
 * separate scratch directory whose plain files are unlinked when it is destroyed.
 */
#include "tests/tools/run_program.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace umbrix_test {
namespace {

// An unopened file yields an empty string, because the stream then supplies no characters.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TempDir::TempDir() {
  // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array.
  char pattern[] = "/tmp/umbrix-render-test-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The files go first because rmdir removes only an empty directory.
  for (const std::string& name : Entries()) unlink(Path(name).c_str());
  rmdir(path_.c_str());
}

std::vector<std::string> TempDir::Entries() const {
  std::vector<std::string> names;
  if (DIR* d = opendir(path_.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
  }
  // readdir order is unspecified, so the names are sorted to let tests compare listings directly.
  std::sort(names.begin(), names.end());
  return names;
}

RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& args,
                               const std::vector<std::string>& env, const std::string& cwd) {
  char pattern[] = "/tmp/umbrix-render-io-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
  const std::string outPath = dir_ + "/out";
  const std::string errPath = dir_ + "/err";

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  // These pointers borrow from environ and from the argument strings, which outlive the
  // posix_spawn call.
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  // A test run in the background may have SIGINT ignored, which the child
  // would inherit.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  // Without POSIX_SPAWN_SETSIGDEF and POSIX_SPAWN_SETSIGMASK in the flags, these two settings are
  // ignored.
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  const int spawned = posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns an error number rather than setting errno.
  if (spawned != 0) {
    rmdir(dir_.c_str());
    throw std::runtime_error("cannot start " + program);
  }
}

RunningProgram::~RunningProgram() {
  if (!done_) {
    // The child is killed and reaped before its output files are unlinked.
    kill(pid_, SIGKILL);
    Wait();
  }
  unlink((dir_ + "/out").c_str());
  unlink((dir_ + "/err").c_str());
  rmdir(dir_.c_str());
}

bool RunningProgram::Running() {
  if (done_) return false;
  const pid_t r = waitpid(pid_, &status_, WNOHANG);
  if (r == pid_) done_ = true;
  return !done_;
}

RunResult RunningProgram::Wait() {
  while (!done_) {
    const pid_t r = waitpid(pid_, &status_, 0);
    // EINTR retries the wait, and any other error ends the loop so it cannot spin.
    if (r == pid_ || (r < 0 && errno != EINTR)) done_ = true;
  }
  // A child ended by SIGTERM gives exitCode -1 and signal 15.
  RunResult r{WIFEXITED(status_) ? WEXITSTATUS(status_) : -1, Slurp(dir_ + "/out"), Slurp(dir_ + "/err")};
  r.signal = WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
  return r;
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& env, const std::string& cwd) {
  // The temporary object removes its files only after Wait has read them.
  return RunningProgram(program, args, env, cwd).Wait();
}

}  // namespace umbrix_test
