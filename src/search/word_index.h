// A dictionary index for many numbers: every word of the loaded lists, found by
// the digits it dials through a hash table of digit strings, and by the digits
// it begins with through the words sorted by their digits. The index is either
// built from the lists or opened on the bytes of an index file that a built
// one wrote (WriteFile), looked up in place; every read of an opened one is
// checked, so that no bytes can make it read out of bounds.
#ifndef KEYLEX_SEARCH_WORD_INDEX_H_
#define KEYLEX_SEARCH_WORD_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "search/keypad.h"
#include "search/offensive_words.h"
#include "search/spellings.h"

namespace keylex {

// An index file that is not what it must be: another format or key, cut
// short, or bytes that differ from those written (found by a block's
// checksum, or by a value that points outside its array).
class DamagedIndex : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class WordIndex {
 public:
  // Words shorter than `shortest` letters are left out, and so are the
  // entries KeepsWord() refuses.
  WordIndex(Keypad keypad, std::size_t shortest);
  WordIndex(WordIndex&&) = default;
  WordIndex& operator=(WordIndex&&) = default;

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
  // (see kLongestOverrun), save those ShortOverlongMayFollow() finds no
  // spelling could use, each (start, word) once; with kLeftOut, none that
  // IsOffensiveWord() finds. With `phrases` given, *phrases tells whether
  // one of them begins an offensive phrase (BeginsOffensivePhrase()). Views
  // into the index (or the file it was opened on). Only after Build() or
  // Open(). Throws DamagedIndex when an opened file proves damaged; a built
  // index never does.
  std::vector<WordMatch> Matches(std::string_view digits,
                                 Offensive offensive = Offensive::kIncluded,
                                 bool* phrases = nullptr) const;
  // The same matches, in `matches` in place of what it held: for a caller
  // that looks up many numbers, whose vector keeps its room from one to the
  // next.
  void Matches(std::string_view digits, Offensive offensive, bool* phrases,
               std::vector<WordMatch>& matches) const;

  // The words added so far, duplicates included.
  std::size_t added() const { return added_starts_.size() - 1; }

  // The distinct words kept.
  std::size_t size() const { return costs_.size; }

  // The index file of a built index: a header holding `key` (what the index
  // was made from, compared by Open()), the checksums of the file's blocks
  // and where each array is, then the arrays. Handed to `write` whole, in
  // one call, as its pieces in order (views that last only for the call), so
  // that it can be written by one system call; what `write` returns.
  using FilePieces = std::span<const std::span<const std::byte>>;
  bool WriteFile(std::string_view key, const std::function<bool(FilePieces)>& write) const;

  // The arrays an index file holds.
  static constexpr std::size_t kFileArrays = 10;

  // An index file's header, read and checked against the file's size and
  // its own checksum: its key, and where its arrays and block checksums are
  // (views into the file).
  struct FileHeader {
    std::size_t size = 0, blocks = 0, longest = 0;
    std::string_view key;
    std::size_t offset[kFileArrays] = {}, bytes[kFileArrays] = {};
    const std::byte* sums = nullptr;
  };

  // The header of `file`. Throws DamagedIndex when it is damaged or of
  // another format.
  static FileHeader ReadHeader(std::span<const std::byte> file);

  // The key an index file was written with, after the checks of its header
  // (ReadHeader()).
  static std::string_view KeyOf(std::span<const std::byte> file);

  // How much of an opened file is checked against its checksums before use.
  enum class Check {
    kAsRead,  // each block when a lookup first reads it: cheap for a few numbers
    kAtOnce,  // every block now: lookups then check nothing more than bounds
  };

  // The index in an index file written for `key` with the same keypad and
  // `shortest` (which the key must name). The bytes are read in place and
  // must stay while the index does; `keep` is held by it for that. Throws
  // DamagedIndex when the file is damaged, of another format or of another
  // key.
  static WordIndex Open(std::span<const std::byte> file, std::string_view key, Keypad keypad,
                        std::size_t shortest, Check check, std::shared_ptr<const void> keep);
  // The same, with `header` read from `file` by ReadHeader() and its key
  // already found to be the one asked for: the header is not read again.
  static WordIndex Open(std::span<const std::byte> file, const FileHeader& header, Keypad keypad,
                        std::size_t shortest, Check check, std::shared_ptr<const void> keep);

 private:
  // An array of the index: its own (built) or in the file, and where its
  // first checksum block is.
  template <typename T>
  struct Array {
    const T* data = nullptr;
    std::size_t size = 0;
    std::size_t first_block = 0;
  };

  static constexpr std::uint32_t kNone = 0xffffffffu;
  // The marks in costs_: on the last word of a group, on an offensive word
  // (IsOffensiveWord()) and on the first word of an offensive phrase
  // (BeginsOffensivePhrase()); costs are far below them. The word's number in
  // the language model (ModelledWord()) stands in the top half.
  static constexpr std::uint32_t kLastOfGroup = 0x8000u;
  static constexpr std::uint32_t kOffensive = 0x4000u;
  static constexpr std::uint32_t kPhraseStart = 0x2000u;
  static constexpr std::uint32_t kCostBits = kPhraseStart - 1;

