// The entry point of the page: runs the program on the browser port, again and
// again (the page offers a new run after each end), and answers the page's word
// search through the same command line as `keylexicons --words` and
// `keylexicons --number`.
#include <emscripten.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/browser/browser_port.h"
#include "shell/command_line.h"
#include "shell/console_run.h"
#include "shell/program.h"

namespace {

// Where the page unpacks its word lists (the same files that the command line
// reads from /usr/share/dict).
constexpr const char* kDictionaryDir = "/dict";
// Where a command's standard output and standard error are written.
constexpr const char* kOutputFile = "/tmp/command-output";
constexpr const char* kErrorFile = "/tmp/command-errors";

std::string output;
std::string errors;

std::string Contents(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

// Runs the command line on `count` arguments, as `keylexicons ARGS...` would
// with no standard input (the page's search: `--words`, `--number`, with
// their options), and returns its exit status; keylex_command_output and
// keylex_command_errors then give what it wrote to standard output and to
// standard error, valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE int keylex_command(int count, const char* const* args) {
  std::vector<std::string_view> arguments(args, args + std::max(count, 0));
  // The command line writes to descriptors: here files of the in-memory file
  // system, read back once it is done.
  const int in = open("/dev/null", O_RDONLY);
  const int out = open(kOutputFile, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err = open(kErrorFile, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  keylex::CommandLineSetting setting;
  setting.dictionary_dir = kDictionaryDir;
  const int status = keylex::RunCommandLine(arguments, {in, out, err}, setting);
  close(in);
  close(out);
  close(err);
  output = Contents(kOutputFile);
  errors = Contents(kErrorFile);
  return status;
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* keylex_command_output() { return output.c_str(); }
extern "C" EMSCRIPTEN_KEEPALIVE const char* keylex_command_errors() { return errors.c_str(); }

int main() {
  for (;;) {
    keylex::Platform platform = keylex::OpenBrowserPlatform();
    const keylex::RunEnd end = keylex::RunOnPlatform(
        platform, [](keylex::Console& console) { keylex::Program(console).Run(); });
    keylex::AwaitRestart(end.status, end.message);
  }
}
