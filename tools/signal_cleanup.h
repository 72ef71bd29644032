// Removal of a half-written file when SIGINT or SIGTERM stops the program.
#pragma once

#include <string>

namespace umbrix_tool {

// Installs the handlers for SIGINT and SIGTERM, except for one the program
// was started with ignored. Call before any thread starts: a signal sent to
// the process lands on any thread that does not block it. With nothing
// armed, the handlers end the program as the default action would.
void InstallStopHandlers();

// Creates a new file from `pattern`, whose last six characters are
// XXXXXX, as mkstemp does (mode 0600), and arms its removal: from before
// the file exists until DisarmCleanup, SIGINT and SIGTERM remove it and
// then end the program with the usual status for the signal. One file at a
// time. Returns the descriptor, or -1 with errno set.
int CreateArmed(std::string& pattern);
void DisarmCleanup();

}  // namespace umbrix_tool
