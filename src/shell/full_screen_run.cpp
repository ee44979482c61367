// The full-screen run: opens the platform, runs the program, shows the end of
// the run, hands the terminal back and maps how the run ended to a status.
#include "shell/full_screen_run.h"

#include <cstdio>
#include <exception>
#include <string>

#include "platform/platform_factory.h"

namespace keylex {

int RunFullScreen(const std::function<void(Console&)>& program) {
  int status = 0;
  std::string message;
  try {
    Platform platform = OpenPlatform();
    {
      Console console(platform);
      try {
        program(console);
      } catch (const ProgramEnd& end) {
        status = end.status;
        message = end.message;
      } catch (const EndOfInput&) {
        // Input exhausted: the run ends quietly, as at its normal end.
      }
      try {
        console.EndRun();
      } catch (const std::exception&) {
        // The display went away at the end; nothing is left to show.
      }
    }
    // `platform` is destroyed here, handing the terminal back.
  } catch (const PlatformError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 2;
  }
  if (!message.empty()) std::fprintf(stderr, "keylexicons: %s\n", message.c_str());
  return status;
}

}  // namespace keylex
