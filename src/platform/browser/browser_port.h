// The browser port: the console's Display and KeySource on a web page. The
// page (web/page.js) draws the cells and queues its keyboard events; a key
// wait is a real wait (the program sleeps through Asyncify until the page's
// promise is resolved by a key or a timer). Built for WebAssembly only.
#ifndef KEYLEX_PLATFORM_BROWSER_BROWSER_PORT_H_
#define KEYLEX_PLATFORM_BROWSER_BROWSER_PORT_H_

#include <string_view>

#include "console/terminal.h"

namespace keylex {

// The page's screen and keyboard. No teletype: standard output is never
// redirected on a page.
Platform OpenBrowserPlatform();

// Tells the page that the run has ended (`message` empty for a normal end, else
// the reason of the stop) and sleeps until the page asks for a new run.
void AwaitRestart(int status, std::string_view message);

}  // namespace keylex

#endif  // KEYLEX_PLATFORM_BROWSER_BROWSER_PORT_H_
