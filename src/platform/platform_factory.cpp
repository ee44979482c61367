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

#include "platform/keys/terminfo_keys.h"
#include "platform/streams/stream_io.h"
#include "platform/terminal/curses_display.h"
#include "platform/terminal/tty_keys.h"
#include "platform/terminal/tty_session.h"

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

// The key table for the terminal: the built-in sequences of its family and
// the terminfo strings they lack.
KeyTable KeyTableFor(const std::string& term, const CursesDisplay& display) {
  KeyTable table = KeyTable::BuiltIn(FamilyFromTerm(term));
  const auto lookup = [&display](const char* capname) { return display.TerminfoString(capname); };
  for (auto& [bytes, key] : TerminfoKeyStrings(table, lookup)) table.Add(bytes, key);
  return table;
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
  const std::string term = term_variable != nullptr ? term_variable : "";

  // The session installs the signal handlers before curses starts.
  auto session =
      std::make_shared<TtySession>(display_fd, input_is_tty ? STDIN_FILENO : -1, !output_is_tty);
  auto display = std::make_unique<CursesDisplay>(session, term);

  Platform platform;
  if (input_is_tty) {
    platform.keys =
        std::make_unique<TtyKeySource>(session, STDIN_FILENO, KeyTableFor(term, *display), utf8);
  } else {
    platform.keys = std::make_unique<RedirectedKeySource>(session, STDIN_FILENO);
  }
  if (!output_is_tty) platform.teletype = std::make_unique<FdTeletype>(STDOUT_FILENO, utf8);
  platform.display = std::move(display);
  platform.redirected = !input_is_tty || !output_is_tty;
  return platform;
}

}  // namespace keylex
