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
  static constexpr int kSlots = 12;

  // `console` and `entered_text` must outlive the screen; the text is read as
  // the cleaned number (0 to 10 digits) each time the screen runs.
  SelectionScreen(Console& console, const std::string& entered_text);

  // Every slot to 1, the first letter. Called once, at start-up.
  void ResetSelectionState();
  // Runs the screen until Enter or Esc; returns with the screen cleared.
  void RunSelectionScreen();

  // Slot p (1 to 12): the entry, 0 to 3, selected for position p.
  int slot(int position) const { return SelectionState[position - 1]; }

 private:
  void DrawSelectionScreen();
  void DrawKeyColumns();
  void ShowFormedWord();
  void HandleSelectionKey();

  Console& console_;
  const std::string& entered_text_;
  std::array<int, kSlots> SelectionState{};
  bool SelectionDone = false;
};

}  // namespace keylex

#endif  // KEYLEX_CONVERT_SELECTION_SCREEN_H_
