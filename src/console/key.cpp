/*
 * Gives keys a readable form and maps a character typed with Alt to its extended key code.
 */
#include "console/key.h"

namespace keylex {

std::string DescribeKey(const Key& key) {
  switch (key.kind) {
    case KeyKind::kCharacter:
      return "char " + std::to_string(key.code);
    case KeyKind::kExtended:
      return "ext " + std::to_string(key.code);
    case KeyKind::kBreak:
      return "break";
    case KeyKind::kNoCode:
      return "nocode";
  }
  // Reached only if kind holds a value outside the enumeration.
  return "?";
}

Key AltKey(unsigned char c) {
  // Extended codes of Alt+A .. Alt+Z.
  static constexpr std::uint8_t kAltLetter[26] = {
      30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A..M
      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N..Z
  };
  // The codes follow keyboard position, not the alphabet, hence a table: 'a' and 'A' both give 30,
  // 'b' gives 48.
  if (c >= 'a' && c <= 'z') return Key::Extended(kAltLetter[c - 'a']);
  if (c >= 'A' && c <= 'Z') return Key::Extended(kAltLetter[c - 'A']);
  if (c >= '1' && c <= '9') {
    return Key::Extended(static_cast<std::uint8_t>(keycode::kAlt1 + (c - '1')));
  }
  // Zero comes after 9, as on the top row: '9' gives 128, '0' 129.
  if (c == '0') return Key::Extended(keycode::kAlt1 + 9);
  if (c == '-') return Key::Extended(keycode::kAlt1 + 10);
  if (c == '=') return Key::Extended(keycode::kAlt1 + 11);
  return Key::NoCode();
}

}  // namespace keylex
