// A dictionary index for many numbers: every word of the loaded lists, found by
// the digits it dials through a hash table of digit strings.
#ifndef KEYLEX_SEARCH_WORD_INDEX_H_
#define KEYLEX_SEARCH_WORD_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "search/keypad.h"
#include "search/spellings.h"

namespace keylex {

class WordIndex {
 public:
  // Words shorter than `shortest` letters are left out, and so are words
  // longer than kLongestWord.
  WordIndex(Keypad keypad, std::size_t shortest);

  // Makes room for lists of `list_bytes` bytes in all, so that Add() moves no
  // block; room that stays unused costs address space, not memory.
  void ReserveFor(std::size_t list_bytes);

  // Adds one word list: one word a line, only lines of small letters a-z count.
  // `level` is the commonness of its words. Must not be called after Build().
  void Add(std::string_view list, int level);

  // Makes the table; a word added more than once is kept once, at its lowest
  // level. Call once, after the last Add().
  void Build();

  // Every word that dials a run of `digits` ('0' to '9'), each (start, word)
  // once. Views into the index. Only after Build().
  std::vector<WordMatch> Matches(std::string_view digits) const;

  // The words added so far, duplicates included.
  std::size_t added() const { return starts_.size() - 1; }

  // The distinct words kept.
  std::size_t size() const { return kept_; }

 private:
  static constexpr std::uint32_t kNone = 0xffffffffu;
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t first = kNone;  // the first word of the chain of this digit string
  };

  std::string_view Word(std::uint32_t w) const {
    return std::string_view(letters_).substr(starts_[w], starts_[w + 1] - starts_[w]);
  }
  bool Dials(std::uint32_t w, std::string_view digits) const;
  bool SameDigits(std::uint32_t v, std::uint32_t w) const;
  std::size_t SlotOf(std::uint32_t hash) const;

  const WordByteTable& bytes_;
  std::size_t shortest_;
  std::string letters_;                // every word's letters, one after another
  std::vector<std::uint32_t> starts_;  // word w is letters_[starts_[w], starts_[w + 1])
  std::vector<std::uint32_t> hashes_;  // the hash of each word's digit string
  std::vector<std::uint8_t> levels_;
  std::vector<std::uint32_t> next_;  // the next word of the same digit string
  std::vector<Slot> slots_;
  std::size_t kept_ = 0;
  std::size_t longest_ = 0;
};

// The hash of a digit string, continued by one digit value 0-9. Words and runs
// of a number are hashed alike.
inline std::uint32_t ContinueDigitHash(std::uint32_t hash, unsigned digit) {
  return (hash ^ (digit + 1)) * 16777619u;
}
inline constexpr std::uint32_t kDigitHashStart = 2166136261u;

}  // namespace keylex

#endif  // KEYLEX_SEARCH_WORD_INDEX_H_
