// The terminfo key capabilities and the PC keys they stand for.
#include "platform/keys/terminfo_keys.h"

#include <array>
#include <string_view>

namespace keylex {
namespace {

// Builds, at compile time, one list that pairs terminfo capability names with PC keys: the
// numbered function keys first, then the cursor, editing and other keys. TerminfoKeyNames exposes
// that list, and TerminfoKeyStrings walks it in order, asks the look-up for each name's bytes and
// keeps those that pass its filter.
constexpr int kFunctionKeys = 63;

constexpr Key Ext(std::uint8_t code) { return Key::Extended(code); }

// The PC code of function key n (1-12) in a group of twelve with first code
// `first_ten` for F1-F10 and `eleven` for F11 (F12 follows it).
constexpr Key FunctionKeyCode(int n, std::uint8_t first_ten, std::uint8_t eleven) {
  // F11 and F12 need a base of their own because their codes do not continue from F10: n = 12
  // gives eleven + 1.
  return n <= 10 ? Ext(static_cast<std::uint8_t>(first_ten + n - 1))
                 : Ext(static_cast<std::uint8_t>(eleven + n - 11));
}

// Splits the number into a modifier group of twelve and a key within it: kf27 gives group 26 / 12
// = 2 and n = 26 % 12 + 1 = 3, so Ctrl+F3. Groups 3 and 5 fall to the default.
constexpr Key TerminfoFunctionKey(int kf) {  // kf1 .. kf63
  const int group = (kf - 1) / 12;
  const int n = (kf - 1) % 12 + 1;
  switch (group) {
    case 0:
      return n <= 10 ? Ext(static_cast<std::uint8_t>(keycode::kF1 + n - 1))
                     : Ext(n == 11 ? keycode::kF11 : keycode::kF12);
    case 1:
      return FunctionKeyCode(n, keycode::kShiftF1, keycode::kShiftF11);
    case 2:
      return FunctionKeyCode(n, keycode::kCtrlF1, keycode::kCtrlF11);
    case 4:
      return FunctionKeyCode(n, keycode::kAltF1, keycode::kAltF11);
    default:
      return Key::NoCode();  // Ctrl+Shift and Alt+Shift
  }
}

// Entry i must name kf(i + 1), since kNames pairs names and keys by index. Five chars hold the
// longest name and its terminating null.
constexpr char kFunctionKeyNames[kFunctionKeys][5] = {
    "kf1",  "kf2",  "kf3",  "kf4",  "kf5",  "kf6",  "kf7",  "kf8",  "kf9",  "kf10", "kf11",
    "kf12", "kf13", "kf14", "kf15", "kf16", "kf17", "kf18", "kf19", "kf20", "kf21", "kf22",
    "kf23", "kf24", "kf25", "kf26", "kf27", "kf28", "kf29", "kf30", "kf31", "kf32", "kf33",
    "kf34", "kf35", "kf36", "kf37", "kf38", "kf39", "kf40", "kf41", "kf42", "kf43", "kf44",
    "kf45", "kf46", "kf47", "kf48", "kf49", "kf50", "kf51", "kf52", "kf53", "kf54", "kf55",
    "kf56", "kf57", "kf58", "kf59", "kf60", "kf61", "kf62", "kf63"};

constexpr TerminfoKeyName kOtherKeys[] = {
    {"kcuu1", Ext(keycode::kUp)},
    {"kcud1", Ext(keycode::kDown)},
    {"kcub1", Ext(keycode::kLeft)},
    {"kcuf1", Ext(keycode::kRight)},
    {"khome", Ext(keycode::kHome)},
    {"kend", Ext(keycode::kEnd)},
    {"kich1", Ext(keycode::kIns)},
    {"kdch1", Ext(keycode::kDel)},
    {"kpp", Ext(keycode::kPgUp)},
    {"knp", Ext(keycode::kPgDn)},
    {"kcbt", Ext(keycode::kShiftTab)},
    {"kLFT5", Ext(keycode::kCtrlLeft)},
    {"kRIT5", Ext(keycode::kCtrlRight)},
    {"kHOM5", Ext(keycode::kCtrlHome)},
    {"kEND5", Ext(keycode::kCtrlEnd)},
    {"kPRV5", Ext(keycode::kCtrlPgUp)},
    {"kNXT5", Ext(keycode::kCtrlPgDn)},
    {"kUP5", Key::NoCode()},
    {"kDN5", Key::NoCode()},
    {"kIC5", Key::NoCode()},
    {"kDC5", Key::NoCode()},
    {"kent", Key::Character('\r')},
};

constexpr auto kNames = [] {
  std::array<TerminfoKeyName, kFunctionKeys + std::size(kOtherKeys)> names{};
  for (int kf = 1; kf <= kFunctionKeys; ++kf) {
    // capname points into the static name array, so it stays valid for the whole run.
    names[kf - 1] = {kFunctionKeyNames[kf - 1], TerminfoFunctionKey(kf)};
  }
  for (std::size_t i = 0; i < std::size(kOtherKeys); ++i) names[kFunctionKeys + i] = kOtherKeys[i];
  return names;
}();

}  // namespace

std::span<const TerminfoKeyName> TerminfoKeyNames() { return kNames; }

std::vector<std::pair<std::string, Key>> TerminfoKeyStrings(
    const KeyTable& built_in, const std::function<std::string(const char*)>& lookup) {
  std::vector<std::pair<std::string, Key>> strings;
  for (const TerminfoKeyName& name : kNames) {
    std::string bytes = lookup(name.capname);
    // A sequence the built-in table maps to NoCode counts as known too, because Find then returns
    // a filled optional; Shift+Up's `\e[1;2A` is one.
    if (bytes.size() < 2 || bytes[0] != '\x1b' || built_in.Find(bytes)) continue;
    // Two capabilities with the same bytes both get in; added in this order with KeyTable::Add,
    // the later one wins.
    strings.emplace_back(std::move(bytes), name.key);
  }
  return strings;
}

}  // namespace keylex
