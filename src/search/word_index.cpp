// The index keeps the letters of all words in one string and the words in the
// order of their digit strings in one array, so that loading allocates a few
// large blocks, not one per word: the words of one digit string stand
// together, and so do those that begin with the same digits.
#include "search/word_index.h"

#include <algorithm>

#include "search/commonness.h"
#include "search/word_entry.h"
#include "search/word_lines.h"

namespace keylex {
namespace {

// The number a run of digits stands for.
std::size_t DigitValue(std::string_view digits) {
  std::size_t value = 0;
  for (const char d : digits) value = value * 10 + static_cast<std::size_t>(d - '0');
  return value;
}

// Where the runs of each length up to 3 digits start in short_groups_: 1 at
// 0, 2 at 10, 3 at 110.
constexpr std::size_t kShortKeyStart[] = {0, 0, 10, 110, 1110};

std::size_t ShortKey(std::string_view digits) {
  return kShortKeyStart[digits.size()] + DigitValue(digits);
}

bool TestBit(const std::vector<std::uint64_t>& bits, std::size_t at) {
  return (bits[at / 64] >> (at % 64)) & 1u;
}

}  // namespace

WordIndex::WordIndex(Keypad keypad, std::size_t shortest)
    : bytes_(WordBytes(keypad)), shortest_(shortest) {
  starts_.push_back(0);
}

void WordIndex::Add(std::string_view list, int level) {
  ForEachLine(list, [&](std::string_view line) {
    if (!FoldEntry(line, bytes_, folded_)) return;
    if (folded_.size() < shortest_ || !KeepsWord(folded_, level)) return;
    letters_.append(folded_);
    starts_.push_back(static_cast<std::uint32_t>(letters_.size()));
    levels_.push_back(static_cast<std::uint8_t>(level));
    longest_ = std::max(longest_, folded_.size());
  });
}

std::size_t WordIndex::SlotOf(std::uint32_t hash) const {
  // The hash scaled onto the table: no power-of-two size needed.
  return static_cast<std::size_t>((static_cast<std::uint64_t>(hash) * slots_.size()) >> 32);
}

std::uint32_t WordIndex::HashOf(std::uint32_t w) const {
  std::uint32_t hash = kDigitHashStart;
  for (const char c : Word(w))
    hash = ContinueDigitHash(hash, bytes_[static_cast<unsigned char>(c)]);
  return hash;
}

bool WordIndex::Dials(std::uint32_t w, std::string_view digits) const {
  const std::string_view word = Word(w);
  if (word.size() != digits.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (bytes_[static_cast<unsigned char>(word[i])] != digits[i] - '0') return false;
  }
  return true;
}

bool WordIndex::SameDigits(std::uint32_t v, std::uint32_t w) const {
  const std::string_view a = Word(v), b = Word(w);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (bytes_[static_cast<unsigned char>(a[i])] != bytes_[static_cast<unsigned char>(b[i])]) {
      return false;
    }
  }
  return true;
}

int WordIndex::CompareDigits(std::uint32_t w, std::string_view digits) const {
  const std::string_view word = Word(w);
  const std::size_t n = std::min(word.size(), digits.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int a = bytes_[static_cast<unsigned char>(word[i])], b = digits[i] - '0';
    if (a != b) return a - b;
  }
  return word.size() < digits.size() ? -1 : 0;
}

void WordIndex::ReserveFor(std::size_t list_bytes) {
  letters_.reserve(list_bytes);
  starts_.reserve(list_bytes / 2 + 2);
  levels_.reserve(list_bytes / 2 + 1);
}

