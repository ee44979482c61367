// The offensive-word table: three sorted arrays generated at build time
// (cmake/offensive_table.cmake) — the words, the phrases (their words joined
// by one space) and the innocent words — searched by binary search behind a
// table of bits, so that most words are given up after one look: the index
// asks it of every word it is built from.
#include "search/offensive_words.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "search/keypad.h"

namespace keylex {
namespace {

// A sorted table of N words (or phrases): their letters as one block of
// `Bytes` (its last a NUL) and each one's place in it. It holds no pointer,
// so the loader relocates none of it at start and its pages stay those of
// the program's file. Read as a range of string_views.
struct Place {
  std::uint16_t at, size;
};
template <std::size_t N, std::size_t Bytes>
struct WordTable {
  char letters[Bytes];
  Place places[N];

  constexpr std::string_view operator[](std::size_t i) const {
    return {letters + places[i].at, places[i].size};
  }

  class Iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;

    constexpr Iterator(const WordTable* table, std::size_t i) : table_(table), i_(i) {}
    constexpr std::string_view operator*() const { return (*table_)[i_]; }
    constexpr Iterator& operator++() { return ++i_, *this; }
    constexpr Iterator& operator--() { return --i_, *this; }
    constexpr Iterator& operator+=(difference_type n) {
      i_ = static_cast<std::size_t>(static_cast<difference_type>(i_) + n);
      return *this;
    }
    constexpr difference_type operator-(const Iterator& other) const {
      return static_cast<difference_type>(i_) - static_cast<difference_type>(other.i_);
    }
    constexpr bool operator==(const Iterator& other) const { return i_ == other.i_; }

