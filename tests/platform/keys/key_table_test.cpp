// Tests for the key table's look-ups and the terminal family of a TERM value.
// What the built-in sequences decode to is tested in key_decoder_test.cpp.
#include "platform/keys/key_table.h"

#include <gtest/gtest.h>

namespace keylex {
namespace {

TEST(FamilyFromTermTest, NamesTheFamily) {
  struct Case {
    const char* term;
    TerminalFamily family;
  };
  const Case kCases[] = {
      {"xterm", TerminalFamily::kPlainXterm},
      {"xterm-256color", TerminalFamily::kXterm},
      {"xterm-color", TerminalFamily::kXterm},
      {"xterm-kitty", TerminalFamily::kXterm},
      {"alacritty", TerminalFamily::kXterm},
      {"foot", TerminalFamily::kXterm},
      {"vte-256color", TerminalFamily::kXterm},
      {"gnome-256color", TerminalFamily::kXterm},
      {"", TerminalFamily::kXterm},
      {"something-new", TerminalFamily::kXterm},
      {"rxvt-unicode-256color", TerminalFamily::kRxvt},
      {"rxvt", TerminalFamily::kRxvt},
      {"urxvt", TerminalFamily::kRxvt},
      {"linux", TerminalFamily::kLinuxConsole},
      {"linux-16color", TerminalFamily::kLinuxConsole},
      {"screen", TerminalFamily::kScreen},
      {"screen.xterm-256color", TerminalFamily::kScreen},
      {"tmux-256color", TerminalFamily::kTmux},
      {"konsole-256color", TerminalFamily::kKonsole},
      {"putty", TerminalFamily::kPutty},
      {"putty-256color", TerminalFamily::kPutty},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.term);
    EXPECT_EQ(c.family, FamilyFromTerm(c.term));
  }
}

TEST(KeyTableTest, FindsExactBytesAndKnowsPrefixes) {
  KeyTable table;
  table.Add("\x1b[A", Key::Extended(keycode::kUp));
  table.Add("\x1b[15~", Key::Extended(keycode::kF1 + 4));
  table.Add("\x1b[1", Key::Extended(keycode::kHome));  // also a prefix of none but itself
  table.Add("", Key::Extended(keycode::kEnd));         // ignored

  EXPECT_EQ(Key::Extended(keycode::kUp), table.Find("\x1b[A"));
  EXPECT_EQ(std::nullopt, table.Find("\x1b["));
  EXPECT_EQ(std::nullopt, table.Find("\x1b[A~"));
  EXPECT_EQ(std::nullopt, table.Find(""));

  EXPECT_TRUE(table.IsPrefix("\x1b"));
  EXPECT_TRUE(table.IsPrefix("\x1b["));
  EXPECT_TRUE(table.IsPrefix("\x1b[1"));   // of \e[15~, though also a key itself
  EXPECT_FALSE(table.IsPrefix("\x1b[A"));  // a key, but nothing longer
  EXPECT_FALSE(table.IsPrefix("\x1b[15~"));
  EXPECT_FALSE(table.IsPrefix("\x1b[2"));
}

TEST(KeyTableTest, AddReplacesABuiltInSequence) {
  // As a terminfo string of the current TERM does when it names a key that
  // the built-in table reads otherwise.
  KeyTable table = KeyTable::BuiltIn(TerminalFamily::kXterm);
  ASSERT_EQ(Key::Extended(keycode::kF11), table.Find("\x1b[23~"));
  table.Add("\x1b[23~", Key::Extended(keycode::kShiftF1));
  EXPECT_EQ(Key::Extended(keycode::kShiftF1), table.Find("\x1b[23~"));
  EXPECT_EQ(Key::Extended(keycode::kF12), table.Find("\x1b[24~"));
}

}  // namespace
}  // namespace keylex
