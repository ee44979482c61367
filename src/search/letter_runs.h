// Initialisms no word list holds (CALL-ATT, SEND-FTD, STM-INFO): a run of
// spelled digits read letter by letter, priced by how often its letters stand
// in the initialisms the lists do hold.
#ifndef KEYLEX_SEARCH_LETTER_RUNS_H_
#define KEYLEX_SEARCH_LETTER_RUNS_H_

#include <cstddef>
#include <string_view>
#include <vector>

#include "search/keypad.h"
#include "search/offensive_words.h"
#include "search/spellings.h"

namespace keylex {

// A letter run is kLetterRunSize letters of a subscriber's number of
// kLetterRunSpelled spelled digits, standing where its exchange or its last
// three digits do and next to a word of the lists: at the start where a word
// begins after it (STM-INFO, 1-800-HHS-TIPS) or at the end where a word ends
// before it (1-800-CALL-ATT). So a number that no list spells gets no
// spelling from runs, and numbers of other lengths get none. Each place offers the kLetterRunReadings cheapest runs its
// digits dial; where a list's word there has the same letters, that word
// takes the run's cost when it is the lower (a rare abbreviation read as an
// initialism), so that the letters stand once. A run costs kLetterRunCost
// and kLetterRunWeight percent of its letters' InitialismLetterCost(), so
// that an initialism comes after the words of the lists but before their
// rarest noise; the constants are fitted on half of the vanity numbers of
// the tests.
inline constexpr std::size_t kLetterRunSize = 3;
inline constexpr std::size_t kLetterRunSpelled = 7;
inline constexpr std::size_t kLetterRunReadings = 3;
inline constexpr int kLetterRunCost = 700;
inline constexpr int kLetterRunWeight = 100;

// Adds to `matches` (those of the spelled `digits`, starts counted from their
// first) the letter runs of `digits` on `keypad`, each marked `letters` and
// not modelled. A run that is an offensive word (IsOffensiveWord()) is left
// out unless `offensive` includes them; one that begins an offensive phrase
// sets *phrases. The runs' letters are views of tables of the calling
// thread's, which live as long as it does.
void AddLetterRuns(std::string_view digits, Keypad keypad, Offensive offensive, bool* phrases,
                   std::vector<WordMatch>& matches);

}  // namespace keylex

#endif  // KEYLEX_SEARCH_LETTER_RUNS_H_
