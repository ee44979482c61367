// The entry point of the page: runs the program on the browser port, again and
// again (the page offers a new run after each end), and answers the page's word
// search through the same command line as `keylexicons --words`.
#include <emscripten.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/browser/browser_port.h"
#include "shell/command_line.h"
#include "shell/console_run.h"
#include "shell/program.h"

namespace {

// Where the page unpacks its word lists (the same files that the command line
// reads from /usr/share/dict).
constexpr const char* kDictionaryDir = "/dict";
// Where a search's answer (or its error message) is written.
constexpr const char* kAnswerFile = "/tmp/search-answer";

}  // namespace

// The spellings of `number` on `keypad` ("classic" or "e161"), at most `max` of
// them, best first: the output of `keylexicons --words`, or its error message.
// The text stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* keylex_search(const char* number, const char* keypad,
                                                          int max) {
  static std::string answer;
  const std::string max_text = std::to_string(max);
  const std::string_view args[] = {"--words", "--keypad", keypad, "--max", max_text, "--", number};
  // The command line writes to descriptors: here files of the in-memory file
  // system, read back once it is done.
  const int in = open("/dev/null", O_RDONLY);
  const int out = open(kAnswerFile, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  keylex::CommandLineSetting setting;
  setting.dictionary_dir = kDictionaryDir;
  keylex::RunCommandLine(args, {in, out, out}, setting);
  close(in);
  close(out);
  std::ifstream file(kAnswerFile, std::ios::binary);
  answer.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return answer.c_str();
}

int main() {
  for (;;) {
    keylex::Platform platform = keylex::OpenBrowserPlatform();
    const keylex::RunEnd end = keylex::RunOnPlatform(
        platform, [](keylex::Console& console) { keylex::Program(console).Run(); });
    keylex::AwaitRestart(end.status, end.message);
  }
}
