// One run on a console: the program, how it ended, and the end of the run shown.
#include "shell/console_run.h"

#include <exception>

namespace keylex {

RunEnd RunOnPlatform(Platform& platform, const std::function<void(Console&)>& program) {
  RunEnd end;
  Console console(platform);
  try {
    program(console);
  } catch (const ProgramEnd& stop) {
    end.status = stop.status;
    end.message = stop.message;
  } catch (const EndOfInput&) {
    // Input exhausted: the run ends quietly, as at its normal end.
  }
  try {
    console.EndRun();
  } catch (const std::exception&) {
    // The display went away at the end; nothing is left to show.
  }
  return end;
}

}  // namespace keylex
