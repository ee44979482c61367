// The page's keyboard events as PC keys: every key the program reads, the
// modifier rules of the PC keyboard, and the events that are no key press.
#include "platform/browser/dom_keys.h"

#include <gtest/gtest.h>

namespace keylex {
namespace {

struct Case {
  const char* key;
  const char* code;
  const char* mods;  // any of s, c, a, m
  Key expected;
};

DomModifiers Mods(std::string_view held) {
  return {held.find('s') != held.npos, held.find('c') != held.npos, held.find('a') != held.npos,
          held.find('m') != held.npos};
}

TEST(DomKeysTest, KeyboardEventsGiveThePcKeys) {
  using namespace keycode;
  const Case cases[] = {
      // Function keys alone and with each modifier; two modifiers have no code.
      {"F1", "F1", "", Key::Extended(kF1)},
      {"F10", "F10", "", Key::Extended(kF1 + 9)},
      {"F11", "F11", "", Key::Extended(kF11)},
      {"F12", "F12", "s", Key::Extended(kShiftF12)},
      {"F1", "F1", "s", Key::Extended(kShiftF1)},
      {"F7", "F7", "s", Key::Extended(kShiftF1 + 6)},
      {"F3", "F3", "c", Key::Extended(kCtrlF1 + 2)},
      {"F4", "F4", "a", Key::Extended(kAltF1 + 3)},
      {"F5", "F5", "sc", Key::NoCode()},
      // Cursor and editing keys; Ctrl only where the PC has a code.
      {"ArrowUp", "ArrowUp", "", Key::Extended(kUp)},
      {"ArrowDown", "ArrowDown", "", Key::Extended(kDown)},
      {"ArrowLeft", "ArrowLeft", "c", Key::Extended(kCtrlLeft)},
      {"ArrowRight", "ArrowRight", "c", Key::Extended(kCtrlRight)},
      {"ArrowUp", "ArrowUp", "s", Key::NoCode()},
      {"Home", "Home", "", Key::Extended(kHome)},
      {"End", "End", "c", Key::Extended(kCtrlEnd)},
      {"PageUp", "PageUp", "", Key::Extended(kPgUp)},
      {"PageDown", "PageDown", "c", Key::Extended(kCtrlPgDn)},
      {"Insert", "Insert", "", Key::Extended(kIns)},
      {"Delete", "Delete", "", Key::Extended(kDel)},
      // Keys that are characters.
      {"Enter", "Enter", "", Key::Character(13)},
      {"Enter", "NumpadEnter", "", Key::Character(13)},
      {"Enter", "Enter", "s", Key::Character(13)},  // Shift changes no character key
      {"Escape", "Escape", "", Key::Character(27)},
      {"Backspace", "Backspace", "", Key::Character(8)},
      {"Tab", "Tab", "", Key::Character(9)},
      {"Tab", "Tab", "s", Key::Extended(kShiftTab)},
      {"a", "KeyA", "", Key::Character('a')},
      {"M", "KeyM", "s", Key::Character('M')},
      {"-", "Minus", "", Key::Character('-')},
      {" ", "Space", "", Key::Character(' ')},
      {"\xC3\xA9", "KeyE", "", Key::Character(130)},  // é is 130 in code page 437
      {"\xE2\x82\xAC", "KeyE", "", Key::NoCode()},    // € is not in it
      // Ctrl with letters by the physical key, whatever the layout typed.
      {"c", "KeyC", "c", Key::Character(3)},
      {"t", "KeyT", "c", Key::Character(20)},
      {"T", "KeyT", "sc", Key::Character(20)},
      {"A", "", "sc", Key::Character(1)},  // no physical key: by the capital it typed
      {"z", "KeyY", "c", Key::Character(25)},  // a German Y key types z
      {"2", "Digit2", "c", Key::Extended(kCtrl2)},
      {"[", "BracketLeft", "c", Key::Character(27)},
      // Alt with letters and the top row.
      {"q", "KeyQ", "a", Key::Extended(16)},
      {"m", "KeyM", "a", Key::Extended(50)},
      {"1", "Digit1", "a", Key::Extended(kAlt1)},
      {"=", "Equal", "a", Key::Extended(kAlt1 + 11)},
      // Ctrl+Break, and AltGr's characters (Ctrl and Alt together).
      {"Cancel", "Pause", "c", Key::Break()},
      {"@", "KeyQ", "ca", Key::Character('@')},
      // Meta, and keys with no PC code.
      {"a", "KeyA", "m", Key::NoCode()},
      {"Unidentified", "", "", Key::NoCode()},
      {"ContextMenu", "ContextMenu", "", Key::NoCode()},
  };
  for (const Case& c : cases) {
    const std::optional<Key> key = KeyFromDom(c.key, c.code, Mods(c.mods));
    ASSERT_TRUE(key.has_value()) << c.key << " " << c.mods;
    EXPECT_EQ(*key, c.expected) << c.key << " (" << c.code << ") mods '" << c.mods
                                << "': " << DescribeKey(*key);
  }
}

TEST(DomKeysTest, ModifiersAloneAndComposingAreNoKeyPress) {
  for (const char* key : {"Shift", "Control", "Alt", "Meta", "AltGraph", "CapsLock", "Dead",
                          "Process"}) {
    EXPECT_FALSE(KeyFromDom(key, "", {}).has_value()) << key;
  }
}

}  // namespace
}  // namespace keylex
