// Tests for the display's own writing of updates, on a terminal whose
// strings are readable tokens: which moves, attributes, colours and glyphs
// an update sends, what the writer remembers between updates, and the
// updates it leaves to curses; and the moves of a plain cup against tiparm's.
#include "platform/terminal/cell_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace keylex {
namespace {

CellStrings TokenStrings() {
  CellStrings strings;
  strings.reset = "<0>";
  strings.bold = "<B>";
  strings.blink = "<K>";
  strings.reverse = "<R>";
  strings.clear_to_end = "<E>";
  for (int colour = 0; colour < 16; ++colour) {
    strings.foreground[colour] = "<f" + std::to_string(colour) + ">";
  }
  for (int colour = 0; colour < 8; ++colour) {
    strings.background[colour] = "<b" + std::to_string(colour) + ">";
  }
  strings.move = [](int row, int column) {
    return "<" + std::to_string(row) + "," + std::to_string(column) + ">";
  };
  for (int code = 32; code < 127; ++code) strings.glyphs[code] = std::string(1, char(code));
  strings.glyphs[0xDB] = "\u2588";  // a glyph of several bytes; code 1 has none
  return strings;
}

class CellWriterTest : public ::testing::Test {
 protected:
  // Puts `text` at (row, column) of the next frame in `attr` and writes the
  // update from the frame before.
  void Put(int row, int column, const std::string& text, std::uint8_t attr = 0x07) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      next_[row - 1][column - 1 + i] = Cell{static_cast<std::uint8_t>(text[i]), attr};
    }
  }
  // The bytes of the update, or "refused" when it is left to curses (then
  // the frame shown stays as it was).
  std::string Update(const CursorView& cursor = CursorView{}) {
    std::string out = "unchanged";
    const bool written = writer_.Write(next_, ChangedRuns(&shown_, next_), cursor, out);
    if (!written) {
      EXPECT_EQ(out, "unchanged") << "nothing appended when refused";
      next_ = shown_;
      return "refused";
    }
    shown_ = next_;
    return out.substr(std::string("unchanged").size());
  }

  CellWriter writer_{TokenStrings(), ColourDepth::kSixteen};
  Frame shown_ = {};
  Frame next_ = {};
};

TEST_F(CellWriterTest, SendsMovesColoursAndGlyphsAndEndsInCursesAttributes) {
  Put(3, 10, "AB", 0x1E);  // yellow (curses 11) on blue (curses 4)
  Put(3, 12, "C", 0x1E);
  Put(3, 20, "\xdb", 0x8C);  // blinking light red (curses 9) on black
  EXPECT_EQ(Update(), "<3,10><f11><b4>ABC<3,20><K><f9><b0>\u2588<0><f0><b0>");
  // The cursor is known after the last run: the next cell needs no move.
  Put(3, 21, "D");
  EXPECT_EQ(Update(), "<f7><b0>D<f0><b0>");
}

TEST_F(CellWriterTest, TakingAnAttributeAwayResetsAndSendsBothColours) {
  CellWriter eight{TokenStrings(), ColourDepth::kEight};
  Frame shown = {};
  Frame next = {};
  next[0][0] = Cell{'X', 0x0F};  // bright white: white in bold
  next[0][1] = Cell{'Y', 0x07};
  std::string out;
  ASSERT_TRUE(eight.Write(next, ChangedRuns(&shown, next), CursorView{}, out));
  EXPECT_EQ(out, "<1,1><B><f7><b0>X<0><f7><b0>Y<f0><b0>");
}

TEST_F(CellWriterTest, AVisibleCursorIsPutInPlaceAfterTheCells) {
  Put(5, 1, "Q");
  EXPECT_EQ(Update(CursorView{true, 5, 2, CursorShape::kUnderline}), "<5,1><f7><b0>Q<f0><b0>")
      << "already there after the write";
  Put(5, 2, "R");
  EXPECT_EQ(Update(CursorView{true, 7, 9, CursorShape::kUnderline}), "<f7><b0>R<f0><b0><7,9>");
  EXPECT_EQ(Update(CursorView{true, 7, 9, CursorShape::kUnderline}), "");
}

TEST_F(CellWriterTest, AfterColumn80TheNextRunIsMovedTo) {
  Put(2, 79, "ab");
  Put(3, 1, "c");
  EXPECT_EQ(Update(), "<2,79><f7><b0>ab<3,1>c<f0><b0>");
}

