// The terminal port as a library loaded at run time: the program's command
// line never needs the terminal (nor curses and terminfo, which only this port
// links), so the full-screen run loads the port when it starts.
//
// The port and the program each carry their own copy of the C++ runtime, so
// nothing C++-specific crosses between them: no exception, no allocation that
// the other side frees, no standard library object. The port hands out one
// table of plain functions, none of which throws; the program wraps them in
// its Display and KeySource (platform/loaded_terminal.*). The types passed by
// reference (TextScreen, CursorView, Key) are plain data of the console,
// compiled from the same headers on both sides; the table's `abi` and
// `screen_size` make a port of another build fail to load rather than
// misread them.
#ifndef KEYLEX_PLATFORM_TERMINAL_TERMINAL_PORT_H_
#define KEYLEX_PLATFORM_TERMINAL_TERMINAL_PORT_H_

#include <cstddef>
#include <cstdint>

#include "console/key.h"
#include "console/terminal.h"
#include "console/text_screen.h"

namespace keylex {

// What the program has found out before the port opens the terminal.
struct TerminalPortRequest {
  int display_fd = -1;           // the terminal shown on
  bool owns_display_fd = false;  // the port closes it at the end, or when open fails
  int key_fd = -1;               // the descriptor keys come from
  bool keys_from_terminal = false;  // key_fd is the terminal (else redirected bytes)
  bool utf8 = false;             // the locale is UTF-8 (set before the port opens)
  const char* term = "";         // TERM, "" when unset
};

struct TerminalPort;  // the port's open terminal, opaque to the program

// What NextKey reports.
enum class PortKeyResult : int { kNone = 0, kKey = 1, kEnd = -1 };

struct TerminalPortApi {
  std::uint32_t abi;          // kTerminalPortAbi of the port's build
  std::size_t screen_size;    // sizeof(TextScreen) in the port's build
  // Takes the terminal (Display and KeySource constructors). On failure
  // returns null with the message for standard error in `error` (cut to
  // `error_size`, always terminated).
  TerminalPort* (*open)(const TerminalPortRequest& request, char* error,
                        std::size_t error_size) noexcept;
  // Hands the terminal back and frees the port's objects.
  void (*close)(TerminalPort* port) noexcept;
  void (*present)(TerminalPort* port, const TextScreen& screen,
                  const CursorView& cursor) noexcept;
  void (*bell)(TerminalPort* port) noexcept;
  // KeySource::NextKey: kKey with `*key` set, kNone when no key came in
  // time, kEnd when none can ever come (EndOfInput).
  PortKeyResult (*next_key)(TerminalPort* port, std::int64_t timeout_ms, Key* key) noexcept;
  // KeySource::NextKeyWhileIdle, with the same results.
  PortKeyResult (*next_key_while_idle)(TerminalPort* port, std::int64_t timeout_ms,
                                       Key* key) noexcept;
  void (*discard)(TerminalPort* port) noexcept;
};

// Raised whenever the table or the types it passes change.
inline constexpr std::uint32_t kTerminalPortAbi = 2;

// The one symbol the port's library exports.
inline constexpr const char* kTerminalPortSymbol = "keylex_terminal_port";

}  // namespace keylex

extern "C" const keylex::TerminalPortApi* keylex_terminal_port();

#endif  // KEYLEX_PLATFORM_TERMINAL_TERMINAL_PORT_H_
