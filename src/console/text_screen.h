// The 25x80 text screen as a pure model: cells of character and attribute, the
// cursor with its pending column 81, the fit rule, the line end that scrolls
// rows 1-24 only, and the function-key line on row 25. No I/O at all.
// Rows and columns are counted from 1, as on the screens the program draws.
#ifndef KEYLEX_CONSOLE_TEXT_SCREEN_H_
#define KEYLEX_CONSOLE_TEXT_SCREEN_H_

#include <array>
#include <cstdint>
#include <string_view>

namespace keylex {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;
inline constexpr int kPendingColumn = 81;  // the cursor after a write into column 80
inline constexpr int kTextWindowBottom = 24;
inline constexpr int kMaxFittedText = 255;  // longer texts always start on a new line

// Attribute byte: bits 0-3 foreground, 4-6 background, 7 blink.
inline constexpr std::uint8_t kLightGreyOnBlack = 0x07;
inline constexpr std::uint8_t Foreground(std::uint8_t attr) { return attr & 0x0F; }
inline constexpr std::uint8_t Background(std::uint8_t attr) { return (attr >> 4) & 0x07; }
inline constexpr bool Blinks(std::uint8_t attr) { return (attr & 0x80) != 0; }

struct Cell {
  std::uint8_t ch = ' ';  // code page 437 code
  std::uint8_t attr = kLightGreyOnBlack;
  friend bool operator==(const Cell&, const Cell&) = default;
};

class TextScreen {
 public:
  TextScreen();

  const Cell& At(int row, int column) const { return cells_[row - 1][column - 1]; }
  // Every cell, [row - 1][column - 1].
  const std::array<std::array<Cell, kColumns>, kRows>& cells() const { return cells_; }
  void Put(int row, int column, Cell cell);

  int row() const { return row_; }
  int column() const { return column_; }  // 1 to 81
  bool pending() const { return column_ == kPendingColumn; }
  // Places the cursor; column may be kPendingColumn. Rows 1-25, columns 1-81.
  void SetCursor(int row, int column);

  // Writes `text` at the cursor by the fit rule: when the cursor is not in column
  // 1 and the text is longer than the cells left in the row (or than 255), a line
  // end comes first. Leaves the cursor just after the text, possibly pending.
  void WriteFitted(std::string_view text, std::uint8_t attr);
  // Writes one character at the cursor: a line end first when the cursor is
  // pending, then the cell, then the cursor one column on (to 81 after 80).
  void PutCharacter(std::uint8_t ch, std::uint8_t attr);
  // Column 1; from row 24 or 25 the text window (rows 1-24) scrolls up one row,
  // bringing in a blank row 24 in `attr`, and the cursor stands on row 24.
  void LineEnd(std::uint8_t attr);
  // Scrolls rows 1-24 up one row; row 24 becomes blanks in `attr`. Row 25 stays.
  void ScrollTextWindow(std::uint8_t attr);

  // Blanks rows 1-24 in `attr`, draws row 25 (the function-key line when it is
  // on, else blanks), cursor to row 1, column 1.
  void Clear(std::uint8_t attr);

  bool function_key_line() const { return function_key_line_; }
  // Switches the function-key line and redraws row 25 in `attr`; the cursor and
  // rows 1-24 are not touched.
  void SetFunctionKeyLine(bool on, std::uint8_t attr);

  // Goes up on every change of a cell; lets the display and the console tell
  // whether anything was drawn since they last looked.
  std::uint64_t revision() const { return revision_; }

 private:
  void DrawRow25(std::uint8_t attr);

  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  int row_ = 1;
  int column_ = 1;
  bool function_key_line_ = false;
  std::uint64_t revision_ = 0;
};

}  // namespace keylex

#endif  // KEYLEX_CONSOLE_TEXT_SCREEN_H_
