// Fuzz target for the screen model: random sequences of Console and TextScreen
// operations, arguments out of range included (they stop the program through
// the error entry, which ends the sequence).
//
// Invariants after every operation: the cursor is inside rows 1-25 and columns
// 1-81; it is pending only after a write into column 80 (or after being put
// there on purpose), and a write always leaves it just after the character it
// wrote last; scrolling moves rows 1-24 up by exactly one row and never
// touches row 25; row 25 changes only when it is drawn or written into; and
// the revision goes up whenever a cell changes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/console.h"
#include "fuzz_support.h"
#include "platform/memory/memory_terminal.h"

namespace keylex::fuzz {
namespace {

using Row = std::array<Cell, kColumns>;

KEYLEX_FUZZ_UNGUIDED Row RowOf(const TextScreen& screen, int row) {
  Row cells;
  for (int c = 1; c <= kColumns; ++c) cells[c - 1] = screen.At(row, c);
  return cells;
}

struct Snapshot {
  KEYLEX_FUZZ_UNGUIDED explicit Snapshot(const TextScreen& screen)
      : row(screen.row()), column(screen.column()), revision(screen.revision()) {
    for (int r = 1; r <= kRows; ++r) rows[r - 1] = RowOf(screen, r);
  }
  const Row& Of(int r) const { return rows[r - 1]; }
  int row;
  int column;
  std::uint64_t revision;
  std::array<Row, kRows> rows;
};

KEYLEX_FUZZ_UNGUIDED bool Same(const Snapshot& a, const Snapshot& b) { return a.rows == b.rows; }

std::string RowDiff(const char* what, int row) {
  return std::string(what) + " (row " + std::to_string(row) + ")";
}

// After ScrollTextWindow(attr): rows 1-23 are the old rows 2-24, row 24 is
// blank in `attr`, row 25 is as it was.
KEYLEX_FUZZ_UNGUIDED void CheckScrolled(const Snapshot& before, const TextScreen& screen,
                                        std::uint8_t attr) {
  for (int r = 1; r < kTextWindowBottom; ++r) {
    KEYLEX_FUZZ_CHECK(RowOf(screen, r) == before.Of(r + 1), RowDiff("row not moved up by one", r));
  }
  Row blank;
  blank.fill(Cell{' ', attr});
  KEYLEX_FUZZ_CHECK(RowOf(screen, kTextWindowBottom) == blank, "row 24 not blanked by the scroll");
  KEYLEX_FUZZ_CHECK(RowOf(screen, kRows) == before.Of(kRows), "the scroll touched row 25");
}

// Row 25 as Clear and SetFunctionKeyLine draw it.
KEYLEX_FUZZ_UNGUIDED void CheckRow25Drawn(const TextScreen& screen, std::uint8_t attr) {
  for (int c = 1; c <= kColumns; ++c) {
    const Cell& cell = screen.At(kRows, c);
    KEYLEX_FUZZ_CHECK(cell.attr == attr, DescribeCell(kRows, c, cell));
    if (!screen.function_key_line())
      KEYLEX_FUZZ_CHECK(cell.ch == ' ', DescribeCell(kRows, c, cell));
  }
}

// Checks what every write leaves: the cursor just after the last character.
void CheckAfterWrite(const TextScreen& screen, std::uint8_t last, std::uint8_t attr) {
  KEYLEX_FUZZ_CHECK(screen.column() >= 2,
                    "a write left the cursor in column 1; " + DescribeCursor(screen));
  const Cell& cell = screen.At(screen.row(), screen.column() - 1);
  KEYLEX_FUZZ_CHECK(cell == (Cell{last, attr}),
                    "the cell before the cursor after a write: " +
                        DescribeCell(screen.row(), screen.column() - 1, cell));
}

std::string Text(FuzzInput& in) {
  std::size_t length = in.Byte();
  if (length == 255) length += in.Byte();  // past the 255 of the fit rule
  std::string text = in.Bytes(length);
  return text;
}

}  // namespace
}  // namespace keylex::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace keylex;
  using namespace keylex::fuzz;
  FuzzInput in(data, size);
  MemoryTerminal terminal;
  // Redirected, so that the error entry ends the run without its closing key.
  Platform platform = terminal.MakePlatform(/*stream_output=*/false, /*redirected=*/true);
  Console console(platform);
  TextScreen& screen = console.screen();
  // Pending is allowed only when the last thing that set the column was a
  // write into column 80 or an explicit SetCursor to it.
  bool pending_allowed = false;

  Snapshot before(screen);
  try {
    while (!in.empty()) {
      const std::uint8_t attr = console.attribute();
      const bool was_function_key_line = screen.function_key_line();
      // Row 25 may change from this column on (none past 80).
      int row25_free_from = kColumns + 1;
      switch (in.Below(14)) {
        case 0:
          console.ClearScreen();
          pending_allowed = false;
          CheckRow25Drawn(screen, attr);
          KEYLEX_FUZZ_CHECK(screen.row() == 1 && screen.column() == 1, DescribeCursor(screen));
          row25_free_from = 1;
          break;
        case 1: {
          const int foreground = in.Below(34) - 1;  // -1 .. 32
          const int background = in.Below(18) - 1;  // -1 .. 16
          console.SetColour(foreground, background);
          break;
        }
        case 2: {
          const int row = in.Below(27);     // 0 .. 26
          const int column = in.Below(83);  // 0 .. 82
          console.MoveCursor(row, column);
          KEYLEX_FUZZ_CHECK(
              row >= 1 && row <= (was_function_key_line ? kTextWindowBottom : kRows) &&
                  column >= 1 && column <= kColumns,
              "MoveCursor accepted " + std::to_string(row) + "," + std::to_string(column));
          KEYLEX_FUZZ_CHECK(screen.row() == row && screen.column() == column,
                            DescribeCursor(screen));
          pending_allowed = false;
          break;
        }
        case 3: {
          const int row = in.Below(27);
          console.MoveCursor(row);  // keeps the column, the pending one included
          KEYLEX_FUZZ_CHECK(screen.row() == row && screen.column() == before.column,
                            DescribeCursor(screen));
          break;
        }
        case 4:
        case 5: {
          const bool line = in.Byte() & 1;
          const std::string text = Text(in);
          if (before.row == kRows) row25_free_from = before.column;
          if (line) {
            console.WriteLine(text);
            KEYLEX_FUZZ_CHECK(screen.column() == 1, "WriteLine left " + DescribeCursor(screen));
            pending_allowed = false;
          } else {
            console.WriteText(text);
            const int n = static_cast<int>(text.size());
            const bool fits =
                before.column != 1 && n <= kPendingColumn - before.column && n <= kMaxFittedText;
            if (fits) {
              // The fit rule: on the same row, from the cursor on.
              KEYLEX_FUZZ_CHECK(screen.row() == before.row && screen.column() == before.column + n,
                                "a text that fits moved the " + DescribeCursor(screen));
            } else if (n > 0) {
              // Otherwise it begins in column 1 (of the next row unless there already).
              KEYLEX_FUZZ_CHECK(screen.column() == (n - 1) % kColumns + 2,
                                "a text of " + std::to_string(n) + " from column " +
                                    std::to_string(before.column) + " left the " +
                                    DescribeCursor(screen));
            }
            if (!text.empty()) {
              CheckAfterWrite(screen, static_cast<std::uint8_t>(text.back()), attr);
              pending_allowed = true;
            }
          }
          break;
        }
        case 6: {
          const std::uint8_t ch = in.Byte();
          const std::uint8_t cell_attr = in.Byte();
          if (before.row == kRows) row25_free_from = before.column;
          screen.PutCharacter(ch, cell_attr);
          CheckAfterWrite(screen, ch, cell_attr);
          pending_allowed = true;
          break;
        }
        case 7: {
          const std::uint8_t fill = in.Byte();
          screen.LineEnd(fill);
          KEYLEX_FUZZ_CHECK(screen.column() == 1, "LineEnd left " + DescribeCursor(screen));
          if (before.row >= kTextWindowBottom) {
            CheckScrolled(before, screen, fill);
            KEYLEX_FUZZ_CHECK(screen.row() == kTextWindowBottom, DescribeCursor(screen));
          } else {
            KEYLEX_FUZZ_CHECK(Same(before, Snapshot(screen)),
                              "LineEnd without a scroll changed cells");
            KEYLEX_FUZZ_CHECK(screen.row() == before.row + 1, DescribeCursor(screen));
          }
          pending_allowed = false;
          break;
        }
        case 8: {
          const std::uint8_t fill = in.Byte();
          screen.ScrollTextWindow(fill);
          CheckScrolled(before, screen, fill);
          KEYLEX_FUZZ_CHECK(screen.row() == before.row && screen.column() == before.column,
                            "the scroll moved the " + DescribeCursor(screen));
          break;
        }
        case 9: {
          const bool on = in.Byte() & 1;
          const std::uint8_t fill = in.Byte();
          screen.SetFunctionKeyLine(on, fill);
          CheckRow25Drawn(screen, fill);
          for (int r = 1; r <= kTextWindowBottom; ++r) {
            KEYLEX_FUZZ_CHECK(RowOf(screen, r) == before.Of(r),
                              RowDiff("function-key line touched", r));
          }
          row25_free_from = 1;
          break;
        }
        case 10:
          console.DrawHeader();
          KEYLEX_FUZZ_CHECK(screen.row() == 2 && screen.column() == 1, DescribeCursor(screen));
          pending_allowed = false;
          row25_free_from = 1;
          break;
        case 11: {
          // Inside the screen, as every caller draws it.
          const int top = 1 + in.Below(kTextWindowBottom - 3);
          const int left = 1 + in.Below(kColumns - 2);
          const int width = in.Below(kColumns - left - 1 + 1);
          console.DrawDoubleBox(top, left, width);
          KEYLEX_FUZZ_CHECK(screen.row() == top + 3 && screen.column() == 1,
                            DescribeCursor(screen));
          pending_allowed = false;
          break;
        }
        case 12: {
          const int row = 1 + in.Below(kRows);
          const int column = 1 + in.Below(kPendingColumn);
          screen.SetCursor(row, column);
          pending_allowed = column == kPendingColumn;
          break;
        }
        case 13: {
          const int row = 1 + in.Below(kRows);
          const int column = 1 + in.Below(kColumns);
          const Cell cell{in.Byte(), in.Byte()};
          screen.Put(row, column, cell);
          KEYLEX_FUZZ_CHECK(screen.At(row, column) == cell,
                            DescribeCell(row, column, screen.At(row, column)));
          if (row == kRows) row25_free_from = column;
          break;
        }
      }

      const Snapshot after(screen);
      const std::string where = DescribeCursor(screen);
      KEYLEX_FUZZ_CHECK(screen.row() >= 1 && screen.row() <= kRows, where);
      KEYLEX_FUZZ_CHECK(screen.column() >= 1 && screen.column() <= kPendingColumn, where);
      KEYLEX_FUZZ_CHECK(!screen.pending() || pending_allowed,
                        "pending without a write into column 80; " + where);
      KEYLEX_FUZZ_CHECK(after.revision >= before.revision, "the revision went down");
      KEYLEX_FUZZ_CHECK(Same(before, after) || after.revision > before.revision,
                        "cells changed but the revision did not");
      for (int c = 1; c < row25_free_from && c <= kColumns; ++c) {
        KEYLEX_FUZZ_CHECK(screen.At(kRows, c) == before.Of(kRows)[c - 1],
                          "row 25 changed; " + DescribeCell(kRows, c, screen.At(kRows, c)));
      }
      before = after;
    }
  } catch (const ProgramEnd& end) {
    // An argument out of range: the error entry, with its message.
    KEYLEX_FUZZ_CHECK(end.status == 1 && !end.message.empty(),
                      "error entry ended with status " + std::to_string(end.status));
  }
  return 0;
}
