// The entry point: with arguments, the command line; with none, opens the
// platform, runs the program, hands the terminal back and maps how the run
// ended to an exit status.
#include <cstdio>
#include <iostream>
#include <string_view>
#include <vector>

#include "platform/platform_factory.h"
#include "platform/standard_descriptors.h"
#include "shell/command_line.h"
#include "shell/program.h"

namespace {

int RunFullScreen() {
  using namespace keylex;
  RunEnd end;
  try {
    Platform platform = OpenPlatform();
    end = RunOnPlatform(platform);
    // `platform` is destroyed here, handing the terminal back.
  } catch (const PlatformError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 2;
  }
  if (!end.message.empty()) std::fprintf(stderr, "keylexicons: %s\n", end.message.c_str());
  return end.status;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything opens a file: a closed 0, 1 or 2 would otherwise be
  // taken by the first descriptor opened (the signal pipe, the terminal).
  keylex::ReopenClosedStandardDescriptors();
  if (argc > 1) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    return keylex::RunCommandLine(args, std::cin, std::cout, std::cerr);
  }
  return RunFullScreen();
}
