// Recognising the program's screens in the terminal's cells.
#include "program_screens.h"

#include <algorithm>

#include "bare_screen.h"
#include "shell/program.h"
#include "tables/keypad_tables.h"

namespace keylex::bench {
namespace {

// Decides from the rendered cells of a PtySession when a screen is finished, so that callers can
// use these tests as wait conditions. Each test combines fixed texts at known rows with a cursor
// position, a block count or a corner cell, because output arrives in pieces and one text alone
// may show on a half-drawn screen. FormedWord and Advance compute expected contents and positions
// without a session.
constexpr char32_t kFullBlock = U'\u2588';

bool AnyRowHas(const PtySession& s, std::string_view text) {
  for (int r = 1; r <= s.rows(); ++r) {
    if (s.Row(r).find(text) != std::string::npos) return true;
  }
  return false;
}

// Takes the expected number from the program's own logo, where byte 219 stands for a block. The
// cast is needed because plain char may be signed, and 219 would then never equal a stored
// character.
int LogoBlockCount() {
  int count = 0;
  for (const std::string& row : Program::TitleLogo()) {
    count += static_cast<int>(std::count(row.begin(), row.end(), static_cast<char>(219)));
  }
  return count;
}

}  // namespace

std::vector<std::pair<int, int>> LogoBlocks(const PtySession& s) {
  std::vector<std::pair<int, int>> blocks;
  for (int r = 1; r <= s.rows(); ++r) {
    for (int c = 1; c <= s.columns(); ++c) {
      if (s.Cell(r, c).ch == kFullBlock) blocks.emplace_back(r, c);
    }
  }
  return blocks;
}

bool TitleComplete(const PtySession& s) {
  // Counted once, since this test may run after every chunk of output.
  static const int kBlocks = LogoBlockCount();
  return s.Row(24).find("Press a key to begin...") != std::string::npos &&
         AnyRowHas(s, "Version 2.0") &&
         AnyRowHas(s, "TELEPHONE NUMBER/MNEMONIC CONVERSION UTILITY") &&
         static_cast<int>(LogoBlocks(s).size()) == kBlocks;
}

bool MenuComplete(const PtySession& s) {
  return s.Row(1).find("K E Y L E X I C O N S") != std::string::npos &&
         s.Row(6).find("KEYLEXICONS") != std::string::npos &&
         s.Row(10).find("1 - Manipulate a telephone number") != std::string::npos &&
         s.Row(19).find("(I'm done now!)") != std::string::npos;
}

// The cursor is checked as well as the text, because the prompt can be visible before the cursor
// has reached the input position.
bool NumberPromptShown(const PtySession& s) {
  return s.Row(6).find("would like to convert to a KEYLEXICON:") != std::string::npos &&
         s.cursor_row() == 6 && s.cursor_column() == 44;
}

bool WordPromptShown(const PtySession& s) {
  return s.Row(6).find("telephone number (max. 10 characters):") != std::string::npos &&
         s.cursor_row() == 6 && s.cursor_column() == 45;
}

bool FormedWordIs(const PtySession& s, std::string_view word) {
  const int length = static_cast<int>(word.size());
  // The word's column moves with its length: 7 characters start at column 47, and 10 at column 59.
  return s.TextUtf8(6, 4 * length + 19, length) == word;
}

bool SelectionComplete(const PtySession& s, std::string_view word) {
  return FormedWordIs(s, word) && s.Row(16).find("MODIFY -->") != std::string::npos &&
         s.Row(23).find("Press ENTER or ESC when finished.") != std::string::npos &&
         s.Cell(24, 58).ch == U'\u2518';
}

bool BareComplete(const PtySession& s) {
  // The baseline draws from the top down, so starting at the last row rejects an unfinished screen
  // after few cells.
  for (int r = kBareRows; r >= 1; --r) {
    for (int c = 1; c <= kBareColumns; ++c) {
      if (s.Cell(r, c).ch != BareCell(r, c)) return false;
    }
  }
  return true;
}

// Every character of `digits` must be '0' to '9' and there may be at most 12 of them, because both
// values are used as indexes without a check.
std::string FormedWord(std::string_view digits, const std::array<int, 12>& slots) {
  std::string word;
  for (std::size_t p = 0; p < digits.size(); ++p) {
    word += KeypadTable[static_cast<std::size_t>(digits[p] - '0')]
                       [static_cast<std::size_t>(slots[p])];
  }
  return word;
}

std::pair<int, int> Advance(int row, int column, int offset) {
  // Works on a 0-based cell index: from (1, 80) with offset 1 the index is 80, which gives (2, 1).
  const int index = (row - 1) * 80 + (column - 1) + offset;
  return {index / 80 + 1, index % 80 + 1};
}

}  // namespace keylex::bench
