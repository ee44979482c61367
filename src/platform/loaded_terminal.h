// The terminal port, loaded when a full-screen run starts: the library that
// holds curses, terminfo and the terminal's session (platform/terminal/), found
// by its place relative to the program, and wrapped in the console's Display
// and KeySource.
#ifndef KEYLEX_PLATFORM_LOADED_TERMINAL_H_
#define KEYLEX_PLATFORM_LOADED_TERMINAL_H_

#include <string>
#include <vector>

#include "console/terminal.h"
#include "platform/terminal/terminal_port.h"

namespace keylex {

// Where the port's library is looked for, in order, given the folder the
// program is in: the package's private library folder (its place relative
// to the installed program), then the program's own folder (the build tree).
std::vector<std::string> TerminalPortCandidates(const std::string& program_folder);

// Loads the port and opens the terminal: `platform.display` and
// `platform.keys` are set, the rest is left. Throws PlatformError when the
// library is missing or of another build, or the terminal cannot be used.
void OpenLoadedTerminal(const TerminalPortRequest& request, Platform& platform);

}  // namespace keylex

#endif  // KEYLEX_PLATFORM_LOADED_TERMINAL_H_
