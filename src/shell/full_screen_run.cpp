// The full-screen run: opens the platform, runs the program, shows the end of
// the run, hands the terminal back and maps how the run ended to a status.
#include "shell/full_screen_run.h"

#include <cstdio>

#include "platform/platform_factory.h"
#include "shell/console_run.h"

namespace keylex {

int RunFullScreen(const std::function<void(Console&)>& program) {
  RunEnd end;
  try {
    Platform platform = OpenPlatform();
    end = RunOnPlatform(platform, program);
    // `platform` is destroyed here, handing the terminal back.
  } catch (const PlatformError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 2;
  }
  if (!end.message.empty()) std::fprintf(stderr, "keylexicons: %s\n", end.message.c_str());
  return end.status;
}

}  // namespace keylex
