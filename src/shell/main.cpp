// The entry point: with arguments, the command line; with none, opens the
// platform, runs the program, hands the terminal back and maps how the run
// ended to an exit status.
#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "platform/platform_factory.h"
#include "platform/standard_descriptors.h"
#include "shell/command_line.h"
#include "shell/program.h"

namespace {

int RunFullScreen() {
  using namespace keylex;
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

// Whether descriptor `fd` is open.
bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

}  // namespace

int main(int argc, char** argv) {
  // The command line fails as a closed descriptor fails (`--words 228 >&-`
  // must not pass for a success): it is told which were closed before they
  // are reopened.
  keylex::CommandStreams streams;
  for (int* fd : {&streams.in, &streams.out, &streams.err}) {
    if (!IsOpen(*fd)) *fd = -1;
  }
  // Before anything opens a file: a closed 0, 1 or 2 would otherwise be
  // taken by the first descriptor opened (the signal pipe, the terminal).
  keylex::ReopenClosedStandardDescriptors();
  if (argc > 1) {
    try {
      const std::vector<std::string_view> args(argv + 1, argv + argc);
      keylex::CommandLineSetting setting;
      if (const char* words = std::getenv("KEYLEXICONS_WORDS"); words && *words) {
        setting.scowl_dir = words;
      }
      return keylex::RunCommandLine(args, streams, setting);
    } catch (const std::bad_alloc&) {
      std::fputs("keylexicons: out of memory\n", stderr);
      return 2;
    }
  }
  return RunFullScreen();
}
