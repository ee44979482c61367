// The text screen's rules: fit rule, pending column, line end, clearing.
#include "console/text_screen.h"

namespace keylex {

// Holds the screen as a grid of cells plus a cursor, both addressed from 1, and counts cell
// changes in revision_. Text enters through WriteFitted or PutCharacter, and both fall back on
// LineEnd, which scrolls the text window once the cursor is at its bottom. Clearing and the
// function key line go through Put, so rewriting an identical cell leaves revision_ alone.
TextScreen::TextScreen() = default;

void TextScreen::Put(int row, int column, Cell cell) {
  Cell& target = cells_[row - 1][column - 1];
  if (target != cell) {
    target = cell;
    ++revision_;
  }
}

void TextScreen::SetCursor(int row, int column) {
  row_ = row;
  column_ = column;
}

void TextScreen::WriteFitted(std::string_view text, std::uint8_t attr) {
  const int length = static_cast<int>(text.size());
  const int cells_left = kPendingColumn - column_;
  // Text of 10 at column 75 has 6 cells left and moves to the next row. At column 1 no line end
  // comes first, so longer text runs on from there.
  if (column_ != 1 && (length > cells_left || length > kMaxFittedText)) {
    LineEnd(attr);
  }
  if (!pending() && column_ + length - 1 <= kColumns) {
    // All on this row (the screens' usual case): the cells written in place,
    // as PutCharacter would write them one by one.
    auto& row = cells_[row_ - 1];
    for (int i = 0; i < length; ++i) {
      const Cell cell{static_cast<std::uint8_t>(text[i]), attr};
      Cell& target = row[column_ - 1 + i];
      if (target != cell) {
        target = cell;
        ++revision_;
      }
    }
    column_ += length;
    return;
  }
  for (char c : text) PutCharacter(static_cast<std::uint8_t>(c), attr);
}

void TextScreen::PutCharacter(std::uint8_t ch, std::uint8_t attr) {
  // The line end waits for the next character, so filling the last column of the bottom row does
  // not scroll by itself.
  if (pending()) LineEnd(attr);
  Put(row_, column_, Cell{ch, attr});
  ++column_;
}

void TextScreen::LineEnd(std::uint8_t attr) {
  column_ = 1;
  // Also catches a cursor in row 25, which returns to the window's bottom row after the scroll.
  if (row_ >= kTextWindowBottom) {
    ScrollTextWindow(attr);
    row_ = kTextWindowBottom;
  } else {
    ++row_;
  }
}

// Leaves the cursor and row 25 alone; a caller that remembers row numbers must shift them itself,
// as LineEditor::CellOf does.
void TextScreen::ScrollTextWindow(std::uint8_t attr) {
  for (int r = 0; r + 1 < kTextWindowBottom; ++r) cells_[r] = cells_[r + 1];
  cells_[kTextWindowBottom - 1].fill(Cell{' ', attr});
  ++revision_;
}

void TextScreen::Clear(std::uint8_t attr) {
  for (int r = 1; r <= kTextWindowBottom; ++r) {
    for (int c = 1; c <= kColumns; ++c) Put(r, c, Cell{' ', attr});
  }
  DrawRow25(attr);
  SetCursor(1, 1);
}

void TextScreen::SetFunctionKeyLine(bool on, std::uint8_t attr) {
  function_key_line_ = on;
  DrawRow25(attr);
}

void TextScreen::DrawRow25(std::uint8_t attr) {
  for (int c = 1; c <= kColumns; ++c) Put(kRows, c, Cell{' ', attr});
  if (!function_key_line_) return;
  // Ten labels of eight columns: the key number, then blanks.
  for (int key = 1; key <= 10; ++key) {
    // Key 10 starts at column 73, with its 0 in column 74.
    const int column = 8 * (key - 1) + 1;
    if (key < 10) {
      Put(kRows, column, Cell{static_cast<std::uint8_t>('0' + key), attr});
    } else {
      Put(kRows, column, Cell{'1', attr});
      Put(kRows, column + 1, Cell{'0', attr});
    }
  }
}

}  // namespace keylex
