// Chooses and opens the platform the program runs on, from what standard input
// and standard output are: the terminal, redirected streams, or nothing at all.
#ifndef KEYLEX_PLATFORM_PLATFORM_FACTORY_H_
#define KEYLEX_PLATFORM_PLATFORM_FACTORY_H_

#include "console/terminal.h"

namespace keylex {

// Opens the platform. A terminal on standard input or output is taken over
// (alternate screen, raw modes) until the returned Platform is destroyed,
// which hands it back. Throws PlatformError.
Platform OpenPlatform();

// Takes the locale from the environment and tells whether it is UTF-8.
bool LocaleIsUtf8();

}  // namespace keylex

#endif  // KEYLEX_PLATFORM_PLATFORM_FACTORY_H_
