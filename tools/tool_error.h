// The one failure type of the tool: a one-line message for the user.
#pragma once

#include <stdexcept>
#include <string>

namespace umbrix_tool {

class ToolError : public std::runtime_error {
 public:
  explicit ToolError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace umbrix_tool
