// The real program under each terminal family's TERM, fed the bytes that
// family's terminals send for the keys the program relies on: function keys
// and their Shift forms on the key selection screen, the cursor keys and an
// Alt key in the line editor; and the cursor-key mode those bytes rely on.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "harness/terminal_session.h"
#include "program_steps.h"

namespace keylex::e2e {
namespace {

// One key of one family on the key selection screen of 2223334445, in the
// order the test presses them: the formed word after the key. F1 and
// Shift+F1 move position 1 (A, the digit 2, B, C), F10 and Shift+F10
// position 10 (J, the digit 5, K, L).
struct SelectionPress {
  std::string_view term;
  std::string_view key;
  std::string_view bytes;
  std::string_view word;
};

constexpr std::string_view kNumber = "2223334445";
constexpr std::string_view kFirstWord = "AAADDDGGGJ";

constexpr SelectionPress kSelectionPresses[] = {
    {"xterm-256color", "F1", "\x1bOP", "BAADDDGGGJ"},
    {"xterm-256color", "Shift+F1", "\x1b[1;2P", "AAADDDGGGJ"},
    {"xterm-256color", "F10", "\x1b[21~", "AAADDDGGGK"},
    {"xterm-256color", "Shift+F10", "\x1b[21;2~", "AAADDDGGGJ"},
    // tmux passes F1-F12 in its own terminfo's forms and rewrites modified
    // function keys into the xterm forms.
    {"tmux-256color", "F1", "\x1bOP", "BAADDDGGGJ"},
    {"tmux-256color", "Shift+F1", "\x1b[1;2P", "AAADDDGGGJ"},
    {"tmux-256color", "F10", "\x1b[21~", "AAADDDGGGK"},
    {"tmux-256color", "Shift+F10", "\x1b[21;2~", "AAADDDGGGJ"},
    // TERM=screen: GNU screen's terminfo keys, and what tmux (which also says
    // screen) passes for the modified ones.
    {"screen", "F1", "\x1bOP", "BAADDDGGGJ"},
    {"screen", "Shift+F1", "\x1b[1;2P", "AAADDDGGGJ"},
    {"screen", "F10", "\x1b[21~", "AAADDDGGGK"},
    {"screen", "Shift+F10", "\x1b[21;2~", "AAADDDGGGJ"},
    // The Linux console: F1-F5 as `\e[[A`.., Shift+F1-F8 from kbd's keymaps as
    // `\e[25~`.. . Shift+F10 has no bytes there (nor with the kernel's own
    // map, whose Shift+F1 sends F11's), so it is left out.
    {"linux", "F1", "\x1b[[A", "BAADDDGGGJ"},
    {"linux", "Shift+F1", "\x1b[25~", "AAADDDGGGJ"},
    {"linux", "F10", "\x1b[21~", "AAADDDGGGK"},
    // rxvt: F1-F4 as vt220's `\e[11~`.., Shift+F3-F10 as `\e[25~`..`\e[34~`,
    // Shift+F1 as F11's bytes `\e[23~`.
    {"rxvt-unicode-256color", "F1", "\x1b[11~", "BAADDDGGGJ"},
    {"rxvt-unicode-256color", "F10", "\x1b[21~", "BAADDDGGGK"},
    {"rxvt-unicode-256color", "Shift+F10", "\x1b[34~", "BAADDDGGGJ"},
    {"rxvt-unicode-256color", "Shift+F1", "\x1b[23~", "AAADDDGGGJ"},
    // PuTTY in its default setup says TERM=xterm and sends rxvt's bytes;
    // a real xterm's keys keep working there.
    {"xterm", "F1", "\x1b[11~", "BAADDDGGGJ"},
    {"xterm", "Shift+F3", "\x1b[25~", "BA2DDDGGGJ"},
    {"xterm", "Shift+F10", "\x1b[34~", "BA2DDDGGG5"},
    {"xterm", "F10", "\x1b[21~", "BA2DDDGGGJ"},
    {"xterm", "Shift+F1 of a real xterm", "\x1b[1;2P", "AA2DDDGGGJ"},
    // Under TERM=putty its Shift+F1 and Shift+F2 (the bytes of F11 and F12)
    // work too.
    {"putty", "F1", "\x1b[11~", "BAADDDGGGJ"},
    {"putty", "Shift+F1", "\x1b[23~", "AAADDDGGGJ"},
    {"putty", "Shift+F2", "\x1b[24~", "A2ADDDGGGJ"},
    {"putty", "Shift+F4", "\x1b[26~", "A2A3DDGGGJ"},
};

// One key of one family in the line editor holding "ab cd" with the cursor at
// its end, in the order the test presses them: where the cursor stands after
// it, or the bell with line and cursor unchanged.
struct LinePress {
  std::string_view term;
  std::string_view key;
  std::string_view bytes;
  int cursor_index;  // kBell: rings the bell, changes nothing
};

constexpr int kBell = -1;
constexpr std::string_view kLine = "ab cd";

constexpr LinePress kLinePresses[] = {
    // xterm sends the CSI forms of Home and End in normal cursor-key mode and
    // the SS3 forms in application mode; both are pressed.
    {"xterm-256color", "Home", "\x1b[H", 0},
    {"xterm-256color", "End", "\x1b[F", 5},
    {"xterm-256color", "Home", "\x1bOH", 0},
    {"xterm-256color", "End", "\x1bOF", 5},
    {"xterm-256color", "Ctrl+Left", "\x1b[1;5D", 3},
    {"xterm-256color", "Alt+A", "\033a", kBell},
    {"tmux-256color", "Home", "\x1b[1~", 0},
    {"tmux-256color", "End", "\x1b[4~", 5},
    {"tmux-256color", "Ctrl+Left", "\x1b[1;5D", 3},
    {"tmux-256color", "Alt+A", "\033a", kBell},
    {"screen", "Home", "\x1b[1~", 0},
    {"screen", "End", "\x1b[4~", 5},
    {"screen", "Ctrl+Left", "\x1b[1;5D", 3},
    {"screen", "Alt+A", "\033a", kBell},
    // The Linux console sends plain arrows for Ctrl+arrows: no Ctrl+Left.
    {"linux", "Home", "\x1b[1~", 0},
    {"linux", "End", "\x1b[4~", 5},
    {"linux", "Alt+A", "\033a", kBell},
    {"rxvt-unicode-256color", "Home", "\x1b[7~", 0},
    {"rxvt-unicode-256color", "End", "\x1b[8~", 5},
    {"rxvt-unicode-256color", "Ctrl+Left", "\x1bOd", 3},
    {"rxvt-unicode-256color", "Alt+A", "\033a", kBell},
    // PuTTY's Ctrl+Left and Ctrl+Right are `\eOD` `\eOC` while its plain
    // arrows are `\e[D` `\e[C`, under either TERM.
    {"putty", "Ctrl+Left", "\x1bOD", 3},
    {"putty", "Left", "\x1b[D", 2},
    {"putty", "Ctrl+Right", "\x1bOC", 3},
    {"putty", "Right", "\x1b[C", 4},
    {"putty", "Home", "\x1b[1~", 0},
    {"putty", "End", "\x1b[4~", 5},
    {"putty", "Alt+A", "\033a", kBell},
    {"xterm", "Ctrl+Left of PuTTY", "\x1bOD", 3},
    {"xterm", "Left", "\x1b[D", 2},
    {"xterm", "Ctrl+Left of a real xterm", "\x1b[1;5D", 0},
    {"xterm", "Ctrl+Right of PuTTY", "\x1bOC", 3},
    {"xterm", "End of PuTTY", "\x1b[4~", 5},
    {"xterm", "Home of a real xterm", "\x1b[H", 0},
};

class TerminalFamilyE2eTest : public ::testing::TestWithParam<std::string_view> {
 protected:
  TerminalSession session_{ProgramUnder(std::string(GetParam()))};
};

TEST_P(TerminalFamilyE2eTest, FunctionKeysMoveTheirPositions) {
  ASSERT_TRUE(ReachMenu(session_));
  ASSERT_TRUE(OpenSelectionScreen(session_, kNumber, kFirstWord));
  // Ten positions: the formed word fills columns 59 to 68 of row 6.
  constexpr int kWordColumn = 59;
  int presses = 0;
  for (const SelectionPress& press : kSelectionPresses) {
    if (press.term != GetParam()) continue;
    ++presses;
    SCOPED_TRACE(std::string(press.key) + " sent as the bytes of " + std::string(press.term));
    session_.Send(press.bytes);
    ASSERT_TRUE(session_.WaitForText(6, kWordColumn, press.word, kScreenTimeout));
  }
  EXPECT_GE(presses, 3);
  session_.Send("\r");
  EXPECT_TRUE(WaitForMenu(session_));
}

TEST_P(TerminalFamilyE2eTest, CursorKeysMoveInTheLineAndAltKeysRing) {
  ASSERT_TRUE(ReachMenu(session_));
  ASSERT_TRUE(OpenWordEntry(session_));
  session_.Send(kLine);
  const int end_column = kWordTypingColumn + static_cast<int>(kLine.size());
  ASSERT_TRUE(session_.WaitForText(6, kWordTypingColumn, kLine, kScreenTimeout));
  ASSERT_TRUE(WaitForCursor(session_, 6, end_column, "the cursor after the typed line"));

  int index = static_cast<int>(kLine.size());
  int presses = 0;
  for (const LinePress& press : kLinePresses) {
    if (press.term != GetParam()) continue;
    ++presses;
    SCOPED_TRACE(std::string(press.key) + " sent as the bytes of " + std::string(press.term));
    const int bells_before = session_.Snapshot().bells;
    session_.Send(press.bytes);
    if (press.cursor_index == kBell) {
      ASSERT_TRUE(session_.WaitUntil(
          [bells_before](const Screen& s) { return s.bells == bells_before + 1; }, kScreenTimeout,
          "one bell"));
      ASSERT_TRUE(WaitForCursor(session_, 6, kWordTypingColumn + index,
                                "the cursor where it was before the key"));
      const Screen screen = session_.Snapshot();
      EXPECT_EQ(std::string(kLine) + " ", screen.Text(6, kWordTypingColumn, 6))
          << "the line is unchanged";
      EXPECT_EQ(bells_before + 1, screen.bells);
    } else {
      index = press.cursor_index;
      ASSERT_TRUE(WaitForCursor(session_, 6, kWordTypingColumn + index,
                                "the cursor at index " + std::to_string(index)));
      EXPECT_EQ(bells_before, session_.Snapshot().bells) << "a key that moves rings no bell";
    }
  }
  EXPECT_GE(presses, 3);

  // A character typed now replaces the one at the cursor index: the editor
  // itself took the cursor there, not only the screen's cursor.
  std::string expected(kLine);
  if (index < static_cast<int>(expected.size())) {
    expected[static_cast<std::size_t>(index)] = 'X';
  } else {
    expected += 'X';
  }
  session_.Send("X");
  EXPECT_TRUE(session_.WaitForText(6, kWordTypingColumn, expected, kScreenTimeout));
  EXPECT_TRUE(WaitForCursor(session_, 6, kWordTypingColumn + index + 1, "the cursor past the X"));
}

INSTANTIATE_TEST_SUITE_P(Families, TerminalFamilyE2eTest, ::testing::ValuesIn(kTerminalFamilies),
                         FamilyTestName);

// PuTTY's Ctrl+Left is an arrow key's application-mode bytes, so the program
// puts the cursor keys in normal mode, whatever the program before it left.
TEST(CursorKeyModeE2eTest, ProgramTakesTheCursorKeysOutOfApplicationMode) {
  SessionOptions options = ProgramUnder("putty");
  options.argv = {"/bin/sh", "-c", "printf '\\033[?1h'; exec \"$0\"", KEYLEX_BINARY};
  TerminalSession session(options);
  ASSERT_TRUE(ReachMenu(session));
  EXPECT_FALSE(session.ApplicationCursorKeys());
  ASSERT_TRUE(OpenWordEntry(session));
  session.Send(kLine);
  const int end_column = kWordTypingColumn + static_cast<int>(kLine.size());
  ASSERT_TRUE(WaitForCursor(session, 6, end_column, "the cursor after the typed line"));
  session.SendKey("Left");  // in the mode the terminal is in now
  ASSERT_TRUE(WaitForCursor(session, 6, end_column - 1, "one character to the left"));
  session.Send("\x1bOD");
  EXPECT_TRUE(WaitForCursor(session, 6, kWordTypingColumn + 3, "one word to the left"));
}

}  // namespace
}  // namespace keylex::e2e
