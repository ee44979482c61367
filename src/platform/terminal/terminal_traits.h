// What the display must know about the terminal beyond its terminfo entry:
// how the cursor shape is set, whether the blink attribute blinks, whether
// metaSendsEscape (xterm's, also honoured by mlterm) is to be switched on;
// and the byte strings that set those modes up and hand them back. Pure:
// decided from TERM, the environment and two terminfo facts, so every family
// can be tested.
#ifndef KEYLEX_PLATFORM_TERMINAL_TERMINAL_TRAITS_H_
#define KEYLEX_PLATFORM_TERMINAL_TERMINAL_TRAITS_H_

#include <functional>
#include <string>
#include <string_view>

#include "console/terminal.h"

namespace keylex {

enum class CursorControl {
  kDecscusr,        // `\e[n q`: xterm, VTE, kitty, alacritty, konsole, rxvt, tmux
  kLinuxConsole,    // `\e[?nc`
  kVisibilityOnly,  // no shape control: the two visible states of curs_set
};

struct TerminalTraits {
  CursorControl cursor = CursorControl::kDecscusr;
  bool blinks = true;  // false: the display blinks cells itself
  bool meta_sends_escape = false;
  friend bool operator==(const TerminalTraits&, const TerminalTraits&) = default;
};

// What the terminfo entry in use says.
struct TerminfoFacts {
  bool has_cursor_style = false;  // the Ss extension
  bool has_blink = true;          // the blink capability
};

// The traits of the terminal named by `term` (the TERM value, empty when it is
// unset). `env_set(name)` tells whether an environment variable is set: kitty
// and alacritty are known by theirs even under tmux, and tmux by TMUX.
TerminalTraits DetectTraits(std::string_view term, const std::function<bool(const char*)>& env_set,
                            TerminfoFacts facts);

// The bytes that give the visible cursor `shape`; empty for kVisibilityOnly.
std::string CursorShapeSequence(CursorControl control, CursorShape shape);
// The curs_set() visibility for `shape` where the shape cannot be set: 1 for
// the underline, 2 (very visible) for the half block.
int CursorVisibility(CursorControl control, CursorShape shape);

// Sent once the terminal is set up, and again when the run resumes: saves
// metaSendsEscape as the terminal has it, then switches it on.
std::string StartModes(const TerminalTraits& traits);
// Sent when the terminal is handed back (also by a stop, which StartModes
// follows on the continue), after curses has left: the terminal's own cursor
// shape, metaSendsEscape as StartModes saved it.
std::string EndModes(const TerminalTraits& traits);

// The whole hand-back for a signal handler, which cannot call curses:
// attributes off, cursor visible, EndModes, then the alternate screen left.
// The arguments are the terminal's own strings for those (possibly empty).
std::string EmergencyReset(const TerminalTraits& traits, std::string_view attributes_off,
                           std::string_view cursor_normal, std::string_view leave_alternate_screen);

// A terminfo string as it is sent when the terminal needs no padding: every
// delay ("$<5>", "$<2*/>") taken out.
std::string WithoutPadding(std::string_view capability);

}  // namespace keylex

#endif  // KEYLEX_PLATFORM_TERMINAL_TERMINAL_TRAITS_H_
