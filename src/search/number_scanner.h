// Finds the dictionary words inside a few numbers known in advance, in one pass
// over each word list and without building an index of the list: the way to
// answer the numbers of one command line.
#ifndef KEYLEX_SEARCH_NUMBER_SCANNER_H_
#define KEYLEX_SEARCH_NUMBER_SCANNER_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "search/keypad.h"
#include "search/offensive_words.h"
#include "search/spellings.h"

namespace keylex {

class NumberScanner {
 public:
  // `numbers`: digit strings ('0' to '9'). Words shorter than `shortest` letters
  // are left out, and so are the entries KeepsWord() refuses.
  NumberScanner(Keypad keypad, std::span<const std::string> numbers, std::size_t shortest);

  // Reads one word list: one word a line, as FoldEntry() reads it. `level` is
  // the size level of its words. The text need not outlive the call.
  void Scan(std::string_view list, int level);

  // The words found in number `index` (as given to the constructor), each
  // (start, word) once at its lowest cost; a word that runs past the number's
  // end (see kLongestOverrun) is among them, as WordIndex::Matches() has them;
  // with kLeftOut, none that
  // IsOffensiveWord() finds; `phrases` as for WordIndex::Matches(). The views
  // stay valid while the scanner lives and Scan is not called again.
  std::vector<WordMatch> Matches(std::size_t index, Offensive offensive = Offensive::kIncluded,
                                 bool* phrases = nullptr) const;

 private:
  // A node of the trie of every substring of every number.
  struct Node {
    std::int32_t child[10];
    // The occurrences of this node's digits: [first, first + count) of occurrences_.
    std::uint32_t first = 0, count = 0;
    std::uint32_t depth = 0;
    // Some occurrence ends at the end of its number: a longer word may run on.
    bool ends_number = false;
  };
  struct Occurrence {
    std::uint32_t number;
    std::uint32_t start;
  };
  struct Found {
    std::uint32_t number, start, offset, length;
    int level;
  };

  // The index into pairs_ of a line that begins with these two bytes, and into
  // heads_ of one that begins with these three, from their meanings in bytes_
  // (each below 16).
  std::size_t PairOf(char first, char second) const {
    return static_cast<std::size_t>(bytes_[static_cast<unsigned char>(first)]) << 4 |
           bytes_[static_cast<unsigned char>(second)];
  }
  std::size_t HeadOf(char first, char second, char third) const {
    return static_cast<std::size_t>(bytes_[static_cast<unsigned char>(first)]) << 8 |
           static_cast<std::size_t>(bytes_[static_cast<unsigned char>(second)]) << 4 |
           bytes_[static_cast<unsigned char>(third)];
  }
  // Follows the line at `start` of `list` down the trie and records it where it
  // is a word of a number.
  void FollowLine(std::string_view list, std::size_t start, int level);
  void Record(const Node& node, bool whole_numbers_only, int level);

  const WordByteTable& bytes_;
  std::size_t shortest_;
  std::size_t longest_ = 0;  // the longest number
  std::vector<Node> nodes_;
  // For each PairOf(): whether a line beginning so can lead to a word.
  std::vector<bool> pairs_;
  // For each HeadOf(): whether a line beginning with these three bytes can lead
  // to a word. Most lines are given up after this one look, without finding
  // where they end.
  std::vector<std::uint8_t> heads_;
  std::vector<std::uint32_t> lengths_;  // of each number
  std::string folded_;                  // the line being recorded, folded
  // The nodes that end a number passed by the line being followed.
  std::vector<std::pair<std::int32_t, std::size_t>> endings_;
  std::vector<Occurrence> occurrences_;
  std::vector<Found> found_;
  std::string letters_;  // the letters of every word found, one after another
};

}  // namespace keylex

#endif  // KEYLEX_SEARCH_NUMBER_SCANNER_H_