   private:
    const WordTable* table_;
    std::size_t i_;
  };
  constexpr Iterator begin() const { return {this, 0}; }
  constexpr Iterator end() const { return {this, N}; }
};

#include "search/offensive_table.inc"

// A form's stem: the first letters of a word and, in place of the rest, an
// optional letter (the e dropped before -ing, the y of -ies).
struct Stem {
  std::string_view head;
  char tail = 0;
};

// The bit of a word of `size` letters with these first, second and last
// letters in a table of kFilterBits bits: words with no bit set are not in
// the table.
constexpr std::size_t kFilterBits = 4096;  // 2 to the 12th
constexpr std::size_t FilterBit(std::size_t size, char first, char second, char last) {
  const std::uint32_t key = static_cast<std::uint32_t>(size) << 24 |
                            static_cast<std::uint32_t>(static_cast<unsigned char>(first)) << 16 |
                            static_cast<std::uint32_t>(static_cast<unsigned char>(second)) << 8 |
                            static_cast<unsigned char>(last);
  return (key * 2654435761u) >> 20;  // the top 12 bits: kFilterBits
}
using Filter = std::array<std::uint64_t, kFilterBits / 64>;

template <typename Table>
constexpr Filter FilterOf(const Table& table, bool first_words) {
  Filter filter{};
  for (std::string_view entry : table) {
    if (first_words) entry = entry.substr(0, entry.find(' '));
    const std::size_t bit =
        FilterBit(entry.size(), entry[0], entry.size() > 1 ? entry[1] : 0, entry.back());
    filter[bit / 64] |= std::uint64_t{1} << (bit % 64);
  }
  return filter;
}

constexpr Filter kWordFilter = FilterOf(kOffensiveWords, false);
constexpr Filter kPhraseFilter = FilterOf(kOffensivePhrases, true);

bool MayHold(const Filter& filter, const Stem& stem) {
  const std::size_t size = stem.head.size() + (stem.tail != 0);
  if (stem.head.empty()) return false;
  const char last = stem.tail != 0 ? stem.tail : stem.head.back();
  const char second = stem.head.size() > 1 ? stem.head[1] : stem.tail;
  const std::size_t bit = FilterBit(size, stem.head[0], second, last);
  return (filter[bit / 64] >> (bit % 64)) & 1u;
}

// Whether `stem` is a word of `table`.
template <typename Table>
bool InTable(const Table& table, const Stem& stem) {
  char text[kLongestWord + 1];
  std::string_view word = stem.head;
  if (stem.tail != 0) {
    if (stem.head.size() >= kLongestWord) return false;
    std::memcpy(text, stem.head.data(), stem.head.size());
    text[stem.head.size()] = stem.tail;
    word = std::string_view(text, stem.head.size() + 1);
  }
  return std::binary_search(table.begin(), table.end(), word);
}

// Whether `word` ends in `suffix` (a literal), compared in place.
template <std::size_t N>
bool EndsIn(std::string_view word, const char (&suffix)[N]) {
  if (word.size() < N - 1) return false;
  const char* end = word.data() + word.size() - (N - 1);
  for (std::size_t i = 0; i + 1 < N; ++i) {
    if (end[i] != suffix[i]) return false;
  }
  return true;
}

// Calls `f` with each stem `word` may be a form of (the word itself first);
// stops when `f` returns true, and returns whether it did. Every ending
// looked for is -s, -d, -r, -g or -t, which most words are given up at.
template <typename F>
bool AnyStem(std::string_view word, F f) {
  if (f(Stem{word})) return true;
  if (word.size() < 3) return false;
  const char final = word.back();
  if (final != 's' && final != 'd' && final != 'r' && final != 'g' && final != 't') return false;
  // An ending with at least two letters before it.
  const auto ends = [&](const auto& suffix) {
    return word.size() > sizeof suffix && EndsIn(word, suffix);
  };
  const auto cut = [&](std::size_t n) { return word.substr(0, word.size() - n); };
  if (ends("s") && !ends("ss") && f(Stem{cut(1)})) return true;
  if (ends("es")) {
    const std::string_view head = cut(2);
    if ((EndsIn(head, "s") || EndsIn(head, "x") || EndsIn(head, "z") || EndsIn(head, "ch") ||
         EndsIn(head, "sh") || EndsIn(head, "o")) &&
        f(Stem{head})) {
      return true;
    }
  }
  if ((ends("ies") || ends("ied") || ends("ier")) && f(Stem{cut(3), 'y'})) return true;
  if ((ends("iers") || ends("iest")) && f(Stem{cut(4), 'y'})) return true;
  std::size_t suffix = 0;
  if (ends("ed") || ends("er")) suffix = 2;
  if (ends("ers") || ends("ing")) suffix = 3;
  if (suffix == 0) return false;
  const std::string_view head = cut(suffix);
  const char last = head.back();
  // A final c takes a k before these endings (panicked): spiced is no form
  // of spic.
  if (last != 'c' && f(Stem{head})) return true;
  if (f(Stem{head, 'e'})) return true;
  const bool doubled = head.size() > 2 && head[head.size() - 2] == last &&
                       std::string_view("aeiouys").find(last) == std::string_view::npos;
  if (doubled && f(Stem{head.substr(0, head.size() - 1)})) return true;
  return EndsIn(head, "ck") && head.size() > 2 && f(Stem{head.substr(0, head.size() - 1)});
}

bool IsInnocent(std::string_view word) {
  return AnyStem(word, [](const Stem& stem) { return InTable(kInnocentWords, stem); });
}

// Whether `word` is `base` or one of its forms, and no innocent word.
bool IsFormOf(std::string_view word, std::string_view base) {
  const bool form = AnyStem(word, [base](const Stem& stem) {
    return stem.head.size() + (stem.tail != 0) == base.size() && base.starts_with(stem.head) &&
           (stem.tail == 0 || base.back() == stem.tail);
  });
  return form && !IsInnocent(word);
}

// A word of a spelling's text: its letters [begin, end) and whether a digit
// stands between it and the word before.
struct TextWord {
  std::size_t begin, end;
  bool after_digit;
};

bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

// The next word of `text` from `at` on, or one with begin == text.size().
TextWord NextWord(std::string_view text, std::size_t at) {
  bool digit = false;
  for (; at < text.size() && !IsCapital(text[at]); ++at) {
    digit |= text[at] >= '0' && text[at] <= '9';
  }
  std::size_t end = at;
  while (end < text.size() && IsCapital(text[end])) ++end;
  return TextWord{at, end, digit};
}

// The word's letters folded into `out` (room for kLongestWord): empty when it
// is longer, as no entry is.
std::string_view Folded(std::string_view text, const TextWord& word, char* out) {
  const std::size_t size = word.end - word.begin;
  if (size > kLongestWord) return {};
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>(text[word.begin + i] - 'A' + 'a');
  return std::string_view(out, size);
}

// Whether the words of `text` from `first` on read as `phrase`.
bool ReadsAs(std::string_view text, TextWord word, std::string_view phrase) {
  char folded[kLongestWord];
  for (bool first = true;; first = false) {
    if (word.begin == text.size() || (!first && word.after_digit)) return false;
    const std::size_t space = phrase.find(' ');
    const std::string_view want = phrase.substr(0, space);
    const std::string_view got = Folded(text, word, folded);
    if (space == std::string_view::npos) return IsFormOf(got, want);
    if (got != want) return false;
    phrase.remove_prefix(space + 1);
    word = NextWord(text, word.end);
  }
}

// Whether a phrase begins at `word` of `text`.
bool PhraseAt(std::string_view text, const TextWord& word) {
  // The filter first, on the capitals as they stand (| 0x20 makes them small).
  const std::size_t size = word.end - word.begin;
  const char second = size > 1 ? text[word.begin + 1] | 0x20 : 0;
  const std::size_t bit =
      FilterBit(size, text[word.begin] | 0x20, second, text[word.end - 1] | 0x20);
  if (((kPhraseFilter[bit / 64] >> (bit % 64)) & 1u) == 0) return false;
  char folded[kLongestWord];
  const std::string_view first = Folded(text, word, folded);
  const auto head = [](std::string_view phrase) { return phrase.substr(0, phrase.find(' ')); };
  const auto from = std::lower_bound(
      kOffensivePhrases.begin(), kOffensivePhrases.end(), first,
      [&](std::string_view phrase, std::string_view word) { return head(phrase) < word; });
  for (auto p = from; p != kOffensivePhrases.end() && head(*p) == first; ++p) {
    if (ReadsAs(text, word, *p)) return true;
  }
  return false;
}

constexpr std::uint64_t Stamp() {
  std::uint64_t hash = 14695981039346656037u;
  const auto add = [&hash](const auto& table) {
    for (const std::string_view entry : table) {
      for (const char c : entry) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
      hash = (hash ^ 0xffu) * 1099511628211u;
    }
    hash = (hash ^ 0xfeu) * 1099511628211u;
  };
  add(kOffensiveWords);
  add(kOffensivePhrases);
  add(kInnocentWords);
  return hash;
}

}  // namespace

