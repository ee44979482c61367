// A copy of what a terminal emulator shows at one moment: cells with their
// characters, colours and attributes, the cursor and the screen modes. Rows and
// columns are 1-based, as the program counts them.
#ifndef KEYLEX_TESTS_E2E_HARNESS_SCREEN_H_
#define KEYLEX_TESTS_E2E_HARNESS_SCREEN_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/streams/stream_io.h"

namespace keylex::e2e {

// A cell colour as the terminal received it: the terminal's default colour
// (no colour was set), an index into its palette (SGR 30-37/90-97/38;5;n and
// the background forms) or a direct RGB value (SGR 38;2;r;g;b).
struct Colour {
  enum class Kind { kDefault, kIndexed, kRgb };
  Kind kind = Kind::kDefault;
  int index = 0;                              // kIndexed: 0-255
  std::uint8_t red = 0, green = 0, blue = 0;  // kRgb
  friend bool operator==(const Colour&, const Colour&) = default;
};

// The PC colour (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown,
// 7 light grey, 8-15 their bright forms) that `colour` stands for: palette
// indexes 0-15 in ANSI order, or an RGB value equal to one of the sixteen
// standard VGA colours. -1 for the terminal's default colour and for anything
// else, so that a test cannot mistake "no colour set" for black.
int PcColour(const Colour& colour);
// "default", "index 12", "rgb(1,2,3)".
std::string Describe(const Colour& colour);

enum class CursorShape { kBlock, kUnderline, kBar };

struct Cell {
  // The code points shown (a base character and any combining marks); empty
  // for a cell nothing was written to, which shows as a blank. The right half
  // of a double-width character holds U+FFFF.
  std::u32string chars;
  int width = 1;
  bool bold = false;
  bool underline = false;
  bool italic = false;
  bool blink = false;
  bool reverse = false;
  Colour foreground;
  Colour background;
};

class Screen {
 public:
  Screen() = default;
  Screen(int rows, int columns);

  int rows() const { return rows_; }
  int columns() const { return columns_; }

  // The cell at (row, column); both must lie on the screen.
  const Cell& At(int row, int column) const;
  Cell& At(int row, int column);

  // The character shown at (row, column): a blank for an empty cell.
  char32_t CharAt(int row, int column) const;
  // `count` cells from (row, column), as UTF-8, empty cells as blanks; stops at
  // the end of the row.
  std::string Text(int row, int column, int count) const;
  // The whole row as UTF-8, every column included (trailing blanks kept).
  std::string RowText(int row) const;

  // The colours a person sees, as PC colours (PcColour): reverse video is
  // applied, so a reversed cell reports its background as foreground.
  int ForegroundPc(int row, int column) const;
  int BackgroundPc(int row, int column) const;
  bool Bold(int row, int column) const { return At(row, column).bold; }
  bool Blink(int row, int column) const { return At(row, column).blink; }

  // Cursor position (1-based) and the cursor modes last set by the program.
  int cursor_row = 1;
  int cursor_column = 1;
  bool cursor_visible = true;
  bool cursor_blink = true;
  CursorShape cursor_shape = CursorShape::kBlock;
  // True while the program has the alternate screen active (DEC mode 1049/47).
  bool alt_screen = false;
  // How many times the program rang the bell so far.
  int bells = 0;

  // The screen as text for failure messages: numbered rows, then the cursor
  // and modes.
  std::string Dump() const;

 private:
  int rows_ = 0;
  int columns_ = 0;
  std::vector<Cell> cells_;
};

// Appends the UTF-8 form of `c` to `out` (the program's own encoder).
using keylex::AppendUtf8;
// The code points of a UTF-8 string (invalid bytes become U+FFFD).
std::u32string DecodeUtf8(std::string_view text);

}  // namespace keylex::e2e

#endif  // KEYLEX_TESTS_E2E_HARNESS_SCREEN_H_
