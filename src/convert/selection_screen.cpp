// The key selection screen.
#include "convert/selection_screen.h"

namespace keylex {

SelectionScreen::SelectionScreen(Console& console, const std::string& entered_text)
    : console_(console), entered_text_(entered_text) {}

void SelectionScreen::ResetSelectionState() { SelectionState.fill(1); }

void SelectionScreen::RunSelectionScreen() {}

void SelectionScreen::DrawSelectionScreen() {}
void SelectionScreen::DrawKeyColumns() {}
void SelectionScreen::ShowFormedWord() {}
void SelectionScreen::HandleSelectionKey() {}

}  // namespace keylex