void WordIndex::Build() {
  const auto words = static_cast<std::uint32_t>(levels_.size());
  // Every word in the order of its digits, then its letters: the same word
  // from several lists stands together and is kept once, at its lowest level.
  std::vector<std::uint32_t> order(words);
  for (std::uint32_t w = 0; w < words; ++w) order[w] = w;
  const auto digits_then_letters = [this](std::uint32_t a, std::uint32_t b) {
    const std::string_view x = Word(a), y = Word(b);
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
      const auto dx = bytes_[static_cast<unsigned char>(x[i])];
      const auto dy = bytes_[static_cast<unsigned char>(y[i])];
      if (dx != dy) return dx < dy;
    }
    if (x.size() != y.size()) return x.size() < y.size();
    return x < y;
  };
  std::sort(order.begin(), order.end(), digits_then_letters);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (kept > 0 && Word(order[kept - 1]) == Word(order[i])) {
      std::uint8_t& level = levels_[order[kept - 1]];
      level = std::min(level, levels_[order[i]]);
      continue;
    }
    order[kept++] = order[i];
  }
  order.resize(kept);
  order.shrink_to_fit();
  order_ = std::move(order);
  kept_ = kept;

  costs_.assign(words, 0);
  for (const std::uint32_t w : order_) costs_[w] = WordCost(Word(w), levels_[w]);
  levels_ = {};

  // The groups, marked at their last word, and the hash table of their first.
  std::size_t groups = 0;
  for (std::size_t i = 0; i < order_.size(); ++i) {
    const bool last = i + 1 == order_.size() || !SameDigits(order_[i], order_[i + 1]);
    if (last) {
      order_[i] |= kLastOfGroup;
      ++groups;
    }
  }
  // About 1.3 slots a group keeps the linear probes short.
  static_assert(kShortDigits + 1 < std::size(kShortKeyStart));
  slots_.assign(groups + groups / 3 + 1, kNone);
  tags_.assign(slots_.size(), 0);
  short_groups_.assign(kShortKeyStart[kShortDigits + 1], kNone);
  std::string digits;
  for (std::size_t i = 0; i < order_.size();) {
    const std::uint32_t hash = HashOf(order_[i]);
    std::size_t s = SlotOf(hash);
    while (tags_[s] != 0) s = s + 1 == slots_.size() ? 0 : s + 1;
    slots_[s] = static_cast<std::uint32_t>(i);
    tags_[s] = std::max<std::uint8_t>(1, static_cast<std::uint8_t>(hash >> 24));
    const std::string_view word = Word(order_[i]);
    if (word.size() <= kShortDigits) {
      digits.clear();
      for (const char c : word) digits += static_cast<char>('0' + bytes_[static_cast<unsigned char>(c)]);
      short_groups_[ShortKey(digits)] = static_cast<std::uint32_t>(i);
    }
    while ((order_[i] & kLastOfGroup) == 0) ++i;
    ++i;
  }

  // Which first digits the longer words have.
  std::size_t table_bits = 1;
  for (std::size_t n = 0; n <= kShortDigits; ++n) table_bits *= 10;
  for (auto& bits : prefixes_) {
    bits.assign(table_bits / 64 + 1, 0);
    table_bits *= 10;
  }
  for (const std::uint32_t w : order_) {
    const std::string_view word = Word(w);
    std::size_t value = 0;
    for (std::size_t n = 1; n <= word.size() && n <= kPrefixTableDigits; ++n) {
      value = value * 10 + bytes_[static_cast<unsigned char>(word[n - 1])];
      if (n > kShortDigits) {
        std::vector<std::uint64_t>& bits = prefixes_[n - kShortDigits - 1];
        bits[value / 64] |= std::uint64_t{1} << (value % 64);
      }
    }
  }

  // Where each first four digits begin among the words of four letters or more.
  static_assert(kShortestOverlongCover == 4);
  buckets_.assign(10000 + 1, static_cast<std::uint32_t>(order_.size()));
  for (std::size_t b = 0; b < 10000; ++b) {
    const char four[] = {static_cast<char>('0' + b / 1000), static_cast<char>('0' + b / 100 % 10),
                         static_cast<char>('0' + b / 10 % 10), static_cast<char>('0' + b % 10)};
    const std::string_view key(four, 4);
    buckets_[b] =
        static_cast<std::uint32_t>(std::lower_bound(order_.begin(), order_.end(), key,
                                                    [this](std::uint32_t w, std::string_view d) {
                                                      return CompareDigits(w, d) < 0;
                                                    }) -
                                   order_.begin());
  }
}

