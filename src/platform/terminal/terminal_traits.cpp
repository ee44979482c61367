// Terminal families for cursor shapes, blink and metaSendsEscape, and the mode
// strings built from them.
#include "platform/terminal/terminal_traits.h"

namespace keylex {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

template <std::size_t N>
bool StartsWithAny(std::string_view text, const std::string_view (&prefixes)[N]) {
  for (std::string_view prefix : prefixes) {
    if (StartsWith(text, prefix)) return true;
  }
  return false;
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// TERM prefixes of the terminals that take DECSCUSR whatever their terminfo
// says (konsole, rxvt and screen entries lack Ss). An unset TERM is taken as
// an xterm.
constexpr std::string_view kDecscusrPrefixes[] = {"xterm",   "vte",  "gnome", "kitty", "alacritty",
                                                  "konsole", "rxvt", "urxvt", "tmux"};

constexpr std::string_view kDefaultShapeDecscusr = "\x1b[0 q";
constexpr std::string_view kDefaultShapeConsole = "\x1b[?0c";
// metaSendsEscape is saved (XTSAVE) before it is switched on and restored
// (XTRESTORE) at the end, never switched off: a user who has it on in their
// resources keeps it.
constexpr std::string_view kMetaSendsEscapeSaveAndOn = "\x1b[?1036s\x1b[?1036h";
constexpr std::string_view kMetaSendsEscapeRestore = "\x1b[?1036r";

// TERM prefixes of the terminals known to honour metaSendsEscape (an unset
// TERM is taken as an xterm). Elsewhere Alt already sends Esc, or the mode
// would not reach the terminal (screen and tmux keep it to themselves).
constexpr std::string_view kMetaSendsEscapePrefixes[] = {"xterm", "mlterm"};

CursorControl DetectCursorControl(std::string_view term,
                                  const std::function<bool(const char*)>& env_set,
                                  TerminfoFacts facts) {
  if (StartsWith(term, "linux")) return CursorControl::kLinuxConsole;
  if (term.empty() || facts.has_cursor_style) return CursorControl::kDecscusr;
  if (StartsWithAny(term, kDecscusrPrefixes)) return CursorControl::kDecscusr;
  // tmux passes the sequence on even when it calls itself screen; GNU screen
  // does not.
  if (StartsWith(term, "screen") && env_set("TMUX")) return CursorControl::kDecscusr;
  return CursorControl::kVisibilityOnly;
}

bool KnownNotToBlink(std::string_view term, const std::function<bool(const char*)>& env_set) {
  return Contains(term, "kitty") || Contains(term, "alacritty") || env_set("KITTY_WINDOW_ID") ||
         env_set("ALACRITTY_WINDOW_ID") || env_set("ALACRITTY_SOCKET") || env_set("ALACRITTY_LOG");
}

}  // namespace

TerminalTraits DetectTraits(std::string_view term, const std::function<bool(const char*)>& env_set,
                            TerminfoFacts facts) {
  TerminalTraits traits;
  traits.cursor = DetectCursorControl(term, env_set, facts);
  traits.blinks = facts.has_blink && !KnownNotToBlink(term, env_set);
  traits.meta_sends_escape = term.empty() || StartsWithAny(term, kMetaSendsEscapePrefixes);
  return traits;
}

std::string CursorShapeSequence(CursorControl control, CursorShape shape) {
  const bool underline = shape == CursorShape::kUnderline;
  switch (control) {
    case CursorControl::kDecscusr:
      return underline ? "\x1b[4 q" : "\x1b[2 q";
    case CursorControl::kLinuxConsole:
      // The console's cursor sizes: 2 underline, 4 lower half.
      return underline ? "\x1b[?2c" : "\x1b[?4c";
    case CursorControl::kVisibilityOnly:
      break;
  }
  return "";
}

int CursorVisibility(CursorControl control, CursorShape shape) {
  return control == CursorControl::kVisibilityOnly && shape == CursorShape::kHalfBlock ? 2 : 1;
}

std::string StartModes(const TerminalTraits& traits) {
  return traits.meta_sends_escape ? std::string(kMetaSendsEscapeSaveAndOn) : std::string();
}

std::string EndModes(const TerminalTraits& traits) {
  std::string modes;
  switch (traits.cursor) {
    case CursorControl::kDecscusr:
      modes += kDefaultShapeDecscusr;
      break;
    case CursorControl::kLinuxConsole:
      modes += kDefaultShapeConsole;
      break;
    case CursorControl::kVisibilityOnly:
      break;
  }
  if (traits.meta_sends_escape) modes += kMetaSendsEscapeRestore;
  return modes;
}

std::string EmergencyReset(const TerminalTraits& traits, std::string_view attributes_off,
                           std::string_view cursor_normal,
                           std::string_view leave_alternate_screen) {
  std::string reset(attributes_off);
  reset += cursor_normal;
  reset += EndModes(traits);
  reset += leave_alternate_screen;
  return reset;
}

std::string WithoutPadding(std::string_view capability) {
  std::string out;
  for (std::size_t i = 0; i < capability.size(); ++i) {
    if (capability.substr(i, 2) == "$<") {
      const std::size_t end = capability.find('>', i + 2);
      if (end != std::string_view::npos &&
          capability.substr(i + 2, end - i - 2).find_first_not_of("0123456789.*/") ==
              std::string_view::npos) {
        i = end;
        continue;
      }
    }
    out += capability[i];
  }
  return out;
}

}  // namespace keylex
