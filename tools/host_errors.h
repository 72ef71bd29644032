// Host error codes as the user should read them.
#pragma once

#include <string>

#include "platform/host/host_interface.h"

namespace umbrix_tool {

// "PF_Err_OUT_OF_MEMORY" and the like; the number for others.
std::string HostErrorName(PF_Err code);

// The effect's return_msg on one line: carriage returns and line feeds
// become blanks, surrounding blanks go. Reads at most the record's size.
std::string OneLineMessage(const char* text, size_t capacity);

}  // namespace umbrix_tool
