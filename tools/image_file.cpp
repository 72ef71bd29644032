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

Frame DecodeImage(const unsigned char* data, size_t size) {
  if (LooksLikePng(data, size)) return DecodePng(data, size);
  if (LooksLikePfm(data, size)) return DecodePfm(data, size);
  throw ToolError("neither a PNG nor a PFM file");
}

Frame LoadImageFile(const std::string& path) {
  const std::vector<unsigned char> bytes = ReadWholeFile(path);
  try {
    return DecodeImage(bytes.data(), bytes.size());
  } catch (const ToolError& e) {
    throw ToolError("'" + path + "': " + e.what());
  }
}

void SaveImageFile(const std::string& path, const Frame& frame, int pngLevel) {
  const FileKind kind = KindForOutput(path);
  WriteFileAtomically(path, kind == FileKind::kPng ? EncodePng(frame, pngLevel) : EncodePfm(frame));
}

}  // namespace umbrix_tool