bool IsOffensiveWord(std::string_view word) {
  const bool listed = AnyStem(word, [](const Stem& stem) {
    return MayHold(kWordFilter, stem) && InTable(kOffensiveWords, stem);
  });
  return listed && !IsInnocent(word);
}

bool HoldsOffensivePhrase(std::string_view spelling) {
  // A phrase begins at a word that another follows with no digit between: in
  // a spelling, its last letter stands before "-" and the next word's first
  // letter. Only the words so followed are looked up.
  for (std::size_t at = 1; at + 1 < spelling.size(); ++at) {
    if (spelling[at] != '-' || !IsCapital(spelling[at - 1]) || !IsCapital(spelling[at + 1])) {
      continue;
    }
    std::size_t begin = at - 1;
    while (begin > 0 && IsCapital(spelling[begin - 1])) --begin;
    if (PhraseAt(spelling, TextWord{begin, at, false})) return true;
  }
  return false;
}

bool HoldsOffensiveWords(std::string_view spelling) {
  char folded[kLongestWord];
  for (TextWord word = NextWord(spelling, 0); word.begin < spelling.size();
       word = NextWord(spelling, word.end)) {
    if (IsOffensiveWord(Folded(spelling, word, folded)) || PhraseAt(spelling, word)) return true;
  }
  return false;
}

bool BeginsOffensivePhrase(std::string_view word) {
  if (word.empty() || !MayHold(kPhraseFilter, Stem{word})) return false;
  const auto head = [](std::string_view phrase) { return phrase.substr(0, phrase.find(' ')); };
  const auto at = std::lower_bound(
      kOffensivePhrases.begin(), kOffensivePhrases.end(), word,
      [&](std::string_view phrase, std::string_view w) { return head(phrase) < w; });
  return at != kOffensivePhrases.end() && head(*at) == word;
}

std::uint64_t OffensiveTableStamp() {
  static constexpr std::uint64_t kStamp = Stamp();
  return kStamp;
}

}  // namespace keylex
