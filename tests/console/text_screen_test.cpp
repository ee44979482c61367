// The text screen's writing rules, read as input then expected cells and cursor.
#include "console/text_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_text.h"

namespace keylex {
namespace {

using testing::CursorAt;
using testing::TextAt;

struct WriteCase {
  const char* name;
  int row;
  int column;
  int length;      // a text of this many letters, 'a' to 'z' repeating
  bool line;       // WriteLine rather than WriteText
  int first_row;   // where the first character landed
  int first_column;
  const char* cursor;  // "row,column" afterwards
};

// Letter 27 is 'a' again. A text of three letters or more begins with "abc", which is what the fit
// test looks for at the landing place.
std::string Letters(int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

// A text stays on the cursor's row if it ends by column 80 or starts in column 1. From column 60,
// 21 letters end at column 80 and stay, but 22 would need column 81 and move down. The 256 letters
// from column 2 begin on row 3, fill three rows and leave 16 on row 6, hence "6,17".
TEST(TextScreenTest, FitRulePendingColumnAndLineEnd) {
  const WriteCase cases[] = {
      {"77 at column 30 does not fit: line end first", 7, 30, 77, true, 8, 1, "9,1"},
      {"79 from column 1 fills 1-79", 1, 1, 79, true, 1, 1, "2,1"},
      {"80 from column 1 leaves the cursor pending", 3, 1, 80, false, 3, 1, "3,81"},
      {"21 at column 60 fills to column 80", 5, 60, 21, false, 5, 60, "5,81"},
      {"22 at column 60 begins on the next row", 5, 60, 22, false, 6, 1, "6,23"},
      {"100 from column 1 runs on into the next row", 5, 1, 100, false, 5, 1, "6,21"},
      {"23 at row 24 column 30 scrolls nothing", 24, 30, 23, false, 24, 30, "24,53"},
      {"256 at column 2 always starts on a new row", 2, 2, 256, false, 3, 1, "6,17"},
      {"the empty text always fits, also when pending", 4, 81, 0, false, 4, 81, "4,81"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextScreen screen;
    // Column 81 is a valid place here: the row is full, but the cursor has not yet moved to the
    // next one.
    screen.SetCursor(c.row, c.column);
    screen.WriteFitted(Letters(c.length), 7);
    if (c.line) screen.LineEnd(7);
    // The empty text writes no cell, so there is no landing place to check.
    if (c.length > 0) {
      EXPECT_EQ("abc", TextAt(screen, c.first_row, c.first_column, 3));
    }
    EXPECT_EQ(c.cursor, CursorAt(screen));
  }
}

TEST(TextScreenTest, EightyCharactersThenEmptyLineLeavesNoEmptyRow) {
  TextScreen screen;
  screen.WriteFitted(Letters(80), 7);
  // The cursor is pending at 1,81 and the empty text fits there, so the line end that follows is
  // the one step down. An extra line end here would leave the cursor on row 3.
  screen.WriteFitted("", 7);
  screen.LineEnd(7);
  EXPECT_EQ("2,1", CursorAt(screen));
}

TEST(TextScreenTest, Column80KeepsItsCellAfter79Characters) {
  TextScreen screen;
  screen.Put(1, 80, Cell{'X', 0x1E});
  screen.WriteFitted(Letters(79), 7);
  EXPECT_EQ((Cell{'X', 0x1E}), screen.At(1, 80));
}

TEST(TextScreenTest, Row25WritesThenScrollsOnlyTheTextWindow) {
  TextScreen screen;
  screen.Put(1, 1, Cell{'T', 7});
  screen.Put(2, 1, Cell{'S', 7});
  screen.SetCursor(25, 80);
  screen.PutCharacter('A', 7);
  EXPECT_EQ('T', screen.At(1, 1).ch) << "one character in column 80 scrolls nothing";
  EXPECT_EQ("25,81", CursorAt(screen));
  // The pending cursor is resolved now: rows 1 to 24 move up and B lands on row 24, not 25. Its
  // attribute differs from the 7 used so far, which shows where the blanks of the new row take
  // theirs from.
  screen.PutCharacter('B', 0x1F);
  EXPECT_EQ('S', screen.At(1, 1).ch) << "row 1 lost, row 2 moved up";
  EXPECT_EQ((Cell{'B', 0x1F}), screen.At(24, 1));
  EXPECT_EQ((Cell{' ', 0x1F}), screen.At(24, 2)) << "the new row 24 is blank in the current attribute";
  EXPECT_EQ('A', screen.At(25, 80).ch) << "row 25 keeps its contents";
  EXPECT_EQ("24,2", CursorAt(screen));
}

TEST(TextScreenTest, LineEndOnRow24ScrollsAndStaysOnRow24) {
  TextScreen screen;
  screen.Put(1, 1, Cell{'1', 7});
  screen.Put(24, 5, Cell{'Z', 7});
  screen.SetCursor(24, 10);
  // The attribute passed here colours the row that scrolls in, so the cell that held Z becomes a
  // blank in 0x30 while Z itself moves to row 23.
  screen.LineEnd(0x30);
  EXPECT_EQ(' ', screen.At(1, 1).ch);
  EXPECT_EQ('Z', screen.At(23, 5).ch);
  EXPECT_EQ((Cell{' ', 0x30}), screen.At(24, 5));
  EXPECT_EQ("24,1", CursorAt(screen));
}

TEST(TextScreenTest, ClearDrawsRow25FromTheFunctionKeyLine) {
  TextScreen screen;
  screen.SetCursor(10, 10);
  screen.Clear(0x30);
  EXPECT_EQ("1,1", CursorAt(screen));
  EXPECT_TRUE(testing::AttrIs(screen, 25, 1, 80, 0x30));
  screen.SetFunctionKeyLine(true, 7);
  // The key line outlives a clear. Its labels stand 8 columns apart, so the tenth starts at 1 + 9
  // * 8 = 73.
  screen.Clear(0x30);
  EXPECT_EQ("1       2       3", TextAt(screen, 25, 1, 17));
  EXPECT_EQ("10", TextAt(screen, 25, 73, 2));
  EXPECT_EQ(' ', screen.At(25, 75).ch);
  EXPECT_EQ(' ', screen.At(24, 1).ch);
  // Switching the line off blanks row 25 at once, with no further clear.
  screen.SetFunctionKeyLine(false, 7);
  EXPECT_EQ("", testing::RowText(screen, 25));
}

}  // namespace
}  // namespace keylex
