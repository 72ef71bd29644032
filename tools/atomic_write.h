// Whole-file writes that never leave a partial file at the target path.
#pragma once

#include <string>
#include <vector>

namespace umbrix_tool {

// Writes to a temporary file beside `path` and renames it over `path`; on
// any failure the temporary is removed and ToolError names the path.
// Throws ToolError when `path` is plainly not writable (its directory is
// missing or closed to us, or it names a directory), so that a long render
// is not wasted; the write itself still reports what happens later.
void CheckWritable(const std::string& path);

void WriteFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes);

}  // namespace umbrix_tool
