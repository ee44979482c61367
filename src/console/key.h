// A key press as the console sees it: an ordinary character, an extended key
// code of the PC keyboard, the break key, or a key without a code (dropped).
#ifndef KEYLEX_CONSOLE_KEY_H_
#define KEYLEX_CONSOLE_KEY_H_

#include <cstdint>
#include <string>

namespace keylex {

enum class KeyKind : std::uint8_t {
  kCharacter,  // code is the character, 0 to 255
  kExtended,   // code is the extended key code (59 = F1, ...)
  kBreak,      // the break key; code is 0
  kNoCode,     // a key that has no PC code; never delivered to the program
};

struct Key {
  KeyKind kind = KeyKind::kNoCode;
  std::uint8_t code = 0;

  static constexpr Key Character(std::uint8_t c) { return {KeyKind::kCharacter, c}; }
  static constexpr Key Extended(std::uint8_t k) { return {KeyKind::kExtended, k}; }
  static constexpr Key Break() { return {KeyKind::kBreak, 0}; }
  static constexpr Key NoCode() { return {KeyKind::kNoCode, 0}; }

  bool IsCharacter(std::uint8_t c) const { return kind == KeyKind::kCharacter && code == c; }
  bool IsExtended(std::uint8_t k) const { return kind == KeyKind::kExtended && code == k; }

  friend bool operator==(const Key&, const Key&) = default;
};

// Readable form for test failures: "char 13", "ext 59", "break", "nocode".
std::string DescribeKey(const Key& key);

// Alt with a letter (either case) or a top-row key (1-9, 0, minus, equals) as
// the PC keyboard codes it; Alt with anything else has no code.
Key AltKey(unsigned char c);

// Extended key codes of the PC keyboard that the program and its tests name.
namespace keycode {
inline constexpr std::uint8_t kCtrl2 = 3;
inline constexpr std::uint8_t kShiftTab = 15;
inline constexpr std::uint8_t kF1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPgUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPgDn = 81;
inline constexpr std::uint8_t kIns = 82;
inline constexpr std::uint8_t kDel = 83;
inline constexpr std::uint8_t kShiftF1 = 84;  // Shift+F1..F10 are 84..93
inline constexpr std::uint8_t kCtrlF1 = 94;   // Ctrl+F1..F10 are 94..103
inline constexpr std::uint8_t kAltF1 = 104;   // Alt+F1..F10 are 104..113
inline constexpr std::uint8_t kCtrlPrtSc = 114;
inline constexpr std::uint8_t kCtrlLeft = 115;
inline constexpr std::uint8_t kCtrlRight = 116;
inline constexpr std::uint8_t kCtrlEnd = 117;
inline constexpr std::uint8_t kCtrlPgDn = 118;
inline constexpr std::uint8_t kCtrlHome = 119;
inline constexpr std::uint8_t kAlt1 = 120;  // Alt+1..9, 0, minus, equals: 120..131
inline constexpr std::uint8_t kCtrlPgUp = 132;
inline constexpr std::uint8_t kF11 = 133;
inline constexpr std::uint8_t kF12 = 134;
inline constexpr std::uint8_t kShiftF11 = 135;
inline constexpr std::uint8_t kShiftF12 = 136;
inline constexpr std::uint8_t kCtrlF11 = 137;
inline constexpr std::uint8_t kCtrlF12 = 138;
inline constexpr std::uint8_t kAltF11 = 139;
inline constexpr std::uint8_t kAltF12 = 140;
}  // namespace keycode

}  // namespace keylex

#endif  // KEYLEX_CONSOLE_KEY_H_
