// Reading a whole input file into memory.
#pragma once

#include <string>
#include <vector>

namespace umbrix_tool {

// Throws ToolError naming the path when it cannot be opened or read, or
// is not a regular file (a directory, a FIFO, a device).
std::vector<unsigned char> ReadWholeFile(const std::string& path);

}  // namespace umbrix_tool
