/*
 * Loads a whole regular file into a byte vector, reporting each checked failure as a ToolError
 * that names the path. It opens the file non-blocking, uses fstat on the same descriptor to check
 * the file type and a 4 GiB cap, sizes the buffer once, then reads until it is full.
 */
#include "tools/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "tools/tool_error.h"

namespace umbrix_tool {

std::vector<unsigned char> ReadWholeFile(const std::string& path) {
  // Non-blocking, so that a FIFO is refused below instead of waiting for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw ToolError("cannot read '" + path + "': " + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // errno is saved before close, which may overwrite it.
    const int error = errno;
    ::close(fd);
    throw ToolError("cannot read '" + path + "': " + std::strerror(error));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    throw ToolError("cannot read '" + path + "': " + (S_ISDIR(st.st_mode) ? "it is a directory" : "not a regular file"));
  }
  // No image within the pixel limit needs more, however it is stored.
  constexpr uint64_t kMaxFileBytes = uint64_t{4} << 30;
  if (static_cast<uint64_t>(st.st_size) > kMaxFileBytes) {
    ::close(fd);
    throw ToolError("cannot read '" + path + "': file is larger than 4 GiB");
  }
  std::vector<unsigned char> bytes;
  try {
    // An allocation failure here is caught so that the descriptor is closed and the caller still
    // gets a ToolError.
    bytes.resize(static_cast<size_t>(st.st_size));
  } catch (...) {
    ::close(fd);
    throw ToolError("cannot read '" + path + "': file is too large");
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A zero return before the buffer is full means the file got shorter after fstat. A file that
    // grows is read only up to its fstat size.
    if (n <= 0) {
      const int error = n < 0 ? errno : 0;
      ::close(fd);
      throw ToolError("cannot read '" + path + "': " + (error ? std::strerror(error) : "file shrank while reading"));
    }
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  return bytes;
}

}  // namespace umbrix_tool