  // Runs of up to kShortDigits digits are looked up directly, and runs of
  // kShortDigits + 1 to kPrefixTableDigits digits are checked against one
  // table of bits each.
  static constexpr std::size_t kShortDigits = 3;
  static constexpr std::size_t kPrefixTableDigits = 6;
  static constexpr std::size_t kPrefixTables = kPrefixTableDigits - kShortDigits;

  template <bool kLazy>
  class Reader;
  template <bool kLazy>
  void MatchesOf(std::string_view digits, Offensive offensive, bool* phrases,
                 std::vector<WordMatch>& matches) const;

  std::string_view AddedWord(std::uint32_t w) const {
    return std::string_view(added_letters_)
        .substr(added_starts_[w], added_starts_[w + 1] - added_starts_[w]);
  }
  // Word w of the built arrays, unchecked: only while building.
  std::string_view BuiltWord(std::size_t w) const {
    return std::string_view(letters_.data + starts_.data[w], starts_.data[w + 1] - starts_.data[w]);
  }
  int CompareBuiltDigits(std::size_t w, std::string_view digits) const;
  // The arrays in the order of the file, as bytes, each with its element size.
  using ArrayBytes = std::vector<std::pair<std::span<const std::byte>, std::size_t>>;
  ArrayBytes Arrays() const;
  // Checks block b of the file, which is block b - first_block of the array
  // of `bytes`, against its checksum and marks it checked; throws
  // DamagedIndex.
  void CheckBlock(std::size_t b, std::span<const std::byte> bytes, std::size_t first_block) const;

  const WordByteTable* bytes_;
  std::size_t shortest_;
  std::size_t longest_ = 0;

  // The lists as added, until Build().
  std::string added_letters_;                // every word's letters, one after another
  std::vector<std::uint32_t> added_starts_;  // word w is [added_starts_[w], added_starts_[w + 1])
  std::vector<std::uint8_t> levels_;
  std::string folded_;  // the entry being added

  // The index. Words are numbered in the order of their digit strings (then
  // their letters): the words of one digit string, a group, stand together,
  // the last one marked kLastOfGroup in its cost, and so do those that begin
  // with the same digits. Word w is letters_[starts_[w], starts_[w + 1]).
  Array<char> letters_;
  Array<std::uint32_t> starts_;
  Array<std::uint32_t> costs_;  // WordCost() of each word, the marks, its model number
  // The hash table of the groups: a group's first word, and the top byte of
  // its hash (never 0; 0 marks an empty slot), which spares most probes a
  // look at the word and an unsuccessful probe any look past the tags.
  Array<std::uint32_t> slots_;
  Array<std::uint8_t> tags_;
  // short_groups_[ShortKey(run)]: the group of a run of 1 to kShortDigits
  // digits, kNone when no word dials it.
  Array<std::uint32_t> short_groups_;
  // prefixes_[n - kShortDigits - 1]: bit d is set when some word of n letters
  // or more begins with the n digits of the number d.
  Array<std::uint64_t> prefixes_[kPrefixTables];
  // Words [b[n], b[n + 1]) are those whose digits begin with the four digits
  // of n: where words that may run past a number's end are looked for.
  Array<std::uint32_t> buckets_;

  // The arrays of a built index (an opened one's are in its file).
  struct Built {
    std::string letters;
    std::vector<std::uint32_t> starts, slots, short_groups, buckets;
    std::vector<std::uint32_t> costs;
    std::vector<std::uint8_t> tags;
    std::vector<std::uint64_t> prefixes[kPrefixTables];
  };
  std::unique_ptr<Built> built_;

  // Of an opened file: what keeps its bytes, the checksum of each block, and
  // which blocks have been checked (Check::kAsRead).
  std::shared_ptr<const void> keep_;
  const std::byte* sums_ = nullptr;
  mutable std::vector<std::uint8_t> checked_;  // 1 for a block found sound
  bool lazy_ = false;
};

// The hash of a digit string, continued by one digit value 0-9. Words and runs
// of a number are hashed alike.
inline std::uint32_t ContinueDigitHash(std::uint32_t hash, unsigned digit) {
  return (hash ^ (digit + 1)) * 16777619u;
}
inline constexpr std::uint32_t kDigitHashStart = 2166136261u;

// A 64-bit checksum of `bytes`: eight lanes of sums of products, 64 bytes a
// step, the same number on every build. Not a cryptographic hash: it finds
// damage, not forgery.
std::uint64_t BlockChecksum(std::span<const std::byte> bytes);

}  // namespace keylex

#endif  // KEYLEX_SEARCH_WORD_INDEX_H_
