// How common a word is, as the cost the ranking adds up: the surprise of
// meeting the word in running text, in hundredths of a nat (smaller is more
// common).
#ifndef KEYLEX_SEARCH_COMMONNESS_H_
#define KEYLEX_SEARCH_COMMONNESS_H_

#include <cstdint>
#include <string_view>

namespace keylex {

// The cost of `word` (small letters a-z) found in a list of size level
// `level` (scowl's 10 to 95, 0 for a list without levels). A word counted in
// the newspaper corpus built into the program costs ln(total / its count); any
// other word costs more than a word seen there once, the more the rarer its
// level.
std::uint16_t WordCost(std::string_view word, int level);

// The cost of a word the corpus does not hold, at `level`.
std::uint16_t UncountedWordCost(int level);

}  // namespace keylex

#endif  // KEYLEX_SEARCH_COMMONNESS_H_