bool WordIndex::MayBegin(std::string_view run) const {
  if (run.size() <= kShortDigits) return true;
  const std::size_t n = std::min(run.size(), kPrefixTableDigits);
  return TestBit(prefixes_[n - kShortDigits - 1], DigitValue(run.substr(0, n)));
}

void WordIndex::AddGroup(std::size_t first, int start, std::vector<WordMatch>& matches) const {
  for (std::size_t i = first;; ++i) {
    const std::uint32_t w = order_[i] & ~kLastOfGroup;
    matches.push_back({start, costs_[w], Word(w)});
    if (order_[i] & kLastOfGroup) break;
  }
}

void WordIndex::AddOverlong(std::string_view digits, std::vector<WordMatch>& matches) const {
  // The words whose digits begin with the run from `start` to the end stand
  // together in order_; those with 1 to kLongestOverrun letters more run on.
  for (std::size_t start = 0; start + kShortestOverlongCover <= digits.size(); ++start) {
    const std::string_view rest = digits.substr(start);
    // A word that runs on has more letters than the run has digits.
    if (!MayBegin(rest)) continue;
    std::size_t bucket = 0;
    for (std::size_t i = 0; i < 4; ++i)
      bucket = bucket * 10 + static_cast<std::size_t>(rest[i] - '0');
    const auto first = order_.begin() + buckets_[bucket];
    const auto last = order_.begin() + buckets_[bucket + 1];
    auto at = std::lower_bound(first, last, rest, [this](std::uint32_t w, std::string_view d) {
      return CompareDigits(w, d) < 0;
    });
    // The words that begin with the digits of `rest`; only their lengths are
    // read on.
    const auto end = std::upper_bound(at, last, rest, [this](std::string_view d, std::uint32_t w) {
      return CompareDigits(w, d) > 0;
    });
    for (; at != end; ++at) {
      const std::size_t size = Word(*at).size();
      if (size > rest.size() && size <= rest.size() + kLongestOverrun) {
        const std::uint32_t w = *at & ~kLastOfGroup;
        matches.push_back({static_cast<int>(start), costs_[w], Word(w)});
      }
    }
  }
}

std::vector<WordMatch> WordIndex::Matches(std::string_view digits) const {
  std::vector<WordMatch> matches;
  matches.reserve(64);
  if (slots_.empty()) return matches;
  for (std::size_t start = 0; start < digits.size(); ++start) {
    std::uint32_t hash = kDigitHashStart;
    for (std::size_t end = start; end < digits.size() && end - start < longest_; ++end) {
      hash = ContinueDigitHash(hash, static_cast<unsigned>(digits[end] - '0'));
      if (end + 1 - start < shortest_) continue;
      const std::string_view run = digits.substr(start, end + 1 - start);
      if (run.size() <= kShortDigits) {
        const std::uint32_t group = short_groups_[ShortKey(run)];
        if (group != kNone) AddGroup(group, static_cast<int>(start), matches);
        continue;
      }
      // No longer run from this start has a word either.
      if (!MayBegin(run)) break;
      const auto tag = std::max<std::uint8_t>(1, static_cast<std::uint8_t>(hash >> 24));
      for (std::size_t s = SlotOf(hash); tags_[s] != 0; s = (s + 1 == slots_.size()) ? 0 : s + 1) {
        if (tags_[s] != tag || !Dials(order_[slots_[s]], run)) continue;
        AddGroup(slots_[s], static_cast<int>(start), matches);
        break;
      }
    }
  }
  AddOverlong(digits, matches);
  return matches;
}

}  // namespace keylex
