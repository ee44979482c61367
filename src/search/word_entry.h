// Which lines of a word list are words, and the form a word is kept in: the
// one rule both ways of searching (the scanner and the index) follow.
#ifndef KEYLEX_SEARCH_WORD_ENTRY_H_
#define KEYLEX_SEARCH_WORD_ENTRY_H_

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
// kShortestOverlongCover digits of it.
inline constexpr std::size_t kLongestOverrun = 3;
inline constexpr std::size_t kShortestOverlongCover = 4;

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

// Whether a folded entry of a list of `level` is used as a word.
inline bool KeepsWord(std::string_view folded, int level) {
  if (folded.size() == 1) return std::string_view("aiou").find(folded[0]) != std::string_view::npos;
  if (folded.size() == 2) return level <= kShortWordLevel;
  return !folded.empty() && folded.size() <= kLongestWord;
}

}  // namespace keylex

#endif  // KEYLEX_SEARCH_WORD_ENTRY_H_
