// The entry point of the page: runs the program on the browser port, again and
// again (the page offers a new run after each end), and answers the page's word
// search through the same command line as `keylexicons --words`.
#include <emscripten.h>

#include <span>
#include <sstream>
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

}  // namespace

// The spellings of `number` on `keypad` ("classic" or "e161"), at most `max` of
// them, best first: the output of `keylexicons --words`, or its error message.
// The text stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* keylex_search(const char* number, const char* keypad,
                                                          int max) {
  static std::string answer;
  const std::string max_text = std::to_string(max);
  const std::string_view args[] = {"--words", "--keypad", keypad, "--max", max_text, "--", number};
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  keylex::CommandLineSetting setting;
  setting.dictionary_dir = kDictionaryDir;
  keylex::RunCommandLine(args, in, out, err, setting);
  answer = out.str() + err.str();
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
