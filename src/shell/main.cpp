// The entry point: opens the platform, runs the program, hands the terminal
// back and maps how the run ended to an exit status.
#include <cstdio>
#include <exception>

#include "console/console.h"
#include "platform/platform_factory.h"
#include "platform/standard_descriptors.h"
#include "shell/program.h"

int main() {
  using namespace keylex;
  ReopenClosedStandardDescriptors();
  int status = 0;
  std::string message;
  try {
    Platform platform = OpenPlatform();
    {
      Console console(platform);
      try {
        Program program(console);
        program.Run();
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
