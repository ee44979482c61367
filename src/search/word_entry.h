// Which lines of a word list are words, and the form a word is kept in: the
// one rule both ways of searching (the scanner and the index) follow.
#ifndef KEYLEX_SEARCH_WORD_ENTRY_H_
#define KEYLEX_SEARCH_WORD_ENTRY_H_

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "search/keypad.h"

namespace keylex {

// Words of one or two letters are mostly letters and abbreviations in the
// lists; the real ones are kept: the one-letter words A, I, O and U, and the
// two-letter entries of the lists up to this level (MY, GO, NO, NY ...).
inline constexpr int kShortWordLevel = 50;

// A word may run past the end of a number by up to this many letters (the
// network ignores the extra digits), when it covers at least
// kShortestOverlongCover digits of it; one that covers fewer, down to
// kShortestOverlongAfterWord, only after another word (RING-RING,
// BLUE-CROSS), which the ranking sees to. No advertised number runs further
// past or, alone, covers fewer.
inline constexpr std::size_t kLongestOverrun = 3;
inline constexpr std::size_t kShortestOverlongCover = 4;
inline constexpr std::size_t kShortestOverlongAfterWord = 3;

// Such a word that covers fewer than kShortestOverlongCover digits is kept
// only when the language model holds it (the pairs it may make are the
// model's) and it runs at most two letters past (BLUE-CROSS runs two).
inline bool KeepsShortOverlong(std::size_t covered, std::size_t letters, bool modelled) {
  return covered >= kShortestOverlongCover || letters <= covered ||
         (modelled && letters - covered <= 2);
}

// Folds a line of a word list into `folded`: letters in small letters,
// apostrophes dropped (Domino's is dominos). False when the line holds any
// other byte or no letter, or more than kLongestWord letters, and for the
// possessive of a word ending in s, in either case (mattress's would be
// mattresss, GAS'S GASS).
inline bool FoldEntry(std::string_view line, const WordByteTable& bytes, std::string& folded) {
  folded.clear();
  if (line.size() >= 3 && line[line.size() - 2] == '\'' &&
      (line[line.size() - 1] == 's' || line[line.size() - 1] == 'S') &&
      (line[line.size() - 3] == 's' || line[line.size() - 3] == 'S')) {
    return false;
  }
  for (const char c : line) {
    const std::uint8_t meaning = bytes[static_cast<unsigned char>(c)];
    if (meaning == kSkipped) continue;
    if (meaning >= kLineEnd) return false;
    folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return !folded.empty() && folded.size() <= kLongestWord;
}

// An entry written in capitals alone, of two to five letters (IBM, CDC,
// USA), is an initialism: read letter by letter, it is priced as one
// (InitialismCost() at its initialism level) whatever the word its letters
// make. Its level is kept as an initialism level, below every scowl level, so
// that an initialism and the same letters as a word are kept once, at the
// initialism's: one a tenth of its list's level (from kInitialismLevel for
// level 10 to kRarestInitialismLevel for 95), so that the initialisms of the
// rarer lists cost more. A list without levels (0) keeps its own.
inline constexpr int kInitialismLevel = 1;
inline constexpr int kRarestInitialismLevel = 9;
inline constexpr bool IsInitialismLevel(int level) {
  return level >= kInitialismLevel && level <= kRarestInitialismLevel;
}
inline int EntryLevel(std::string_view line, int level) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (level == 0 || line.size() < 2 || line.size() > 5) return level;
  for (const char c : line) {
    if (c < 'A' || c > 'Z') return level;
  }
  return std::clamp(level / 10, kInitialismLevel, kRarestInitialismLevel);
}

// Whether a folded entry of a list of `level` is used as a word.
inline bool KeepsWord(std::string_view folded, int level) {
  if (folded.size() == 1) return std::string_view("aiou").find(folded[0]) != std::string_view::npos;
  if (folded.size() == 2) return level <= kShortWordLevel;
  return !folded.empty() && folded.size() <= kLongestWord;
}

}  // namespace keylex

#endif  // KEYLEX_SEARCH_WORD_ENTRY_H_
