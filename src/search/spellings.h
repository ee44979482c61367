// The spellings of a telephone number, best first: runs of its digits replaced
// by dictionary words, the digits no word covers kept with their separators.
#ifndef KEYLEX_SEARCH_SPELLINGS_H_
#define KEYLEX_SEARCH_SPELLINGS_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "search/phone_number.h"

namespace keylex {

// A dictionary word that dials digits [start, start + word.size()) of a number.
// `word` is in small letters; `level` is its commonness (smaller is more common;
// every word of a list without commonness has the same level).
struct WordMatch {
  int start = 0;
  int level = 0;
  std::string_view word;
};

// The best `max` spellings of `number` (0: all of them) made from `matches`, each
// once, in this order: most digits covered by words; then fewest words; then the
// smaller sum of the words' levels (the more common words); then the spelling's
// letters and digits in byte order, position by position, a longer word before
// a shorter one where they agree. A spelling holds at least one word.
//
// In the text, words are in capitals and joined to each other and to digits by
// "-"; between two uncovered digits, and before the first or after the last
// digit when it is uncovered, stand the separators typed there. A parenthesis
// typed between a digit and a word stays with the digit: (800)-FLOWERS.
//
// `matches` must be distinct (start, word) pairs that really dial those digits.
// The work is bounded by the number's length, the matches and `max`: at each
// position only the best max + 1 endings are kept.
std::vector<std::string> BestSpellings(const PhoneNumber& number,
                                       std::span<const WordMatch> matches, std::size_t max);

// Sorts `matches` and leaves each (start, word) pair once, at its lowest level.
void KeepDistinctMatches(std::vector<WordMatch>& matches);

}  // namespace keylex

#endif  // KEYLEX_SEARCH_SPELLINGS_H_
