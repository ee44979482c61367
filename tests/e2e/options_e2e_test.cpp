// The real program's two options in an emulated xterm: a word typed and
// edited in the line editor and its result screen, a refused telephone number
// asked for again, and the key selection screen driven by function keys.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "harness/terminal_session.h"
#include "program_steps.h"

namespace keylex::e2e {
namespace {

// True when `count` cells from (row, column) all show `foreground` on
// `background` (PC colours); otherwise names the first cell that does not.
::testing::AssertionResult ColoursAre(const Screen& screen, int row, int column, int count,
                                      int foreground, int background) {
  for (int c = column; c < column + count; ++c) {
    if (screen.ForegroundPc(row, c) != foreground || screen.BackgroundPc(row, c) != background) {
      return ::testing::AssertionFailure()
             << "row " << row << ", column " << c << " shows " << screen.ForegroundPc(row, c)
             << " on " << screen.BackgroundPc(row, c) << ", not " << foreground << " on "
             << background;
    }
  }
  return ::testing::AssertionSuccess();
}

// One row of a double box: a corner, `inner` horizontal lines, a corner.
std::string BoxBorder(char32_t first, char32_t last, int inner) {
  std::string row;
  AppendUtf8(first, row);
  for (int i = 0; i < inner; ++i) AppendUtf8(U'═', row);
  AppendUtf8(last, row);
  return row;
}

// True when a double box with `inner` cells between its sides has its
// top-left corner at (top, left).
::testing::AssertionResult DoubleBoxAt(const Screen& screen, int top, int left, int inner) {
  const int right = left + inner + 1;
  const std::string expected[] = {BoxBorder(U'╔', U'╗', inner), "║║", BoxBorder(U'╚', U'╝', inner)};
  const std::string shown[] = {
      screen.Text(top, left, inner + 2),
      screen.Text(top + 1, left, 1) + screen.Text(top + 1, right, 1),
      screen.Text(top + 2, left, inner + 2),
  };
  for (int i = 0; i < 3; ++i) {
    if (shown[i] != expected[i]) {
      return ::testing::AssertionFailure()
             << "box row " << top + i << " from column " << left << " shows \"" << shown[i]
             << "\", not \"" << expected[i] << "\"";
    }
  }
  return ::testing::AssertionSuccess();
}

// Rows 8 to 14 of a key column, one character each.
std::string KeyColumn(const Screen& screen, int column) {
  std::string cells;
  for (int row = 8; row <= 14; ++row) cells += screen.Text(row, column, 1);
  return cells;
}

// True when the line editor waits with its cursor at (row, column) in `shape`.
::testing::AssertionResult WaitForEditorCursor(TerminalSession& session, int row, int column,
                                               CursorShape shape, std::string_view what) {
  return session.WaitUntil(
      [=](const Screen& s) {
        return s.cursor_visible && s.cursor_row == row && s.cursor_column == column &&
               s.cursor_shape == shape;
      },
      kScreenTimeout, what);
}

class OptionsE2eTest : public ::testing::Test {
 protected:
  TerminalSession session_{ProgramUnder("xterm-256color")};
};

TEST_F(OptionsE2eTest, WordTypedAndEditedInTheLineShowsItsNumber) {
  ASSERT_TRUE(ReachMenu(session_));
  ASSERT_TRUE(OpenWordEntry(session_));
  constexpr int kRow = 6;
  constexpr int kStart = kWordTypingColumn;
  ASSERT_TRUE(WaitForEditorCursor(session_, kRow, kStart, CursorShape::kUnderline,
                                  "the overwrite cursor at the start of the line"));

  session_.Send("mufXfins");
  ASSERT_TRUE(session_.WaitForText(kRow, kStart, "mufXfins", kScreenTimeout));
  ASSERT_TRUE(WaitForEditorCursor(session_, kRow, kStart + 8, CursorShape::kUnderline,
                                  "the cursor after the typed text"));
  for (int i = 0; i < 4; ++i) session_.SendKey("Left");
  ASSERT_TRUE(WaitForEditorCursor(session_, kRow, kStart + 4, CursorShape::kUnderline,
                                  "the cursor four places left, on the second f"));

  session_.SendKey("Ins");
  ASSERT_TRUE(WaitForEditorCursor(session_, kRow, kStart + 4, CursorShape::kBlock,
                                  "the insert-mode cursor, a block"));
  session_.SendKey("Backspace");
  ASSERT_TRUE(session_.WaitForText(kRow, kStart, "muffins ", kScreenTimeout))
      << "the X left of the cursor is deleted and the freed cell blanked";
  ASSERT_TRUE(WaitForEditorCursor(session_, kRow, kStart + 3, CursorShape::kBlock,
                                  "Backspace leaves insert mode on"));
  session_.SendKey("End");
  ASSERT_TRUE(WaitForEditorCursor(session_, kRow, kStart + 7, CursorShape::kUnderline,
                                  "End goes to the end of the line, back in overwrite mode"));

  session_.SendKey("Enter");
  ASSERT_TRUE(session_.WaitForText(16, 30, "6833467", kScreenTimeout));
  const Screen screen = session_.Snapshot();
  EXPECT_FALSE(screen.cursor_visible) << "the cursor is hidden outside the line editor";
  EXPECT_EQ("     Enter the KEYLEXICON to convert to a", screen.Text(5, 1, 41));
  EXPECT_EQ(std::string(kWordPrompt) + "muffins", screen.Text(6, 1, 51))
      << "the prompt and the typed line stay on the screen";

  EXPECT_TRUE(DoubleBoxAt(screen, 9, 29, 7));
  EXPECT_TRUE(DoubleBoxAt(screen, 15, 29, 7));
  for (int row : {9, 11, 15, 17}) EXPECT_TRUE(ColoursAre(screen, row, 29, 9, 14, 0));
  for (int row : {10, 16}) {
    EXPECT_TRUE(ColoursAre(screen, row, 29, 1, 14, 0));
    EXPECT_TRUE(ColoursAre(screen, row, 37, 1, 14, 0));
  }

  EXPECT_EQ("MUFFINS", screen.Text(10, 30, 7));
  EXPECT_TRUE(ColoursAre(screen, 10, 30, 7, 9, 0));
  EXPECT_EQ("is...", screen.Text(13, 31, 5));
  EXPECT_TRUE(ColoursAre(screen, 13, 31, 5, 10, 0));
  EXPECT_EQ("6833467", screen.Text(16, 30, 7));
  EXPECT_TRUE(ColoursAre(screen, 16, 30, 7, 12, 0));
  for (int column = 30; column <= 36; ++column) {
    EXPECT_TRUE(screen.Blink(16, column)) << "column " << column;
  }
  EXPECT_FALSE(screen.Blink(10, 30)) << "the word itself does not blink";

  session_.SendKey("Space");
  EXPECT_TRUE(WaitForMenu(session_)) << "any key leads back to the menu";
}

TEST_F(OptionsE2eTest, RefusedNumberIsAskedForAgainBelowTheMessage) {
  ASSERT_TRUE(ReachMenu(session_));
  ASSERT_TRUE(OpenNumberEntry(session_));
  const std::string row7_before = session_.RowText(7);

  session_.Send("555,1212");
  session_.Send("\r");
  ASSERT_TRUE(session_.WaitForText(8, 1, "Redo from start", kScreenTimeout));
  ASSERT_TRUE(WaitForCursor(session_, 9, 40, "the cursor after the repeated prompt"));
  const Screen screen = session_.Snapshot();
  EXPECT_EQ(std::string(kNumberPrompt) + "555,1212", screen.Text(6, 5, 47))
      << "the refused line stays as it was typed";
  EXPECT_EQ(row7_before, screen.RowText(7)) << "the row below the refused line is skipped";
  EXPECT_EQ("Redo from start" + std::string(65, ' '), screen.RowText(8));
  EXPECT_TRUE(ColoursAre(screen, 8, 1, 15, 7, 0));
  EXPECT_EQ(std::string(kNumberPrompt) + std::string(41, ' '), screen.RowText(9))
      << "the prompt again, from column 1";
  EXPECT_EQ(CursorShape::kUnderline, screen.cursor_shape) << "a fresh line is in overwrite mode";

  session_.Send("5");
  EXPECT_TRUE(session_.WaitForText(9, 40, "5", kScreenTimeout)) << "typing resumes in column 40";
  EXPECT_TRUE(WaitForCursor(session_, 9, 41, "the cursor after the 5"));
}

TEST_F(OptionsE2eTest, FunctionKeysMoveSelectionsThatOutliveTheScreen) {
  ASSERT_TRUE(ReachMenu(session_));
  // 555-1212 has 7 positions: digits in columns 14, 18, ... 38, the word from
  // column 4 * 7 + 19 = 47.
  ASSERT_TRUE(OpenSelectionScreen(session_, "555-1212", "JJJ1A1A"));
  {
    const Screen screen = session_.Snapshot();
    for (int p = 1; p <= 7; ++p) {
      SCOPED_TRACE("position " + std::to_string(p));
      EXPECT_EQ(std::string(1, "5551212"[p - 1]), screen.Text(6, 4 * p + 10, 1));
      EXPECT_TRUE(ColoursAre(screen, 6, 4 * p + 10, 1, 9, 0));
    }
    EXPECT_TRUE(ColoursAre(screen, 6, 47, 7, 12, 0));
    for (int column = 47; column <= 53; ++column) {
      EXPECT_TRUE(screen.Blink(6, column)) << "column " << column;
    }
    EXPECT_TRUE(DoubleBoxAt(screen, 5, 46, 7));
    // Position 1 selects its first letter: J on row 11, 5 above, K and L below.
    EXPECT_EQ("  5JKL ", KeyColumn(screen, 14));
    EXPECT_TRUE(ColoursAre(screen, 11, 14, 1, 15, 0)) << "the selected entry is white";
    EXPECT_TRUE(ColoursAre(screen, 10, 14, 1, 8, 0)) << "the others are dark grey";
    EXPECT_TRUE(ColoursAre(screen, 12, 14, 1, 8, 0));
  }

  struct Press {
    const char* key;
    const char* bytes;
    const char* word;  // the formed word after the key
  };
  const Press presses[] = {
      {"F1", "\x1bOP", "KJJ1A1A"},           // position 1: J -> K
      {"Shift+F1", "\x1b[1;2P", "JJJ1A1A"},  // back to J
      {"Shift+F1", "\x1b[1;2P", "5JJ1A1A"},  // back to the digit itself
      {"F3", "\x1bOR", "5JK1A1A"},           // position 3: J -> K
      {"Shift+F3", "\x1b[1;2R", "5JJ1A1A"},  // back to J
      {"Shift+F3", "\x1b[1;2R", "5J51A1A"},  // back to 5
      {"F7", "\x1b[18~", "5J51A1B"},         // position 7: A -> B
      {"Shift+F1", "\x1b[1;2P", "LJ51A1B"},  // from the digit round to the last letter
  };
  for (const Press& press : presses) {
    SCOPED_TRACE(std::string(press.key) + " to " + press.word);
    session_.Send(press.bytes);
    ASSERT_TRUE(session_.WaitForText(6, 47, press.word, kScreenTimeout));
  }
  {
    const Screen screen = session_.Snapshot();
    EXPECT_EQ("5JKL   ", KeyColumn(screen, 14))
        << "position 1's column slid down to show L on the selection row";
    EXPECT_TRUE(ColoursAre(screen, 11, 14, 1, 15, 0));
  }

  // A position whose entries all look alike still slides its column.
  session_.Send("\x1bOS");  // F4: position 4, the digit 1, to its second letter slot
  ASSERT_TRUE(session_.WaitUntil([](const Screen& s) { return KeyColumn(s, 26) == " 1111  "; },
                                 kScreenTimeout, "position 4's column one row higher"));
  EXPECT_EQ("LJ51A1B", session_.Snapshot().Text(6, 47, 7));

  session_.Send("\x1b");
  ASSERT_TRUE(WaitForMenu(session_)) << "Esc leaves the screen";

  // The next number starts from the selections the last one left: slot 1 at
  // the third letter, 2 at the first, 3 at the digit, 4 at the second letter.
  ASSERT_TRUE(OpenSelectionScreen(session_, "5552", "LJ5B"));
  session_.Send("\r");
  EXPECT_TRUE(WaitForMenu(session_)) << "Enter leaves the screen too";
}

}  // namespace
}  // namespace keylex::e2e
