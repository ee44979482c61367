// What the benchmarks look for on the program's screens, as the terminal
// shows them: when a screen is complete, and the word the key selection
// screen should show for a given selection.
#ifndef KEYLEX_BENCH_PROGRAM_SCREENS_H_
#define KEYLEX_BENCH_PROGRAM_SCREENS_H_

#include <array>
#include <string>
#include <string_view>

#include "pty_session.h"

namespace keylex::bench {

// The title screen with its whole logo and all three lines of text.
bool TitleComplete(const PtySession& s);
// The cells of the title logo's blocks, in reading order (row-major).
std::vector<std::pair<int, int>> LogoBlocks(const PtySession& s);
// The main menu down to its last line.
bool MenuComplete(const PtySession& s);
// Option 1's prompt for the number, with the cursor after it.
bool NumberPromptShown(const PtySession& s);
// Option 2's prompt for the word.
bool WordPromptShown(const PtySession& s);
// The key selection screen with every fixed part and `word` in its box.
bool SelectionComplete(const PtySession& s, std::string_view word);
// The formed word of the key selection screen (row 6 inside the box) is `word`.
bool FormedWordIs(const PtySession& s, std::string_view word);
// The bare curses baseline's screen, complete.
bool BareComplete(const PtySession& s);

// The word formed from `digits` with the entry `slots[p]` at position p.
std::string FormedWord(std::string_view digits, const std::array<int, 12>& slots);

// (row, column) of the cell `offset` cells after (row, column) in reading
// order on an 80-column screen.
std::pair<int, int> Advance(int row, int column, int offset);

}  // namespace keylex::bench

#endif  // KEYLEX_BENCH_PROGRAM_SCREENS_H_
