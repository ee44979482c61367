// The bytes an xterm-family terminal sends for a named key, so that tests can
// say SendKey("S-F1") instead of spelling escape sequences.
#ifndef KEYLEX_TESTS_E2E_HARNESS_KEY_NAMES_H_
#define KEYLEX_TESTS_E2E_HARNESS_KEY_NAMES_H_

#include <string>
#include <string_view>

namespace keylex::e2e {

// The bytes for `name`: an optional modifier prefix made of "S-" (Shift),
// "C-" (Ctrl) and "A-" or "M-" (Alt) in any order, then a key:
//   F1..F12, Up, Down, Left, Right, Home, End, Insert/Ins, Delete/Del,
//   PageUp/PgUp, PageDown/PgDn   modifiers as the xterm parameter 1;m
//   Esc, Enter/Return, Tab, Backspace, Space
//   one character (a letter, digit or punctuation): itself; C- gives its
//   control code (C-a = 1, C-2 and C-@ = 0); A- puts ESC before it.
// `application_cursor` selects the SS3 forms of the unmodified arrows and
// Home/End (the terminal's cursor-key mode, DECCKM).
// Throws std::invalid_argument for a name or combination no xterm sends.
std::string KeyBytes(std::string_view name, bool application_cursor = false);

}  // namespace keylex::e2e

#endif  // KEYLEX_TESTS_E2E_HARNESS_KEY_NAMES_H_
