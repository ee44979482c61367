// The built-in key sequences, generated from small data tables: which keys a
// terminal encodes, in which forms, and what each modifier makes of the key on
// the PC keyboard. Only byte strings that families read differently are
// chosen per family (AddFamilyOverrides).
#include "platform/keys/key_table.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace keylex {
namespace {

// The PC codes of one key alone and with each single modifier; 0 where the
// combination has no code on the PC keyboard.
struct PcKey {
  std::uint8_t plain;
  std::uint8_t shift;
  std::uint8_t alt;
  std::uint8_t ctrl;
};

constexpr PcKey FunctionKey(int n) {  // F1..F12
  if (n <= 10) {
    const auto i = static_cast<std::uint8_t>(n - 1);
    return {static_cast<std::uint8_t>(keycode::kF1 + i),
            static_cast<std::uint8_t>(keycode::kShiftF1 + i),
            static_cast<std::uint8_t>(keycode::kAltF1 + i),
            static_cast<std::uint8_t>(keycode::kCtrlF1 + i)};
  }
  return n == 11 ? PcKey{keycode::kF11, keycode::kShiftF11, keycode::kAltF11, keycode::kCtrlF11}
                 : PcKey{keycode::kF12, keycode::kShiftF12, keycode::kAltF12, keycode::kCtrlF12};
}

// Shift and Alt with a cursor or editing key have no code; Ctrl only with the
// keys that have one.
constexpr PcKey kUp{keycode::kUp, 0, 0, 0};
constexpr PcKey kDown{keycode::kDown, 0, 0, 0};
constexpr PcKey kRight{keycode::kRight, 0, 0, keycode::kCtrlRight};
constexpr PcKey kLeft{keycode::kLeft, 0, 0, keycode::kCtrlLeft};
constexpr PcKey kHome{keycode::kHome, 0, 0, keycode::kCtrlHome};
constexpr PcKey kEnd{keycode::kEnd, 0, 0, keycode::kCtrlEnd};
constexpr PcKey kIns{keycode::kIns, 0, 0, 0};
constexpr PcKey kDel{keycode::kDel, 0, 0, 0};
constexpr PcKey kPgUp{keycode::kPgUp, 0, 0, keycode::kCtrlPgUp};
constexpr PcKey kPgDn{keycode::kPgDn, 0, 0, keycode::kCtrlPgDn};

enum class Mod { kNone, kShift, kAlt, kCtrl, kOther };

Key WithModifier(const PcKey& key, Mod mod) {
  std::uint8_t code = 0;
  switch (mod) {
    case Mod::kNone:
      code = key.plain;
      break;
    case Mod::kShift:
      code = key.shift;
      break;
    case Mod::kAlt:
      code = key.alt;
      break;
    case Mod::kCtrl:
      code = key.ctrl;
      break;
    case Mod::kOther:
      code = 0;
      break;
  }
  return code == 0 ? Key::NoCode() : Key::Extended(code);
}

// The xterm modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta). Meta
// (iTerm2's Option, m = 9..16) is not a PC modifier and is ignored, so m is
// read as m - 8. Two or more PC modifiers together have no code.
Mod FromParameter(int m) {
  if (m > 8) m -= 8;
  switch (m) {
    case 1:
      return Mod::kNone;
    case 2:
      return Mod::kShift;
    case 3:
      return Mod::kAlt;
    case 5:
      return Mod::kCtrl;
    default:
      return Mod::kOther;
  }
}

constexpr int kFirstModifier = 2;
constexpr int kLastModifier = 16;

// Keys sent as CSI or SS3 with a final letter: `\e[A`, `\eOA`, `\e[1;5A`, and
// konsole's SS3 with a parameter `\eO5A`. F1-F4 have no plain CSI form.
// `\eOC` and `\eOD` are the plain arrows of application mode, except in the
// families that read PuTTY's Ctrl+arrows (FamilyReading).
struct LetterForm {
  char final;
  PcKey key;
  bool plain_csi;
};
constexpr LetterForm kLetterForms[] = {
    {'A', kUp, true},
    {'B', kDown, true},
    {'C', kRight, true},
    {'D', kLeft, true},
    {'H', kHome, true},
    {'F', kEnd, true},
    {'P', FunctionKey(1), false},
    {'Q', FunctionKey(2), false},
    {'R', FunctionKey(3), false},
    {'S', FunctionKey(4), false},
};

// Keys sent as `\e[n~` (with `\e[n;m~` for modifiers, and rxvt's `\e[n^` Ctrl,
// `\e[n$` Shift, `\e[n@` Ctrl+Shift). 1/4 are Home/End on the Linux console,
// PuTTY and tmux (vt220's Find/Select, keys the PC does not have), 7/8 under
// rxvt; 11-14 are vt220/PuTTY/rxvt F1-F4. 23 and 24 are F11 and F12, except
// in the families whose terminals send them for Shift+F1 and Shift+F2 too
// (FamilyReading).
struct NumberForm {
  int number;
  PcKey key;
};
constexpr NumberForm kNumberForms[] = {
    {1, kHome},
    {2, kIns},
    {3, kDel},
    {4, kEnd},
    {5, kPgUp},
    {6, kPgDn},
    {7, kHome},
    {8, kEnd},
    {11, FunctionKey(1)},
    {12, FunctionKey(2)},
    {13, FunctionKey(3)},
    {14, FunctionKey(4)},
    {15, FunctionKey(5)},
    {17, FunctionKey(6)},
    {18, FunctionKey(7)},
    {19, FunctionKey(8)},
    {20, FunctionKey(9)},
    {21, FunctionKey(10)},
    {23, FunctionKey(11)},
    {24, FunctionKey(12)},
};

// `\e[25~` .. `\e[34~` (terminfo's kf13..kf20): three meanings. rxvt and
// PuTTY send them for Shift+F3..F10, kbd's keymaps on the Linux console for
// Shift+F1..F8, macOS Terminal (TERM=xterm-256color) for Shift+F5..F12.
constexpr int kShiftedNumbers[] = {25, 26, 28, 29, 31, 32, 33, 34};
constexpr int kFirstShiftedKeyRxvt = 3;
constexpr int kFirstShiftedKeyLinux = 1;
constexpr int kFirstShiftedKeyMacOs = 5;

// How each family reads the byte strings whose meaning depends on the
// terminal.
struct FamilyReading {
  TerminalFamily family;
  // The Shift+Fn that `\e[25~` stands for.
  int first_shifted_key;
  // `\e[23~` `\e[24~` are Shift+F1 and Shift+F2, not F11 and F12: where both
  // send the same bytes, the shifted keys are the ones the selection screen
  // uses, while F11 and F12 do nothing anywhere in the program.
  bool shift_f1_f2_for_f11_f12 = false;
  // `\eOD` `\eOC` are Ctrl+Left and Ctrl+Right, as PuTTY sends them while the
  // cursor keys are in normal mode (plain Left and Right are `\e[D` `\e[C`
  // then, in every terminal).
  bool ss3_ctrl_arrows = false;
  // ESC Tab is Shift+Tab: the Linux console's kcbt, which screen and tmux
  // pass on. Alt+Tab sends the same bytes but has no code, and graphical
  // desktops take it before the terminal does.
  bool esc_tab_shift_tab = false;
};
constexpr FamilyReading kFamilyReadings[] = {
    // Of the terminals that say TERM=xterm-256color and the like, only macOS
    // Terminal sends `\e[25~`.. in its default setup.
    {.family = TerminalFamily::kXterm, .first_shifted_key = kFirstShiftedKeyMacOs},
    {.family = TerminalFamily::kKonsole, .first_shifted_key = kFirstShiftedKeyMacOs},
    // PuTTY's default setup (no xterm sends `\e[25~`.. or `\eOD` in normal
    // mode). F11 stays F11, the key a real xterm sends those bytes for.
    {.family = TerminalFamily::kPlainXterm,
     .first_shifted_key = kFirstShiftedKeyRxvt,
     .ss3_ctrl_arrows = true},
    {.family = TerminalFamily::kRxvt,
     .first_shifted_key = kFirstShiftedKeyRxvt,
     .shift_f1_f2_for_f11_f12 = true},
    {.family = TerminalFamily::kPutty,
     .first_shifted_key = kFirstShiftedKeyRxvt,
     .shift_f1_f2_for_f11_f12 = true,
     .ss3_ctrl_arrows = true},
    {.family = TerminalFamily::kLinuxConsole,
     .first_shifted_key = kFirstShiftedKeyLinux,
     .esc_tab_shift_tab = true},
    // screen and tmux pass on what the outer terminal sends; rxvt, PuTTY and
    // xterm's vt220 mode all read `\e[25~`.. as Shift+F3..F10.
    {.family = TerminalFamily::kScreen,
     .first_shifted_key = kFirstShiftedKeyRxvt,
     .esc_tab_shift_tab = true},
    {.family = TerminalFamily::kTmux,
     .first_shifted_key = kFirstShiftedKeyRxvt,
     .esc_tab_shift_tab = true},
};

// The built-in table is collected in order, later entries winning, and then
// sorted once.
using Entries = std::vector<std::pair<std::string, Key>>;

std::string Csi(std::string_view body) { return "\x1b[" + std::string(body); }
std::string Ss3(std::string_view body) { return "\x1bO" + std::string(body); }

void AddCommon(Entries& entries) {
  for (const LetterForm& form : kLetterForms) {
    const std::string final(1, form.final);
    if (form.plain_csi) entries.emplace_back(Csi(final), WithModifier(form.key, Mod::kNone));
    entries.emplace_back(Ss3(final), WithModifier(form.key, Mod::kNone));
    for (int m = kFirstModifier; m <= kLastModifier; ++m) {
      const Key key = WithModifier(form.key, FromParameter(m));
      entries.emplace_back(Csi("1;" + std::to_string(m) + final), key);
      entries.emplace_back(Ss3(std::to_string(m) + final), key);
    }
  }
  for (const NumberForm& form : kNumberForms) {
    const std::string n = std::to_string(form.number);
    entries.emplace_back(Csi(n + "~"), WithModifier(form.key, Mod::kNone));
    for (int m = kFirstModifier; m <= kLastModifier; ++m) {
      entries.emplace_back(Csi(n + ";" + std::to_string(m) + "~"),
                           WithModifier(form.key, FromParameter(m)));
    }
    entries.emplace_back(Csi(n + "^"), WithModifier(form.key, Mod::kCtrl));
    entries.emplace_back(Csi(n + "$"), WithModifier(form.key, Mod::kShift));
    entries.emplace_back(Csi(n + "@"), WithModifier(form.key, Mod::kOther));
  }
  // rxvt's Ctrl+Shift+F3..F10.
  for (int n : kShiftedNumbers) entries.emplace_back(Csi(std::to_string(n) + "^"), Key::NoCode());

  struct Fixed {
    const char* bytes;
    Key key;
  };
  static constexpr Fixed kFixed[] = {
      // Linux console F1-F5.
      {"\x1b[[A", Key::Extended(keycode::kF1)},
      {"\x1b[[B", Key::Extended(keycode::kF1 + 1)},
      {"\x1b[[C", Key::Extended(keycode::kF1 + 2)},
      {"\x1b[[D", Key::Extended(keycode::kF1 + 3)},
      {"\x1b[[E", Key::Extended(keycode::kF1 + 4)},
      // rxvt Ctrl+arrows and Shift+arrows.
      {"\x1bOa", Key::NoCode()},
      {"\x1bOb", Key::NoCode()},
      {"\x1bOc", Key::Extended(keycode::kCtrlRight)},
      {"\x1bOd", Key::Extended(keycode::kCtrlLeft)},
      {"\x1b[a", Key::NoCode()},
      {"\x1b[b", Key::NoCode()},
      {"\x1b[c", Key::NoCode()},
      {"\x1b[d", Key::NoCode()},
      {"\x1b[Z", Key::Extended(keycode::kShiftTab)},
      // The numeric pad in application mode (left on by another program, or
      // switched on by the terminal's own settings): its keys type their
      // characters, Enter included.
      {"\x1bOM", Key::Character('\r')},
      {"\x1bOX", Key::Character('=')},
  };
  for (const Fixed& entry : kFixed) entries.emplace_back(entry.bytes, entry.key);
  // `\eOj` .. `\eOy`: * + , - . / and the digits 0-9.
  constexpr std::string_view kKeypadCharacters = "*+,-./0123456789";
  for (std::size_t i = 0; i < kKeypadCharacters.size(); ++i) {
    entries.emplace_back(Ss3(std::string(1, static_cast<char>('j' + i))),
                         Key::Character(static_cast<std::uint8_t>(kKeypadCharacters[i])));
  }
}

// The byte strings whose meaning depends on the terminal.
void AddFamilyOverrides(Entries& entries, TerminalFamily family) {
  const auto reading =
      std::find_if(std::begin(kFamilyReadings), std::end(kFamilyReadings),
                   [family](const FamilyReading& r) { return r.family == family; });
  if (reading == std::end(kFamilyReadings)) return;
  int key = reading->first_shifted_key;
  for (int n : kShiftedNumbers) {
    entries.emplace_back(Csi(std::to_string(n) + "~"), WithModifier(FunctionKey(key), Mod::kShift));
    ++key;
  }
  if (reading->shift_f1_f2_for_f11_f12) {
    entries.emplace_back(Csi("23~"), WithModifier(FunctionKey(1), Mod::kShift));
    entries.emplace_back(Csi("24~"), WithModifier(FunctionKey(2), Mod::kShift));
  }
  if (reading->ss3_ctrl_arrows) {
    entries.emplace_back(Ss3("D"), Key::Extended(keycode::kCtrlLeft));
    entries.emplace_back(Ss3("C"), Key::Extended(keycode::kCtrlRight));
  }
  if (reading->esc_tab_shift_tab) entries.emplace_back("\x1b\t", Key::Extended(keycode::kShiftTab));
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

template <typename Vector>  // const or not
auto LowerBound(Vector& entries, std::string_view bytes) {
  return std::lower_bound(
      entries.begin(), entries.end(), bytes,
      [](const auto& entry, std::string_view b) { return std::string_view(entry.first) < b; });
}

}  // namespace

TerminalFamily FamilyFromTerm(std::string_view term) {
  struct Prefix {
    std::string_view prefix;
    TerminalFamily family;
  };
  static constexpr Prefix kPrefixes[] = {
      {"rxvt", TerminalFamily::kRxvt},          {"urxvt", TerminalFamily::kRxvt},
      {"linux", TerminalFamily::kLinuxConsole}, {"screen", TerminalFamily::kScreen},
      {"tmux", TerminalFamily::kTmux},          {"konsole", TerminalFamily::kKonsole},
      {"putty", TerminalFamily::kPutty},
  };
  if (term == "xterm") return TerminalFamily::kPlainXterm;
  for (const Prefix& p : kPrefixes) {
    if (StartsWith(term, p.prefix)) return p.family;
  }
  return TerminalFamily::kXterm;  // xterm-*, vte, gnome, kitty, alacritty, foot, unknown
}

KeyTable KeyTable::BuiltIn(TerminalFamily family) {
  Entries entries;
  AddCommon(entries);
  AddFamilyOverrides(entries, family);
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  KeyTable table;
  for (auto& entry : entries) {
    if (!table.entries_.empty() && table.entries_.back().first == entry.first) {
      table.entries_.back().second = entry.second;  // a family's reading wins
    } else {
      table.entries_.push_back(std::move(entry));
    }
  }
  return table;
}

void KeyTable::Add(std::string_view bytes, Key key) {
  if (bytes.empty()) return;
  auto it = LowerBound(entries_, bytes);
  if (it != entries_.end() && it->first == bytes) {
    it->second = key;
  } else {
    entries_.emplace(it, std::string(bytes), key);
  }
}

std::optional<Key> KeyTable::Find(std::string_view bytes) const {
  auto it = LowerBound(entries_, bytes);
  if (it != entries_.end() && it->first == bytes) return it->second;
  return std::nullopt;
}

bool KeyTable::IsPrefix(std::string_view bytes) const {
  auto it = LowerBound(entries_, bytes);
  if (it != entries_.end() && it->first == bytes) ++it;
  // Every longer entry that starts with `bytes` sorts right after it.
  return it != entries_.end() && StartsWith(it->first, bytes);
}

}  // namespace keylex
