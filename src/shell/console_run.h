// One run of a program on a console of a given platform, ended as every port
// ends it: by the program's end, a stop (ProgramEnd) or input that ran out
// (EndOfInput), then the end of the run shown (Console::EndRun).
#ifndef KEYLEX_SHELL_CONSOLE_RUN_H_
#define KEYLEX_SHELL_CONSOLE_RUN_H_

#include <functional>
#include <string>

#include "console/console.h"

namespace keylex {

// How a run ended: its exit status and, after a stop with a message ("Illegal
// function call ..."), that message; empty for every other end.
struct RunEnd {
  int status = 0;
  std::string message;
};

// Runs `program` on a console of `platform` and shows the end of the run. A
// display that fails at the very end is ignored; the platform is left open.
RunEnd RunOnPlatform(Platform& platform, const std::function<void(Console&)>& program);

}  // namespace keylex

#endif  // KEYLEX_SHELL_CONSOLE_RUN_H_
