// The key selection screen: the digits of a telephone number, a key column under
// each, and the word formed from the entry selected in every position, moved by
// F1-F10 (next entry) and Shift+F1-F10 (previous entry).
#ifndef KEYLEX_CONVERT_SELECTION_SCREEN_H_
#define KEYLEX_CONVERT_SELECTION_SCREEN_H_

#include <array>
#include <string>

#include "console/console.h"

namespace keylex {

class SelectionScreen {
 public:
  // Slots for positions 1 to 12; F11, F12 and their Shift forms move slots 11
  // and 12, which no number (at most 10 digits) shows.
  static constexpr int kSlots = 12;

  // `console` and `entered_text` must outlive the screen; the text is read as
  // the cleaned number (0 to 10 digits "0"-"9") each time the screen runs.
  SelectionScreen(Console& console, const std::string& entered_text);

  // Every slot to 1, the first letter. Called once, at start-up; nothing else
  // sets the slots back, so each run starts from the selections the last left.
  void ResetSelectionState();
  // Runs the screen on the current number until Enter or Esc; returns with the
  // screen cleared in light grey on black. Expects the banner already drawn.
  void RunSelectionScreen();

  // Slot p (1 to 12): the entry, 0 to 3, selected for position p.
  int slot(int position) const { return SelectionState[position - 1]; }

 private:
  // The parts that do not change: digits, key labels, instructions, the box.
  void DrawSelectionScreen();
  // Blanks rows 8-14 of the column area, then draws every position's column
  // with its selected entry on row 11.
  void DrawKeyColumns();
  // The arrow and the word made of every position's selected entry.
  void ShowFormedWord();
  // Polls until a key comes and applies it: Enter or Esc ends the screen, a
  // selection key moves its slot, every other key is ignored.
  void HandleSelectionKey();

  int length() const { return static_cast<int>(EnteredText.size()); }

  // The run-wide state the screen works on keeps the program's own names.
  Console& console_;
  const std::string& EnteredText;
  std::array<int, kSlots> SelectionState{};
  bool SelectionDone = false;
};

}  // namespace keylex

#endif  // KEYLEX_CONVERT_SELECTION_SCREEN_H_