TEST_F(CellWriterTest, ARowBlankToItsEndIsClearedInItsColours) {
  struct Case {
    const char* what;
    int row;
    std::string text;      // at column 1, in yellow on blue
    std::uint8_t blanks;   // the attribute of the spaces after it to column 80
    std::string expected;  // the update from "hello" in yellow on blue, then grey spaces
  };
  const Case cases[] = {
      {"from within the run", 2, "hi", 0x1E, "<2,2><f11><b4>i<E><f0><b0>"},
      {"the bottom row, whose clear cannot scroll", 25, "hi", 0x1E, "<25,2><f11><b4>i<E><f0><b0>"},
      {"in the spaces' own colours", 2, "hi", 0x40, "<2,2><f11><b4>i<f0><b1><E><f0><b0>"},
      {"not where the spaces are no longer than the clear", 2, std::string(77, 'x'), 0x1E,
       "<2,1><f11><b4>" + std::string(77, 'x') + "   <f0><b0>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int column = 1; column <= kColumns; ++column) {
      shown_[c.row - 1][column - 1] = Cell{' ', 0x07};
      next_[c.row - 1][column - 1] = Cell{' ', c.blanks};
    }
    for (std::size_t i = 0; i < 5; ++i) shown_[c.row - 1][i] = Cell{std::uint8_t("hello"[i]), 0x1E};
    Put(c.row, 1, c.text, 0x1E);
    writer_.TakeCursesState(std::nullopt);
    EXPECT_EQ(Update(), c.expected);
    shown_ = {};
    next_ = {};
  }
  // The clear takes the row's later runs with it: its cells need no move.
  for (int column = 1; column <= kColumns; ++column) {
    shown_[2][column - 1] = Cell{' ', 0x07};
    next_[2][column - 1] = Cell{' ', 0x07};
  }
  Put(3, 40, "zzzz");
  shown_ = next_;
  Put(3, 1, "hello", 0x1E);
  Put(3, 40, "    ");
  writer_.TakeCursesState(std::nullopt);
  EXPECT_EQ(Update(), "<3,1><f11><b4>hello<f7><b0><E><f0><b0>");
}

TEST_F(CellWriterTest, LeavesToCursesWhatItCannotWrite) {
  struct Case {
    const char* what;
    int row;
    int column;
    std::string text;
  };
  const Case cases[] = {
      {"the bottom right cell, whose write may scroll", 25, 79, "zz"},
      {"a code without bytes of its own", 4, 4, "\x01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(1, 1, "ok");
    Put(c.row, c.column, c.text);
    EXPECT_EQ(Update(), "refused");
  }
  // The model is kept: the same first cells are still to be written.
  Put(1, 1, "ok");
  EXPECT_EQ(Update(), "<1,1><f7><b0>ok<f0><b0>");

  CellStrings no_bold = TokenStrings();
  no_bold.bold.clear();
  CellWriter writer{no_bold, ColourDepth::kEight};
  Frame shown = {};
  Frame next = {};
  next[0][0] = Cell{'X', 0x0F};
  std::string out;
  EXPECT_FALSE(writer.Write(next, ChangedRuns(&shown, next), CursorView{}, out))
      << "a string the terminal lacks";
  EXPECT_EQ(out, "");
}

TEST_F(CellWriterTest, CursesStateIsTakenAfterItsUpdates) {
  Put(1, 1, "a");
  EXPECT_EQ(Update(), "<1,1><f7><b0>a<f0><b0>");
  writer_.TakeCursesState(std::nullopt);
  Put(1, 2, "b");
  EXPECT_EQ(Update(), "<1,2><f7><b0>b<f0><b0>") << "where curses left the cursor is not known";
  writer_.TakeCursesState(std::pair<int, int>(1, 3));
  Put(1, 3, "c");
  EXPECT_EQ(Update(), "<f7><b0>c<f0><b0>");
}

TEST(PlainMoveTest, WritesTheMovesTiparmMakesAndKnowsOnlyThePlainForm) {
  struct Case {
    const char* what;
    std::string cup;
    bool plain;
  };
  const Case cases[] = {
      {"rows and columns from 1", "\x1b[%i%p1%d;%p2%dH", true},
      {"from 0", "\x1b[%p1%d;%p2%dH", true},
      {"a literal percent sign", "%%\x1b[%i%p1%d;%p2%dH%%", true},
      {"padded", "\x1b[%i%p1%d;%p2%dH$<5>", false},
      {"characters offset by a space", "\x1b=%p1%' '%+%c%p2%' '%+%c", false},
      {"two digits always", "\x1b[%i%p1%02d;%p2%02dH", false},
      {"the column first", "\x1b[%i%p2%d;%p1%dH", false},
      {"a parameter left over", "\x1b[%i%p1%d;%p2%d;%p1%dH", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<PlainMove> plain = PlainMoveOf(c.cup);
    ASSERT_EQ(plain.has_value(), c.plain);
    if (!plain) continue;
    CellStrings strings;
    strings.plain_move = plain;
    CellWriter writer{strings, ColourDepth::kSixteen};
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        std::string out;
        ASSERT_TRUE(writer.AppendMove(row, column, out));
        ASSERT_EQ(out, tiparm(c.cup.c_str(), row - 1, column - 1)) << row << "," << column;
      }
    }
  }
}

}  // namespace
}  // namespace keylex
