// The xterm key encodings behind KeyBytes: a table for the keys that send
// escape sequences, and the few rules for the keys that send characters.
#include "harness/key_names.h"

#include <stdexcept>

#include "harness/screen.h"

namespace keylex::e2e {
namespace {

// A key that sends an escape sequence. `final` '~' means CSI number ~ and,
// modified, CSI number ; m ~. Any other final means CSI final (SS3 final when
// `ss3` is kAlways, or when kInApplicationMode and the terminal is in that
// mode) and, modified, CSI 1 ; m final.
enum class Ss3 { kNever, kAlways, kInApplicationMode };
struct SequenceKey {
  std::string_view name;
  char final;
  int number;
  Ss3 ss3;
};

constexpr SequenceKey kSequenceKeys[] = {
    {"F1", 'P', 1, Ss3::kAlways},
    {"F2", 'Q', 1, Ss3::kAlways},
    {"F3", 'R', 1, Ss3::kAlways},
    {"F4", 'S', 1, Ss3::kAlways},
    {"F5", '~', 15, Ss3::kNever},
    {"F6", '~', 17, Ss3::kNever},
    {"F7", '~', 18, Ss3::kNever},
    {"F8", '~', 19, Ss3::kNever},
    {"F9", '~', 20, Ss3::kNever},
    {"F10", '~', 21, Ss3::kNever},
    {"F11", '~', 23, Ss3::kNever},
    {"F12", '~', 24, Ss3::kNever},
    {"Up", 'A', 1, Ss3::kInApplicationMode},
    {"Down", 'B', 1, Ss3::kInApplicationMode},
    {"Right", 'C', 1, Ss3::kInApplicationMode},
    {"Left", 'D', 1, Ss3::kInApplicationMode},
    {"Home", 'H', 1, Ss3::kInApplicationMode},
    {"End", 'F', 1, Ss3::kInApplicationMode},
    {"Insert", '~', 2, Ss3::kNever},
    {"Ins", '~', 2, Ss3::kNever},
    {"Delete", '~', 3, Ss3::kNever},
    {"Del", '~', 3, Ss3::kNever},
    {"PageUp", '~', 5, Ss3::kNever},
    {"PgUp", '~', 5, Ss3::kNever},
    {"PageDown", '~', 6, Ss3::kNever},
    {"PgDn", '~', 6, Ss3::kNever},
};

constexpr char kEsc = '\x1b';

struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
  bool any() const { return shift || alt || ctrl; }
  // The xterm modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4.
  int parameter() const { return 1 + (shift ? 1 : 0) + (alt ? 2 : 0) + (ctrl ? 4 : 0); }
};

[[noreturn]] void Unknown(std::string_view name) {
  throw std::invalid_argument("no xterm key is called \"" + std::string(name) + "\"");
}

std::string SequenceBytes(const SequenceKey& key, Modifiers mods, bool application_cursor) {
  std::string bytes(1, kEsc);
  if (key.final == '~') {
    bytes += '[' + std::to_string(key.number);
    if (mods.any()) bytes += ';' + std::to_string(mods.parameter());
    bytes += '~';
    return bytes;
  }
  if (mods.any()) {
    bytes += "[1;" + std::to_string(mods.parameter()) + key.final;
    return bytes;
  }
  const bool ss3 =
      key.ss3 == Ss3::kAlways || (key.ss3 == Ss3::kInApplicationMode && application_cursor);
  bytes += ss3 ? 'O' : '[';
  bytes += key.final;
  return bytes;
}

// The control code of Ctrl+`c`, or -1 where the keyboard has none.
int ControlCode(char32_t c) {
  if (c >= U'a' && c <= U'z') return static_cast<int>(c - U'a' + 1);
  if (c >= U'A' && c <= U'Z') return static_cast<int>(c - U'A' + 1);
  switch (c) {
    case U'@':
    case U'2':
      return 0;
    case U'[':
      return 27;
    case U'\\':
      return 28;
    case U']':
      return 29;
    case U'^':
      return 30;
    case U'_':
      return 31;
    default:
      return -1;
  }
}

}  // namespace

std::string KeyBytes(std::string_view name, bool application_cursor) {
  const std::string_view full_name = name;
  Modifiers mods;
  while (name.size() > 2 && name[1] == '-') {
    switch (name[0]) {
      case 'S':
        mods.shift = true;
        break;
      case 'C':
        mods.ctrl = true;
        break;
      case 'A':
      case 'M':
        mods.alt = true;
        break;
      default:
        Unknown(full_name);
    }
    name.remove_prefix(2);
  }

  for (const SequenceKey& key : kSequenceKeys) {
    if (key.name == name) return SequenceBytes(key, mods, application_cursor);
  }

  const std::string alt_prefix = mods.alt ? std::string(1, kEsc) : std::string();
  if (name == "Esc") {
    if (mods.shift || mods.ctrl) Unknown(full_name);
    return alt_prefix + kEsc;
  }
  if (name == "Enter" || name == "Return") {
    // Ctrl+Enter and Shift+Enter send CR like Enter in every terminal measured.
    return alt_prefix + '\r';
  }
  if (name == "Tab") {
    if (mods.ctrl || (mods.shift && mods.alt)) Unknown(full_name);
    return mods.shift ? std::string("\x1b[Z") : alt_prefix + '\t';
  }
  if (name == "Backspace") {
    if (mods.shift) Unknown(full_name);
    return alt_prefix + (mods.ctrl ? '\b' : '\x7f');
  }
  if (name == "Space") name = " ";

  const std::u32string code_points = DecodeUtf8(name);
  if (code_points.size() != 1 || mods.shift) Unknown(full_name);
  if (mods.ctrl) {
    const int code = code_points[0] == U' ' ? 0 : ControlCode(code_points[0]);
    if (code < 0) Unknown(full_name);
    return alt_prefix + static_cast<char>(code);
  }
  return alt_prefix + std::string(name);
}

}  // namespace keylex::e2e
