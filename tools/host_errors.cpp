/*
 * Turns host error codes and the effect's return message into the short text used in ToolError
 * messages.
 */
#include "tools/host_errors.h"

#include "hostsim/host.h"

namespace umbrix_tool {

std::string HostErrorName(PF_Err code) {
  switch (code) {
    case PF_Err_NONE:
      return "PF_Err_NONE";
    case PF_Err_OUT_OF_MEMORY:
      return "PF_Err_OUT_OF_MEMORY";
    case PF_Err_INTERNAL_STRUCT_DAMAGED:
      return "PF_Err_INTERNAL_STRUCT_DAMAGED";
    case PF_Err_BAD_CALLBACK_PARAM:
      return "PF_Err_BAD_CALLBACK_PARAM";
    case hostsim::kEntryThrew:
      return "an exception escaping the effect's entry";
  }
  // Codes outside the switch give their number, such as "error -5" for -5.
  return "error " + std::to_string(code);
}

std::string OneLineMessage(const char* text, size_t capacity) {
  std::string s;
  for (size_t i = 0; i < capacity && text[i] != '\0'; ++i) {
    const char c = text[i];
    // Tabs become blanks too, not only carriage returns and line feeds.
    s.push_back(c == '\r' || c == '\n' || c == '\t' ? ' ' : c);
  }
  const size_t first = s.find_first_not_of(' ');
  // An all-blank or empty record gives "", which Check takes as having no message to quote.
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace umbrix_tool
