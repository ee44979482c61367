// Chooses the platform from what standard input and output are.
#include "platform/platform_factory.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <string_view>

#include "platform/stream_io.h"

namespace keylex {

bool LocaleIsUtf8() {
  setlocale(LC_ALL, "");
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::string_view(codeset) == "UTF-8";
}

Platform OpenPlatform() {
  const bool input_is_tty = isatty(STDIN_FILENO) == 1;
  const bool output_is_tty = isatty(STDOUT_FILENO) == 1;
  if (input_is_tty || output_is_tty) {
    throw PlatformError("keylexicons: the terminal display is not available in this build");
  }
  Platform platform;
  platform.display = std::make_unique<NullDisplay>();
  platform.keys = std::make_unique<ByteKeySource>(STDIN_FILENO);
  platform.teletype = std::make_unique<FdTeletype>(STDOUT_FILENO, LocaleIsUtf8());
  platform.redirected = true;
  return platform;
}

}  // namespace keylex
