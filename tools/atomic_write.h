// Whole-file writes that never leave a partial file at the target path.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace umbrix_tool {

// Throws ToolError when `path` is plainly not writable (its directory is
// missing or closed to us, or it names a directory), so that a long render
// is not wasted; the write itself still reports what happens later.
void CheckWritable(const std::string& path);

// A file written in pieces under a temporary name in its target's directory
// and renamed over the target by Commit. The target is the file that `path`
// names after symbolic links, so a link stays a link. Until Commit, or when
// SIGINT or SIGTERM stops the program, the target stays as it was and the
// temporary file is removed. A replaced file keeps its permission bits, and
// its owner and group where we may set them; a new one gets 0666 less the
// umask. Other hard links to a replaced file keep the old contents.
class AtomicFile {
 public:
  // Throws ToolError naming `path`.
  explicit AtomicFile(const std::string& path);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Buffered. Returns false once a write has failed; Commit reports why.
  bool Write(const unsigned char* data, size_t size) noexcept;
  // Throws ToolError naming `path` and the cause when a write has failed.
  void ThrowIfWriteFailed() const;
  // Throws ToolError naming `path`.
  void Commit();

 private:
  void Flush() noexcept;
  [[noreturn]] void Abandon(int error);

  std::string path_;
  std::string target_;
  std::string temp_;
  int fd_ = -1;
  int error_ = 0;
  std::vector<unsigned char> buffer_;
};

void WriteFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes);

}  // namespace umbrix_tool
