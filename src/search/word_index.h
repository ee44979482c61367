// A dictionary index for many numbers: every word of the loaded lists, found by
// the digits it dials through a hash table of digit strings, and by the digits
// it begins with through the words sorted by their digits.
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
  // Words shorter than `shortest` letters are left out, and so are the
  // entries KeepsWord() refuses.
  WordIndex(Keypad keypad, std::size_t shortest);

  // Makes room for lists of `list_bytes` bytes in all, so that Add() moves no
  // block; room that stays unused costs address space, not memory.
  void ReserveFor(std::size_t list_bytes);

  // Adds one word list: one word a line, as FoldEntry() reads it. `level` is
  // the size level of its words. Must not be called after Build().
  void Add(std::string_view list, int level);

  // Makes the table; a word added more than once is kept once, at its lowest
  // level. Call once, after the last Add().
  void Build();

  // Every word that dials a run of `digits` ('0' to '9'), and every word that
  // begins with the digits from some start to the end and runs on past them
  // (see kLongestOverrun), each (start, word) once. Views into the index. Only
  // after Build().
  std::vector<WordMatch> Matches(std::string_view digits) const;

  // The words added so far, duplicates included.
  std::size_t added() const { return starts_.size() - 1; }

  // The distinct words kept.
  std::size_t size() const { return kept_; }

 private:
  static constexpr std::uint32_t kNone = 0xffffffffu;
  // The mark on the last word of a group in order_.
  static constexpr std::uint32_t kLastOfGroup = 0x80000000u;

  std::string_view Word(std::uint32_t w) const {
    w &= ~kLastOfGroup;
    return std::string_view(letters_).substr(starts_[w], starts_[w + 1] - starts_[w]);
  }
  std::uint32_t HashOf(std::uint32_t w) const;
  bool Dials(std::uint32_t w, std::string_view digits) const;
  // Negative, 0 or positive as the digits of word w's first digits.size()
  // letters (all of them when it is shorter) sort before, equal or after
  // `digits`; a shorter word that agrees sorts before.
  int CompareDigits(std::uint32_t w, std::string_view digits) const;
  bool SameDigits(std::uint32_t v, std::uint32_t w) const;
  // Adds the words of the group at order_[first], all starting at `start`.
  void AddGroup(std::size_t first, int start, std::vector<WordMatch>& matches) const;
  void AddOverlong(std::string_view digits, std::vector<WordMatch>& matches) const;
  std::size_t SlotOf(std::uint32_t hash) const;
  // False when no word of run.size() letters or more begins with the digits
  // of `run` (its first kPrefixTableDigits when it is longer): no run that
  // starts the same can be dialled by a word. A run of fewer than
  // kShortDigits + 1 digits always may.
  bool MayBegin(std::string_view run) const;

  // Runs of up to kShortDigits digits are looked up directly, and runs of
  // kShortDigits + 1 to kPrefixTableDigits digits are checked against one
  // table of bits each.
  static constexpr std::size_t kShortDigits = 3;
  static constexpr std::size_t kPrefixTableDigits = 6;

  const WordByteTable& bytes_;
  std::size_t shortest_;
  std::string letters_;                // every word's letters, one after another
  std::vector<std::uint32_t> starts_;  // word w is letters_[starts_[w], starts_[w + 1])
  std::vector<std::uint8_t> levels_;   // until Build()
  std::vector<std::uint16_t> costs_;   // WordCost() of each word kept, after Build()
  // The words kept, in the order of their digit strings (then their letters):
  // the words of one digit string, a group, stand together, the last one
  // marked kLastOfGroup.
  std::vector<std::uint32_t> order_;
  // The hash table of the groups: the index into order_ of a group's first
  // word, and the top byte of its hash (never 0; 0 marks an empty slot), which
  // spares most probes a look at the word and an unsuccessful probe any look
  // past the tags.
  std::vector<std::uint32_t> slots_;
  std::vector<std::uint8_t> tags_;
  // short_groups_[ShortKey(run)]: the group of a run of 1 to kShortDigits
  // digits, kNone when no word dials it.
  std::vector<std::uint32_t> short_groups_;
  // prefixes_[n - kShortDigits - 1]: bit d is set when some word of n letters
  // or more begins with the n digits of the number d.
  std::vector<std::uint64_t> prefixes_[kPrefixTableDigits - kShortDigits];
  // order_[b[n], b[n + 1]) are the words whose digits begin with the four
  // digits of n: where words that may run past a number's end are looked for.
  std::vector<std::uint32_t> buckets_;
  std::string folded_;  // the entry being added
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
