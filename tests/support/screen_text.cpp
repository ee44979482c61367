// Reading a text screen in tests.
#include "support/screen_text.h"

namespace keylex::testing {

// Stops at the right edge, so the result can be shorter than `length`: from column 78, a length of
// 5 gives only the three characters in columns 78 to 80.
std::string TextAt(const TextScreen& screen, int row, int column, int length) {
  std::string text;
  for (int c = column; c < column + length && c <= kColumns; ++c) {
    text += static_cast<char>(screen.At(row, c).ch);
  }
  return text;
}

std::string RowText(const TextScreen& screen, int row) {
  std::string text = TextAt(screen, row, 1, kColumns);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

::testing::AssertionResult AttrIs(const TextScreen& screen, int row, int column, int length,
                                  std::uint8_t attr) {
  // Unlike TextAt, this does not stop at kColumns, so the caller must keep the range within the
  // row.
  for (int c = column; c < column + length; ++c) {
    // Held as an int so that the failure message prints a number, not a character.
    const int found = screen.At(row, c).attr;
    if (found != attr) {
      return ::testing::AssertionFailure() << "row " << row << " column " << c << ": attribute "
                                           << found << ", expected " << int{attr};
    }
  }
  return ::testing::AssertionSuccess();
}

std::string CursorAt(const TextScreen& screen) {
  return std::to_string(screen.row()) + "," + std::to_string(screen.column());
}

}  // namespace keylex::testing
