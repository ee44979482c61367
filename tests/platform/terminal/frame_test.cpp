// Tests for frames: which cells a Present draws again, the software blink and
// its clock, and the notice on a terminal that is too small.
#include "platform/terminal/frame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace keylex {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Checks the path from the cells a program wants shown to the cells that are drawn again.
// RenderFrame turns blinking cells into one phase of a software blink, and ChangedRuns compares
// the result with the frame already shown. The blink clock works only from the time points passed
// in, so its tests use fixed times and need no waiting. Frames are indexed from zero, while a
// CellRun counts rows and columns from one, so expected runs look shifted by one.
Frame Blank() { return Frame{}; }

TEST(ChangedRunsTest, NothingShownYetDrawsEveryCell) {
  // A null shown frame means the screen's contents are unknown, so even blank cells must be drawn,
  // one full-width run for each row.
  const std::vector<CellRun> runs = ChangedRuns(nullptr, Blank());
  ASSERT_EQ(runs.size(), static_cast<std::size_t>(kRows));
  for (int row = 1; row <= kRows; ++row) {
    EXPECT_EQ(runs[row - 1], (CellRun{row, 1, kColumns}));
  }
}

TEST(ChangedRunsTest, OnlyChangedCellsAreDrawn) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> changed;  // (row, column)
    std::vector<CellRun> runs;
  };
  const Case cases[] = {
      {"nothing", {}, {}},
      {"one cell", {{5, 10}}, {{5, 10, 1}}},
      {"adjacent cells join", {{5, 10}, {5, 11}, {5, 12}}, {{5, 10, 3}}},
      {"a gap splits", {{5, 10}, {5, 12}}, {{5, 10, 1}, {5, 12, 1}}},
      {"row ends", {{1, 1}, {1, 80}, {25, 80}}, {{1, 1, 1}, {1, 80, 1}, {25, 80, 1}}},
      {"runs never cross rows", {{3, 80}, {4, 1}}, {{3, 80, 1}, {4, 1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Frame shown = Blank();
    Frame next = shown;
    // The case lists count from one, so {25, 80} changes next[24][79].
    for (auto [row, column] : c.changed) next[row - 1][column - 1].ch = 'x';
    EXPECT_EQ(ChangedRuns(&shown, next), c.runs);
  }
}

TEST(ChangedRunsTest, AnAttributeChangeIsAChange) {
  const Frame shown = Blank();
  Frame next = shown;
  next[0][0].attr = 0x20;
  // The character stays the same here, so comparing characters alone would miss this cell.
  EXPECT_EQ(ChangedRuns(&shown, next), (std::vector<CellRun>{{1, 1, 1}}));
}

TEST(RenderFrameTest, SoftwareBlinkHidesTheGlyphAndKeepsTheBackground) {
  Frame cells = Blank();
  cells[9][4] = Cell{'7', 0x8C};  // light red on black, blinking
  cells[9][5] = Cell{'8', 0xCE};  // yellow on red, blinking
  cells[9][6] = Cell{'9', 0x0C};  // not blinking

  const Frame on = RenderFrame(cells, true, true);
  // Bit 0x80 is cleared even in the visible phase, 0x8C becoming 0x0C, so the terminal does not
  // blink the cell as well.
  EXPECT_EQ(on[9][4], (Cell{'7', 0x0C}));
  EXPECT_EQ(on[9][5], (Cell{'8', 0x4E}));
  EXPECT_EQ(on[9][6], (Cell{'9', 0x0C}));

  const Frame off = RenderFrame(cells, true, false);
  // The hidden phase replaces only the character with a space; 0xCE still becomes 0x4E, which
  // keeps the red background.
  EXPECT_EQ(off[9][4], (Cell{' ', 0x0C}));
  EXPECT_EQ(off[9][5], (Cell{' ', 0x4E}));
  EXPECT_EQ(off[9][6], (Cell{'9', 0x0C}));
  // The two blinking cells at [9][4] and [9][5] are adjacent, so one run of length 2 from row 10,
  // column 5 covers them.
  EXPECT_EQ(ChangedRuns(&on, off), (std::vector<CellRun>{{10, 5, 2}}));

  EXPECT_EQ(RenderFrame(cells, false, false), cells);  // the terminal blinks itself
  EXPECT_TRUE(HasBlinkingCell(cells));
  EXPECT_FALSE(HasBlinkingCell(Blank()));
}

TEST(BlinkClockTest, TwoCyclesASecondStartingVisible) {
  const Clock::time_point epoch{};
  EXPECT_TRUE(BlinkVisible(epoch, epoch));
  EXPECT_TRUE(BlinkVisible(epoch, epoch + milliseconds(249)));
  // Each phase lasts 250 ms, and the boundary instant already belongs to the next phase.
  EXPECT_FALSE(BlinkVisible(epoch, epoch + milliseconds(250)));
  EXPECT_FALSE(BlinkVisible(epoch, epoch + milliseconds(499)));
  EXPECT_TRUE(BlinkVisible(epoch, epoch + milliseconds(500)));
  EXPECT_EQ(NextBlinkChange(epoch, epoch), epoch + milliseconds(250));
  // The next change is strictly later than now: at exactly 250 ms it is 500, since returning 250
  // would give a waiting caller a deadline already reached.
  EXPECT_EQ(NextBlinkChange(epoch, epoch + milliseconds(250)), epoch + milliseconds(500));
  EXPECT_EQ(NextBlinkChange(epoch, epoch + milliseconds(260)), epoch + milliseconds(500));
}

std::string Joined(const std::vector<NoticeLine>& lines) {
  std::string text;
  for (const NoticeLine& line : lines) text += (text.empty() ? "" : " ") + line.text;
  return text;
}

TEST(SizeNoticeTest, WrappedAndCentredOnTheTerminal) {
  struct Case {
    int columns;
    int rows;
  };
  for (const Case c : {Case{70, 20}, Case{79, 25}, Case{120, 24}, Case{30, 10}, Case{20, 3}}) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    const std::vector<NoticeLine> lines = SizeNotice(c.columns, c.rows);
    ASSERT_FALSE(lines.empty());
    ASSERT_LE(static_cast<int>(lines.size()), c.rows);
    for (const NoticeLine& line : lines) {
      const int length = static_cast<int>(line.text.size());
      EXPECT_GE(line.column, 0);
      EXPECT_LE(line.column + length, c.columns);
      // This is the right margin minus the left one, and it may be 1 when the spare width is odd.
      EXPECT_LE(std::abs((c.columns - length) - 2 * line.column), 1) << line.text;
    }
    const int top = lines.front().row;
    const int bottom = c.rows - 1 - lines.back().row;
    EXPECT_LE(std::abs(top - bottom), 1);
    // The 20x3 case skips the text check, because the 82-character sentence cannot fit in three
    // lines of 20.
    if (c.rows >= 3 && c.columns >= 30) {
      EXPECT_EQ(Joined(lines),
                "KEYLEXICONS needs a terminal of at least 80 columns and 25 rows "
                "(this one is " +
                    std::to_string(c.columns) + "x" + std::to_string(c.rows) + ")");
    }
  }
}

TEST(SizeNoticeTest, WideEnoughForOneLine) {
  const std::vector<NoticeLine> lines = SizeNotice(120, 24);
  ASSERT_EQ(lines.size(), 1u);
  // One line on 24 rows leaves 11 rows above and 12 below.
  EXPECT_EQ(lines[0].row, 11);
}

}  // namespace
}  // namespace keylex
