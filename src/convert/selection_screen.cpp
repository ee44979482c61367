// The key selection screen: drawing its fixed parts and key columns, forming
// the word, and moving the selections with the function keys.
#include "convert/selection_screen.h"

#include <cstdint>
#include <string>

#include "console/key.h"
#include "tables/keypad_tables.h"

namespace keylex {
namespace {

// Runs an interactive picker that turns a row of digits into a word. The fixed parts are drawn
// once; then each pass redraws the columns, forms the word and waits for one key. The passes are
// joined only by SelectionState: the key handler changes a slot, and the next pass draws from it.
// EnteredText must hold nothing but digits, because each character minus '0' indexes KeypadTable
// unchecked.
constexpr int kDigitRow = 6;
constexpr int kSelectedRow = 11;
// A column of four entries slides past row 11, so it can reach three rows either way: 11 - 3 = 8
// and 11 + 3 = 14.
constexpr int kColumnsTop = 8;
constexpr int kColumnsBottom = 14;
constexpr int kLabelRow = 16;
constexpr int kEntries = 4;

// The screen column of position p (1 to 10): its digit and key column.
constexpr int PositionColumn(int position) { return 4 * position + 10; }

// The extended keys that move a selection: codes first..last move the slots
// from first_position on, one each, by `change`.
struct SelectionKeys {
  std::uint8_t first;
  std::uint8_t last;
  int first_position;
  int change;
};

// Both ends of a range count, and each range must stay within the 12 slots, as the handler indexes
// the array unchecked.
constexpr SelectionKeys kSelectionKeys[] = {
    {keycode::kF1, keycode::kF1 + 9, 1, +1},            // F1-F10
    {keycode::kShiftF1, keycode::kShiftF1 + 9, 1, -1},  // Shift+F1-F10
    {keycode::kF11, keycode::kF12, 11, +1},
    {keycode::kShiftF11, keycode::kShiftF12, 11, -1},
};

constexpr char kEnter = 13;
constexpr char kEsc = 27;

// The single-line frame around the instructions: rows 19 to 24, columns 6 to 58.
constexpr int kFrameTop = 19;
constexpr int kFrameBottom = 24;
constexpr int kFrameLeft = 6;
// Columns 6 to 58 are 53 cells, less the two border characters.
constexpr std::string::size_type kFrameInner = 51;
constexpr char kTopLeft = static_cast<char>(218);
constexpr char kTopRight = static_cast<char>(191);
constexpr char kBottomLeft = static_cast<char>(192);
constexpr char kBottomRight = static_cast<char>(217);
constexpr char kHorizontal = static_cast<char>(196);
constexpr char kVertical = static_cast<char>(179);

std::string FrameRow(char first, char fill, char last) {
  return first + std::string(kFrameInner, fill) + last;
}

}  // namespace

// The slots start at 0 here, not 1, so ResetSelectionState has to run before the first screen.
SelectionScreen::SelectionScreen(Console& console, const std::string& entered_text)
    : console_(console), EnteredText(entered_text) {}

void SelectionScreen::ResetSelectionState() { SelectionState.fill(1); }

void SelectionScreen::RunSelectionScreen() {
  DrawSelectionScreen();
  // Still true from the previous run, which would skip the loop.
  SelectionDone = false;
  while (!SelectionDone) {
    DrawKeyColumns();
    ShowFormedWord();
    HandleSelectionKey();
  }
  console_.ClearScreen();
}

void SelectionScreen::DrawSelectionScreen() {
  const int n = length();
  for (int p = 1; p <= n; ++p) {
    console_.SetColour(9, 0);
    console_.MoveCursor(kDigitRow, PositionColumn(p));
    console_.WriteLine(EnteredText.substr(p - 1, 1));
    // Three cells wide, the F in the position's own column: " F1" .. " F9", "F10".
    console_.SetColour(0, 11);
    console_.MoveCursor(kLabelRow, PositionColumn(p) - 1);
    if (p < 10) console_.WriteText(" ");
    console_.WriteLine("F" + std::to_string(p));
  }
  console_.MoveCursor(kLabelRow, 2);
  console_.SetColour(14, 0);
  console_.WriteLine("MODIFY -->");

  console_.MoveCursor(kFrameTop, kFrameLeft);
  console_.SetColour(9, 0);
  console_.WriteLine(FrameRow(kTopLeft, kHorizontal, kTopRight));
  for (int row = kFrameTop + 1; row < kFrameBottom; ++row) {
    console_.MoveCursor(row, kFrameLeft);
    console_.WriteLine(FrameRow(kVertical, ' ', kVertical));
  }
  // Row 24 without a line end, which would scroll the screen.
  console_.MoveCursor(kFrameBottom, kFrameLeft);
  console_.WriteText(FrameRow(kBottomLeft, kHorizontal, kBottomRight));

  // The heading overwrites part of the top edge, and the text goes inside the frame, so both must
  // follow the frame's blank rows.
  console_.MoveCursor(kFrameTop, 8);
  console_.SetColour(11, 0);
  console_.WriteLine("Instructions");
  console_.MoveCursor(20, 8);
  console_.SetColour(7, 0);
  console_.WriteText("Use function keys F1 through F");
  console_.WriteText(std::to_string(n));
  console_.WriteLine(" to manipulate the");
  console_.MoveCursor(21, 8);
  console_.WriteText("values assigned to each telephone number key to");
  console_.MoveCursor(22, 8);
  console_.WriteLine("form a KEYLEXICON that can represent the number.");
  console_.MoveCursor(23, 8);
  console_.WriteLine("Press ENTER or ESC when finished.");

  console_.SetColour(14, 0);
  // ShowFormedWord writes the word one row below and one column right of this position; change
  // both together. With 7 digits the box is at column 46, the word at 47.
  console_.DrawDoubleBox(5, 4 * n + 18, n);
  console_.SetColour(7, 0);
}

void SelectionScreen::DrawKeyColumns() {
  const int n = length();
  // Reaches from column 10 to the last position's column: 7 digits give 29 blanks, ending at
  // column 38. Without the blanking, a column that moved would leave an old entry behind.
  const std::string blanks(static_cast<std::string::size_type>(4 * n + 1), ' ');
  for (int row = kColumnsTop; row <= kColumnsBottom; ++row) {
    console_.MoveCursor(row, 10);
    console_.WriteLine(blanks);
  }
  for (int p = 1; p <= n; ++p) {
    const auto& entries = KeypadTable[EnteredText[p - 1] - '0'];
    // Puts the selected entry on row 11: selection 2 starts the column at row 9, so entry 2 lands
    // on 11.
    const int top = kSelectedRow - SelectionState[p - 1];
    for (int k = 0; k < kEntries; ++k) {
      console_.MoveCursor(top + k, PositionColumn(p));
      console_.SetColour(top + k == kSelectedRow ? 15 : 8, 0);
      console_.WriteLine(entries[k]);
    }
  }
}

void SelectionScreen::ShowFormedWord() {
  const int n = length();
  std::string word;
  for (int p = 1; p <= n; ++p) {
    word += KeypadTable[EnteredText[p - 1] - '0'][SelectionState[p - 1]];
  }
  console_.MoveCursor(kDigitRow, 4 * n + 12);
  console_.SetColour(8, 0);
  console_.WriteText(" ===>");
  console_.MoveCursor(kDigitRow, 4 * n + 19);
  console_.SetColour(28, 0);
  console_.WriteLine(word);
  console_.SetColour(7, 0);
}

void SelectionScreen::HandleSelectionKey() {
  std::string key;
  while (key.empty()) key = console_.PollKey();

  if (key.size() == 1 && (key[0] == kEnter || key[0] == kEsc)) {
    SelectionDone = true;
    return;
  }
  if (key[0] != '\0') return;  // an ordinary character

  // An extended key arrives as a NUL followed by its code, so the last character tells which key
  // it was.
  const auto code = static_cast<std::uint8_t>(key.back());
  for (const SelectionKeys& keys : kSelectionKeys) {
    if (code < keys.first || code > keys.last) continue;
    // Shift+F3 is first + 2, so position 3 and index 2. A slot beyond the number's length moves
    // too, unseen, and shows when a longer number is entered.
    int& slot = SelectionState[keys.first_position + (code - keys.first) - 1];
    slot += keys.change;
    // Steps are of one, so a single wrap is enough: 0 - 1 becomes 3, and 3 + 1 becomes 0.
    if (slot < 0) slot = kEntries - 1;
    if (slot > kEntries - 1) slot = 0;
    return;
  }
}

}  // namespace keylex
