// The entry point: with arguments, the command line; with none, the
// full-screen program.
#include <iostream>
#include <string_view>
#include <vector>

#include "platform/standard_descriptors.h"
#include "shell/command_line.h"
#include "shell/full_screen_run.h"
#include "shell/program.h"

int main(int argc, char** argv) {
  // Before anything opens a file: a closed 0, 1 or 2 would otherwise be
  // taken by the first descriptor opened (the signal pipe, the terminal).
  keylex::ReopenClosedStandardDescriptors();
  if (argc > 1) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    return keylex::RunCommandLine(args, std::cin, std::cout, std::cerr);
  }
  return keylex::RunFullScreen([](keylex::Console& console) { keylex::Program(console).Run(); });
}
