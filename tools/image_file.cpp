/*
 * Reads images by their content and writes them by file extension. Decoding tries the PNG
 * signature first, then PFM. The PNG decoder takes the wanted depth itself, while a PFM frame is
 * converted afterwards. A PFM save encodes in memory and is written in one step. A PNG save
 * streams through an AtomicFile sink and is committed only when encoding succeeds.
 */
#include "tools/image_file.h"

#include <algorithm>
#include <cctype>

#include "tools/atomic_write.h"
#include "tools/pfm_io.h"
#include "tools/png_io.h"
#include "tools/read_file.h"
#include "tools/tool_error.h"

namespace umbrix_tool {
namespace {

// Takes `s` by value so the lowercasing leaves the caller's string alone; the suffix must already
// be lowercase, so "OUT.PNG" matches ".png".
bool EndsWith(std::string s, const std::string& suffix) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

FileKind KindForOutput(const std::string& path) {
  if (EndsWith(path, ".png")) return FileKind::kPng;
  if (EndsWith(path, ".pfm")) return FileKind::kPfm;
  throw ToolError("cannot tell the kind of '" + path + "': use a .png or .pfm name");
}

Frame DecodeImage(const unsigned char* data, size_t size, std::optional<Depth> depth) {
  if (LooksLikePng(data, size)) return DecodePng(data, size, depth);
  if (LooksLikePfm(data, size)) {
    Frame f = DecodePfm(data, size);
    // Without a requested depth, or when it already matches, the frame is returned as decoded.
    return depth && *depth != f.depth ? ConvertFrame(f, *depth) : f;
  }
  throw ToolError("neither a PNG nor a PFM file");
}

Frame LoadImageFile(const std::string& path, std::optional<Depth> depth) {
  const std::vector<unsigned char> bytes = ReadWholeFile(path);
  try {
    return DecodeImage(bytes.data(), bytes.size(), depth);
  } catch (const ToolError& e) {
    // Only ToolError gets the path prefix; other exceptions pass through unchanged.
    throw ToolError("'" + path + "': " + e.what());
  }
}

void SaveImageFile(const std::string& path, const Frame& frame, int pngLevel) {
  if (KindForOutput(path) == FileKind::kPfm) {
    WriteFileAtomically(path, EncodePfm(frame));
    return;
  }
  // Encoded straight into the file: no second copy of the picture in memory.
  AtomicFile file(path);
  // A captureless lambda converts to a plain function pointer, and the AtomicFile travels as the
  // opaque pointer; Write's result goes back to the encoder.
  const PngSink sink{[](void* f, const unsigned char* bytes, size_t length) noexcept {
                       return static_cast<AtomicFile*>(f)->Write(bytes, length);
                     },
                     &file};
  try {
    EncodePng(frame, pngLevel, sink);
  } catch (const ToolError&) {
    // Checked before the rethrow, so a recorded write failure can surface in place of the
    // encoder's error; Commit is never reached on this path.
    file.ThrowIfWriteFailed();
    throw;
  }
  file.Commit();
}

}  // namespace umbrix_tool
