// The full-screen run: the platform opened, a program run on its console, the
// end of the run shown and the terminal handed back, and how the run ended
// mapped to an exit status.
#ifndef KEYLEX_SHELL_FULL_SCREEN_RUN_H_
#define KEYLEX_SHELL_FULL_SCREEN_RUN_H_

#include <functional>

#include "console/console.h"

namespace keylex {

// Runs `program` on a console of the platform that OpenPlatform() chooses.
// Returns 0 for every end the program describes (its own end, end of input, a
// break), 1 after "Illegal function call", whose message is then written to
// standard error too, once the terminal is handed back, and 2 when no usable
// display can be had (with the reason on standard error).
int RunFullScreen(const std::function<void(Console&)>& program);

}  // namespace keylex

#endif  // KEYLEX_SHELL_FULL_SCREEN_RUN_H_
