// Keyboard events to PC keys: named keys by table, Ctrl and Alt with letters
// and top-row keys by their physical key (so that the keyboard layout's shifted
// symbols do not matter), typed characters through code page 437.
#include "platform/browser/dom_keys.h"

#include <cstdint>

#include "tables/cp437.h"

namespace keylex {
namespace {

// The PC codes of one named key alone and with each single modifier; 0 where
// the combination has no code (the same rule as the terminal's key table).
struct NamedKey {
  std::string_view name;
  std::uint8_t plain;
  std::uint8_t shift;
  std::uint8_t ctrl;
  std::uint8_t alt;
};

constexpr std::uint8_t F(int n) { return static_cast<std::uint8_t>(keycode::kF1 + n - 1); }
constexpr std::uint8_t SF(int n) { return static_cast<std::uint8_t>(keycode::kShiftF1 + n - 1); }
constexpr std::uint8_t CF(int n) { return static_cast<std::uint8_t>(keycode::kCtrlF1 + n - 1); }
constexpr std::uint8_t AF(int n) { return static_cast<std::uint8_t>(keycode::kAltF1 + n - 1); }

constexpr NamedKey kNamedKeys[] = {
    {"F1", F(1), SF(1), CF(1), AF(1)},
    {"F2", F(2), SF(2), CF(2), AF(2)},
    {"F3", F(3), SF(3), CF(3), AF(3)},
    {"F4", F(4), SF(4), CF(4), AF(4)},
    {"F5", F(5), SF(5), CF(5), AF(5)},
    {"F6", F(6), SF(6), CF(6), AF(6)},
    {"F7", F(7), SF(7), CF(7), AF(7)},
    {"F8", F(8), SF(8), CF(8), AF(8)},
    {"F9", F(9), SF(9), CF(9), AF(9)},
    {"F10", F(10), SF(10), CF(10), AF(10)},
    {"F11", keycode::kF11, keycode::kShiftF11, keycode::kCtrlF11, keycode::kAltF11},
    {"F12", keycode::kF12, keycode::kShiftF12, keycode::kCtrlF12, keycode::kAltF12},
    {"ArrowUp", keycode::kUp, 0, 0, 0},
    {"ArrowDown", keycode::kDown, 0, 0, 0},
    {"ArrowLeft", keycode::kLeft, 0, keycode::kCtrlLeft, 0},
    {"ArrowRight", keycode::kRight, 0, keycode::kCtrlRight, 0},
    {"Home", keycode::kHome, 0, keycode::kCtrlHome, 0},
    {"End", keycode::kEnd, 0, keycode::kCtrlEnd, 0},
    {"PageUp", keycode::kPgUp, 0, keycode::kCtrlPgUp, 0},
    {"PageDown", keycode::kPgDn, 0, keycode::kCtrlPgDn, 0},
    {"Insert", keycode::kIns, 0, 0, 0},
    {"Delete", keycode::kDel, 0, 0, 0},
};

// Keys that are characters on the PC keyboard: alone, and with Ctrl.
struct CharacterKey {
  std::string_view name;
  std::uint8_t plain;
  std::uint8_t ctrl;
};

constexpr CharacterKey kCharacterKeys[] = {
    {"Enter", 13, 10},
    {"Backspace", 8, 127},
    {"Escape", 27, 0},
};

// The letter or top-row key of a `code` such as "KeyA" or "Digit2": the
// unshifted character it carries on a US keyboard, or 0.
char PhysicalCharacter(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
    return static_cast<char>(code[3] - 'A' + 'a');
  }
  if (code.size() == 6 && code.substr(0, 5) == "Digit") return code[5];
  if (code == "Minus") return '-';
  if (code == "Equal") return '=';
  if (code == "BracketLeft") return '[';
  if (code == "BracketRight") return ']';
  if (code == "Backslash") return '\\';
  return 0;
}

// Ctrl with a letter is its control character (Ctrl+A is 1); Ctrl+2 is the
// extended code 3 (the NUL character); the rest of the control characters
// come from the keys that give them on the PC keyboard.
Key CtrlKey(char c) {
  if (c >= 'a' && c <= 'z') return Key::Character(static_cast<std::uint8_t>(c - 'a' + 1));
  switch (c) {
    case '2':
      return Key::Extended(keycode::kCtrl2);
    case '[':
      return Key::Character(27);
    case '\\':
      return Key::Character(28);
    case ']':
      return Key::Character(29);
    case '6':
      return Key::Character(30);
    case '-':
      return Key::Character(31);
    default:
      return Key::NoCode();
  }
}

// The one character that `text` (UTF-8) holds, or U+FFFF when it holds none or
// more than one (named keys such as "Tab" hold several).
char32_t SingleCharacter(std::string_view text) {
  if (text.empty()) return 0xFFFF;
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 1;
  char32_t c = lead;
  if (lead >= 0xF0) {
    length = 4;
    c = lead & 0x07;
  } else if (lead >= 0xE0) {
    length = 3;
    c = lead & 0x0F;
  } else if (lead >= 0xC0) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0x80) {
    return 0xFFFF;
  }
  if (text.size() != length) return 0xFFFF;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return 0xFFFF;
    c = (c << 6) | (next & 0x3F);
  }
  return c;
}

}  // namespace

