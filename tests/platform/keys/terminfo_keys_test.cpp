// Tests for the terminfo key capabilities: the PC key each names, and which of
// a terminal's strings are added on top of the built-in table.
#include "platform/keys/terminfo_keys.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace keylex {
namespace {

Key KeyNamed(const std::string& capname) {
  for (const TerminfoKeyName& name : TerminfoKeyNames()) {
    if (capname == name.capname) return name.key;
  }
  ADD_FAILURE() << capname << " is not read";
  return Key::NoCode();
}

TEST(TerminfoKeyNamesTest, FunctionKeysByTheXtermNumbering) {
  struct Case {
    const char* capname;
    Key key;
  };
  const Case cases[] = {
      {"kf1", Key::Extended(keycode::kF1)},
      {"kf10", Key::Extended(keycode::kF1 + 9)},
      {"kf11", Key::Extended(keycode::kF11)},
      {"kf12", Key::Extended(keycode::kF12)},
      {"kf13", Key::Extended(keycode::kShiftF1)},
      {"kf22", Key::Extended(keycode::kShiftF1 + 9)},
      {"kf23", Key::Extended(keycode::kShiftF11)},
      {"kf24", Key::Extended(keycode::kShiftF12)},
      {"kf25", Key::Extended(keycode::kCtrlF1)},
      {"kf35", Key::Extended(keycode::kCtrlF11)},
      {"kf36", Key::Extended(keycode::kCtrlF12)},
      {"kf37", Key::NoCode()},  // Ctrl+Shift+F1
      {"kf48", Key::NoCode()},
      {"kf49", Key::Extended(keycode::kAltF1)},
      {"kf58", Key::Extended(keycode::kAltF1 + 9)},
      {"kf59", Key::Extended(keycode::kAltF11)},
      {"kf60", Key::Extended(keycode::kAltF12)},
      {"kf61", Key::NoCode()},  // Alt+Shift+F1
      {"kf63", Key::NoCode()},
      {"khome", Key::Extended(keycode::kHome)},
      {"kdch1", Key::Extended(keycode::kDel)},
      {"kcbt", Key::Extended(keycode::kShiftTab)},
      {"kLFT5", Key::Extended(keycode::kCtrlLeft)},
      {"kPRV5", Key::Extended(keycode::kCtrlPgUp)},
      {"kNXT5", Key::Extended(keycode::kCtrlPgDn)},
      {"kUP5", Key::NoCode()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capname);
    EXPECT_EQ(DescribeKey(KeyNamed(c.capname)), DescribeKey(c.key));
  }
}

// A fake terminfo entry.
struct Entry {
  std::map<std::string, std::string> strings;
  std::string operator()(const char* capname) const {
    auto it = strings.find(capname);
    return it == strings.end() ? "" : it->second;
  }
};

std::map<std::string, std::string> Added(TerminalFamily family, const Entry& entry) {
  std::map<std::string, std::string> added;
  for (const auto& [bytes, key] : TerminfoKeyStrings(KeyTable::BuiltIn(family), entry)) {
    added[bytes] = DescribeKey(key);
  }
  return added;
}

TEST(TerminfoKeyStringsTest, OnlyStringsTheBuiltInTableLacks) {
  // The SCO-style console keys (ansi, cons25) are unknown to the built-in
  // table; Home is known already.
  const Entry sco{{{"kf1", "\x1b[M"}, {"kf2", "\x1b[N"}, {"kich1", "\x1b[L"}, {"khome", "\x1b[H"}}};
  EXPECT_EQ(Added(TerminalFamily::kXterm, sco),
            (std::map<std::string, std::string>{
                {"\x1b[M", "ext 59"}, {"\x1b[N", "ext 60"}, {"\x1b[L", "ext 82"}}));
}

// rxvt's terminfo numbers its shifted keys as if Shift+F1 were F11: its
// kf13 is Shift+F3, which the built-in table already reads right.
TEST(TerminfoKeyStringsTest, BuiltInReadingWinsForRxvtShiftedKeys) {
  const Entry rxvt{
      {{"kf11", "\x1b[23~"}, {"kf13", "\x1b[25~"}, {"kf21", "\x1b[23$"}, {"kf23", "\x1b[11^"}}};
  EXPECT_TRUE(Added(TerminalFamily::kRxvt, rxvt).empty());
  const KeyTable table = KeyTable::BuiltIn(TerminalFamily::kRxvt);
  ASSERT_TRUE(table.Find("\x1b[25~").has_value());
  EXPECT_EQ(DescribeKey(*table.Find("\x1b[25~")),
            DescribeKey(Key::Extended(keycode::kShiftF1 + 2)));
}

TEST(TerminfoKeyStringsTest, StringsThatAreNotSequencesAreLeftOut) {
  // Some entries give Backspace's byte for Delete, or a control character.
  const Entry odd{{{"kdch1", "\x7f"}, {"kcbt", "\x1b"}, {"khome", "\x01"}, {"kend", ""}}};
  EXPECT_TRUE(Added(TerminalFamily::kXterm, odd).empty());
}

}  // namespace
}  // namespace keylex
