// The index keeps the letters of all words in one string and chains the words of
// one digit string through an array, so that loading allocates a few large
// blocks, not one per word.
#include "search/word_index.h"

#include <algorithm>

#include "search/commonness.h"
#include "search/word_entry.h"
#include "search/word_lines.h"

namespace keylex {

WordIndex::WordIndex(Keypad keypad, std::size_t shortest)
    : bytes_(WordBytes(keypad)), shortest_(shortest) {
  starts_.push_back(0);
}

void WordIndex::Add(std::string_view list, int level) {
  ForEachLine(list, [&](std::string_view line) {
    if (!FoldEntry(line, bytes_, folded_)) return;
    if (folded_.size() < shortest_ || !KeepsWord(folded_, level)) return;
    const std::string_view word = folded_;
    std::uint32_t hash = kDigitHashStart;
    for (const char c : word) hash = ContinueDigitHash(hash, bytes_[static_cast<unsigned char>(c)]);
    letters_.append(word);
    starts_.push_back(static_cast<std::uint32_t>(letters_.size()));
    hashes_.push_back(hash);
    levels_.push_back(static_cast<std::uint8_t>(level));
    longest_ = std::max(longest_, word.size());
  });
}

std::size_t WordIndex::SlotOf(std::uint32_t hash) const {
  // The hash scaled onto the table: no power-of-two size needed.
  return static_cast<std::size_t>((static_cast<std::uint64_t>(hash) * slots_.size()) >> 32);
}

bool WordIndex::Dials(std::uint32_t w, std::string_view digits) const {
  const std::string_view word = Word(w);
  if (word.size() != digits.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (bytes_[static_cast<unsigned char>(word[i])] != digits[i] - '0') return false;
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

void WordIndex::ReserveFor(std::size_t list_bytes) {
  letters_.reserve(list_bytes);
  starts_.reserve(list_bytes / 2 + 2);
  hashes_.reserve(list_bytes / 2 + 1);
  levels_.reserve(list_bytes / 2 + 1);
}

void WordIndex::Build() {
  const std::uint32_t words = static_cast<std::uint32_t>(hashes_.size());
  next_.assign(words, kNone);
  // About 1.3 slots a word keeps the linear probes short.
  slots_.assign(words + words / 3 + 1, Slot{});
  for (std::uint32_t w = 0; w < words; ++w) {
    std::size_t s = SlotOf(hashes_[w]);
    while (true) {
      Slot& slot = slots_[s];
      if (slot.first == kNone) {
        slot = {hashes_[w], w};
        ++kept_;
        break;
      }
      if (slot.hash == hashes_[w] && SameDigits(slot.first, w)) {
        // The chain of w's digit string: w joins its end unless it is there.
        std::uint32_t* link = &slot.first;
        bool duplicate = false;
        for (std::uint32_t v = slot.first; v != kNone; link = &next_[v], v = next_[v]) {
          if (Word(v) == Word(w)) {
            if (levels_[w] < levels_[v]) levels_[v] = levels_[w];
            duplicate = true;
            break;
          }
        }
        if (!duplicate) {
          *link = w;
          ++kept_;
        }
        break;
      }
      if (++s == slots_.size()) s = 0;
    }
  }
  hashes_ = {};  // only the slots need the hashes from now on
  // Costs and the words that may run past a number's end, for the words kept.
  costs_.assign(words, 0);
  for (const Slot& slot : slots_) {
    for (std::uint32_t w = slot.first; w != kNone; w = next_[w]) {
      costs_[w] = WordCost(Word(w), levels_[w]);
      if (Word(w).size() > kShortestOverlongCover) overlong_.push_back(w);
    }
  }
  levels_ = {};
  std::sort(overlong_.begin(), overlong_.end(), [this](std::uint32_t a, std::uint32_t b) {
    const std::string_view x = Word(a), y = Word(b);
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
      const auto dx = bytes_[static_cast<unsigned char>(x[i])];
      const auto dy = bytes_[static_cast<unsigned char>(y[i])];
      if (dx != dy) return dx < dy;
    }
    return x.size() < y.size();
  });
  // Where the words of each first four digits begin in overlong_.
  static_assert(kShortestOverlongCover == 4);
  overlong_buckets_.assign(10000 + 1, 0);
  for (const std::uint32_t w : overlong_) {
    std::size_t bucket = 0;
    for (std::size_t i = 0; i < 4; ++i) bucket = bucket * 10 + bytes_[static_cast<unsigned char>(Word(w)[i])];
    ++overlong_buckets_[bucket + 1];
  }
  for (std::size_t b = 1; b < overlong_buckets_.size(); ++b) {
    overlong_buckets_[b] += overlong_buckets_[b - 1];
  }
}

void WordIndex::AddOverlong(std::string_view digits, std::vector<WordMatch>& matches) const {
  // The words whose digits begin with the run from `start` to the end are
  // together in overlong_; those with 1 to kLongestOverrun letters more run on.
  for (std::size_t start = 0; start + kShortestOverlongCover <= digits.size(); ++start) {
    const std::string_view rest = digits.substr(start);
    std::size_t bucket = 0;
    for (std::size_t i = 0; i < 4; ++i) bucket = bucket * 10 + static_cast<std::size_t>(rest[i] - '0');
    const auto first = overlong_.begin() + overlong_buckets_[bucket];
    const auto last = overlong_.begin() + overlong_buckets_[bucket + 1];
    auto at = std::lower_bound(first, last, rest,
                               [this](std::uint32_t w, std::string_view d) {
                                 return CompareDigits(w, d) < 0;
                               });
    for (; at != last && CompareDigits(*at, rest) == 0; ++at) {
      const std::size_t size = Word(*at).size();
      if (size > rest.size() && size <= rest.size() + kLongestOverrun) {
        matches.push_back({static_cast<int>(start), costs_[*at], Word(*at)});
      }
    }
  }
}

std::vector<WordMatch> WordIndex::Matches(std::string_view digits) const {
  std::vector<WordMatch> matches;
  if (slots_.empty()) return matches;
  for (std::size_t start = 0; start < digits.size(); ++start) {
    std::uint32_t hash = kDigitHashStart;
    for (std::size_t end = start; end < digits.size() && end - start < longest_; ++end) {
      hash = ContinueDigitHash(hash, static_cast<unsigned>(digits[end] - '0'));
      if (end + 1 - start < shortest_) continue;
      const std::string_view run = digits.substr(start, end + 1 - start);
      for (std::size_t s = SlotOf(hash); slots_[s].first != kNone;
           s = (s + 1 == slots_.size()) ? 0 : s + 1) {
        if (slots_[s].hash != hash || !Dials(slots_[s].first, run)) continue;
        for (std::uint32_t w = slots_[s].first; w != kNone; w = next_[w]) {
          matches.push_back({static_cast<int>(start), costs_[w], Word(w)});
        }
        break;
      }
    }
  }
  AddOverlong(digits, matches);
  return matches;
}

}  // namespace keylex