std::optional<Key> KeyFromDom(std::string_view key, std::string_view code, DomModifiers mods) {
  if (key == "Shift" || key == "Control" || key == "Alt" || key == "Meta" || key == "AltGraph" ||
      key == "CapsLock" || key == "NumLock" || key == "ScrollLock" || key == "OS" ||
      key == "Dead" || key == "Process" || key == "Compose") {
    return std::nullopt;
  }
  if (key == "Cancel" || (key == "Pause" && mods.ctrl)) return Key::Break();
  if (mods.meta) return Key::NoCode();
  const int held = int{mods.shift} + int{mods.ctrl} + int{mods.alt};

  for (const NamedKey& named : kNamedKeys) {
    if (key != named.name) continue;
    std::uint8_t result = named.plain;
    if (held > 1) {
      result = 0;
    } else if (mods.shift) {
      result = named.shift;
    } else if (mods.ctrl) {
      result = named.ctrl;
    } else if (mods.alt) {
      result = named.alt;
    }
    return result == 0 ? Key::NoCode() : Key::Extended(result);
  }
  if (key == "Tab") {
    if (held == 0) return Key::Character(9);
    return held == 1 && mods.shift ? Key::Extended(keycode::kShiftTab) : Key::NoCode();
  }
  for (const CharacterKey& named : kCharacterKeys) {
    if (key != named.name) continue;
    if (held == 0 || (held == 1 && mods.shift)) return Key::Character(named.plain);
    if (held == 1 && mods.ctrl && named.ctrl != 0) return Key::Character(named.ctrl);
    return Key::NoCode();
  }

  // Ctrl and Alt together is AltGr on many layouts: the character it typed.
  const bool altgr = mods.ctrl && mods.alt;
  if (!altgr && (mods.ctrl || mods.alt)) {
    char physical = PhysicalCharacter(code);
    if (physical == 0) {
      const char32_t typed = SingleCharacter(key);
      if (typed < 0x80) physical = static_cast<char>(typed >= 'A' && typed <= 'Z' ? typed + 32 : typed);
    }
    return mods.ctrl ? CtrlKey(physical) : AltKey(static_cast<unsigned char>(physical));
  }
  const char32_t typed = SingleCharacter(key);
  if (typed == 0xFFFF) return Key::NoCode();  // "Unidentified", "ContextMenu", ...
  const std::optional<std::uint8_t> cp437 = UnicodeToCp437(typed);
  return cp437 ? Key::Character(*cp437) : Key::NoCode();
}

}  // namespace keylex
