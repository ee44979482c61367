// Chooses the platform from what standard input and output are: the display
// on the terminal when either is one, keys from the terminal when standard
// input is one, the teletype stream when standard output is redirected.
#include "platform/platform_factory.h"

#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/loaded_terminal.h"
#include "platform/streams/stream_io.h"

namespace keylex {
namespace {

Platform OpenHeadless() {
  Platform platform;
  platform.display = std::make_unique<NullDisplay>();
  platform.keys = std::make_unique<ByteKeySource>(STDIN_FILENO);
  platform.teletype = std::make_unique<FdTeletype>(STDOUT_FILENO, LocaleIsUtf8());
  platform.redirected = true;
  return platform;
}

}  // namespace

bool LocaleIsUtf8() {
  setlocale(LC_ALL, "");
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::string_view(codeset) == "UTF-8";
}

Platform OpenPlatform() {
  const bool input_is_tty = isatty(STDIN_FILENO) == 1;
  const bool output_is_tty = isatty(STDOUT_FILENO) == 1;
  if (!input_is_tty && !output_is_tty) return OpenHeadless();

  const bool utf8 = LocaleIsUtf8();  // sets the locale, before curses starts
  int display_fd = STDOUT_FILENO;
  if (!output_is_tty) {
    display_fd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (display_fd < 0) {
      throw PlatformError(std::string("keylexicons: cannot open the terminal /dev/tty: ") +
                          std::strerror(errno));
    }
  }
  const char* term_variable = std::getenv("TERM");

  // The terminal port (curses, terminfo, the terminal's session) is loaded
  // only now: the command line never needs it.
  TerminalPortRequest request;
  request.display_fd = display_fd;
  request.owns_display_fd = !output_is_tty;
  request.key_fd = STDIN_FILENO;
  request.keys_from_terminal = input_is_tty;
  request.utf8 = utf8;
  request.term = term_variable != nullptr ? term_variable : "";
  Platform platform;
  OpenLoadedTerminal(request, platform);
  if (!output_is_tty) platform.teletype = std::make_unique<FdTeletype>(STDOUT_FILENO, utf8);
  platform.redirected = !input_is_tty || !output_is_tty;
  return platform;
}

}  // namespace keylex
