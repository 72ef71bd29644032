#include "tools/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tools/signal_cleanup.h"
#include "tools/tool_error.h"

namespace umbrix_tool {
namespace {

// Large enough that a frame costs a few hundred writes, not thousands.
constexpr size_t kBufferBytes = size_t{1} << 20;
// As the kernel's own limit on links followed in one lookup.
constexpr int kMaxLinks = 40;

std::string Directory(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string FileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

[[noreturn]] void Fail(const std::string& path, int error) {
  throw ToolError("cannot write '" + path + "': " + std::strerror(error));
}

// The file that `path` names once symbolic links are followed; it need not
// exist yet (a dangling link names the file it will create).
std::string FinalTarget(const std::string& path) {
  if (path.empty() || path.back() == '/') Fail(path, EISDIR);
  std::string target = path;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(target.c_str(), &link[0], link.size());
    if (n < 0) Fail(path, errno);
    // Changed under us: try again with room for the new contents.
    if (static_cast<size_t>(n) >= link.size()) continue;
    link.resize(static_cast<size_t>(n));
    if (link.empty()) Fail(path, ENOENT);
    target = link[0] == '/' ? link : Directory(target) + "/" + link;
    if (target.back() == '/') Fail(path, EISDIR);
  }
  Fail(path, ELOOP);
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The replaced file's owner, group and mode, as far as we may set them:
// the owner only by privilege, the group to one of our own.
bool TakeOverAttributes(int fd, const std::string& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return ::fchmod(fd, NewFileMode()) == 0;
  if (::fchown(fd, st.st_uid, st.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
  // After the owner: a change of owner clears the set-id bits.
  return ::fchmod(fd, st.st_mode & 07777) == 0;
}

}  // namespace

void CheckWritable(const std::string& path) {
  const std::string target = FinalTarget(path);
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) Fail(path, EISDIR);
  if (::access(Directory(target).c_str(), W_OK | X_OK) != 0) Fail(path, errno);
}

AtomicFile::AtomicFile(const std::string& path) : path_(path), target_(FinalTarget(path)) {
  temp_ = Directory(target_) + "/." + FileName(target_) + ".tmp-XXXXXX";
  fd_ = CreateArmed(temp_);
  if (fd_ < 0) Fail(path_, errno);
  buffer_.reserve(kBufferBytes);
}

AtomicFile::~AtomicFile() {
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(temp_.c_str());
  DisarmCleanup();
}

void AtomicFile::Flush() noexcept {
  const unsigned char* data = buffer_.data();
  size_t size = buffer_.size();
  while (size > 0 && error_ == 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno != EINTR) error_ = errno;
      continue;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  buffer_.clear();
}

bool AtomicFile::Write(const unsigned char* data, size_t size) noexcept {
  while (size > 0 && error_ == 0) {
    const size_t n = std::min(size, kBufferBytes - buffer_.size());
    buffer_.insert(buffer_.end(), data, data + n);
    data += n;
    size -= n;
    if (buffer_.size() == kBufferBytes) Flush();
  }
  return error_ == 0;
}

void AtomicFile::ThrowIfWriteFailed() const {
  if (error_ != 0) Fail(path_, error_);
}

void AtomicFile::Abandon(int error) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ::unlink(temp_.c_str());
  DisarmCleanup();
  Fail(path_, error);
}

void AtomicFile::Commit() {
  if (fd_ < 0) Fail(path_, EBADF);
  Flush();
  if (error_ != 0) Abandon(error_);
  if (!TakeOverAttributes(fd_, target_)) Abandon(errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Abandon(errno);
  if (::rename(temp_.c_str(), target_.c_str()) != 0) Abandon(errno);
  DisarmCleanup();
}

void WriteFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes) {
  AtomicFile file(path);
  file.Write(bytes.data(), bytes.size());
  file.Commit();
}

}  // namespace umbrix_tool
