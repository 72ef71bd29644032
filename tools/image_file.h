// Image files by kind: PNG or PFM, told apart by their first bytes when
// read and by the extension when written.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "tools/frame.h"
#include "tools/png_io.h"

namespace umbrix_tool {

enum class FileKind { kPng, kPfm };

// By the extension (.png or .pfm, any case); throws ToolError for others.
FileKind KindForOutput(const std::string& path);

// Either kind from memory, as a frame of the given depth or else the file's
// own (8-bit PNG: 8; 16-bit PNG and PFM: float). Throws ToolError.
Frame DecodeImage(const unsigned char* data, size_t size, std::optional<Depth> depth = std::nullopt);

// Throws ToolError whose message names the path.
Frame LoadImageFile(const std::string& path, std::optional<Depth> depth = std::nullopt);

// A float frame to PNG becomes a 16-bit PNG; an integer frame to PFM is
// divided by its white; a PNG is packed at `pngLevel` (0 to 9). Written
// through AtomicFile. Throws ToolError.
void SaveImageFile(const std::string& path, const Frame& frame, int pngLevel = kDefaultPngLevel);

}  // namespace umbrix_tool
