// Updates written by the display itself: the changed cells' cursor moves,
// attributes, colours and glyphs, from its own model of the cursor and
// attributes the terminal is left in, and a clear to the end of the line
// where a row is blank to its end. curses' update works out every cursor
// motion and colour change through terminfo's parameterised strings, some
// hundred thousand instructions for a handful of cells; this sends the same
// cells from strings made once. Pure: the terminal's strings come in a table
// the display builds from terminfo.
#ifndef KEYLEX_PLATFORM_TERMINAL_CELL_WRITER_H_
#define KEYLEX_PLATFORM_TERMINAL_CELL_WRITER_H_

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "console/terminal.h"
#include "platform/terminal/display_style.h"
#include "platform/terminal/frame.h"

namespace keylex {

// A cup of the common form `before` row `between` column `after`, the two
// numbers in decimal, counted from `origin` (1 where terminfo's %i adds one):
// a move the writer formats itself, as tiparm would.
struct PlainMove {
  std::string before;
  std::string between;
  std::string after;
  int origin = 0;
  friend bool operator==(const PlainMove&, const PlainMove&) = default;
};

// The plain form of terminfo string `cup`; nullopt for any other (padding,
// other operators or widths, the column before the row).
std::optional<PlainMove> PlainMoveOf(std::string_view cup);

// The terminal's strings, as sent (no padding); "" where it has none.
struct CellStrings {
  std::string reset;                       // sgr0: every attribute off, the terminal's own colours
  std::string bold;                        // bold
  std::string blink;                       // blink
  std::string reverse;                     // rev
  std::array<std::string, 16> foreground;  // setaf of curses colours 0-15
  std::array<std::string, 8> background;   // setab of curses colours 0-7
  // el, clearing from the cursor to the end of the line in the current
  // background colour; "" when the terminal has none or clears in its own
  // default colours instead (no bce while colours are in use).
  std::string clear_to_end;
  // cup to a cell (rows and columns from 1); "" when the terminal has none.
  // Used, and its strings kept, only where `plain_move` is not set.
  std::function<std::string(int row, int column)> move;
  // cup in its plain form, when it has one.
  std::optional<PlainMove> plain_move;
  // The bytes that show each code page 437 code in the current locale; ""
  // for a code that only curses can draw (an alternate-character-set glyph).
  // Never a control character.
  std::array<std::string, 256> glyphs;
};

class CellWriter {
 public:
  CellWriter(CellStrings strings, ColourDepth depth);

  // Appends to `out` the bytes that turn the terminal from the frame it
  // shows into `next`, whose differing cells are `runs`, and then put the
  // cursor at `cursor` when it is visible; the attributes are left as curses
  // leaves them after its updates. Returns false, appending nothing
  // and keeping its model, when the update needs what only curses does: a
  // glyph with no bytes here, a string the terminal lacks, or a write to the
  // bottom right cell (which may scroll the screen; a clear of it does not).
  // Where a row of `next` holds from some column of a run to its end nothing
  // but spaces in one style without reverse video, it is cleared from there
  // with clear_to_end (its later runs with it) when that costs fewer bytes
  // than the cells it spares writing.
  bool Write(const Frame& next, const std::vector<CellRun>& runs, const CursorView& cursor,
             std::string& out);

  // Appends the move of the cursor to (row, column); false when the
  // terminal has no cup, or has the plain form and the cell is off the
  // 80x25 screen.
  bool AppendMove(int row, int column, std::string& out);

  // What curses leaves after each of its updates: no attributes, the colours
  // of pair 0, and the cursor at `cursor` (row, column) if it is known.
  void TakeCursesState(std::optional<std::pair<int, int>> cursor);

 private:
  // Appends the change from the attributes of `from` to those of `to`.
  bool AppendStyle(const CellStyle& from, const CellStyle& to, std::string& out) const;
  // Appends the cup to (row, column); false when there is none.
  bool AppendCup(int row, int column, std::string& out);

  CellStrings strings_;
  ColourDepth depth_;
  // With a plain cup, a move is the text of its row (up to the column's
  // number) and that of its column (from there on), made once.
  std::array<std::string, kRows> cup_rows_;
  std::array<std::string, kColumns> cup_columns_;
  // Without one, cup's strings by (row - 1) * kColumns + column - 1, made
  // when first used: only the cells that updates reach.
  std::unordered_map<int, std::string> moves_;
  std::optional<std::pair<int, int>> at_;  // where the cursor is: row, column (never pending)
  CellStyle style_;                        // the attributes and colour pair in effect
};

}  // namespace keylex

#endif  // KEYLEX_PLATFORM_TERMINAL_CELL_WRITER_H_
