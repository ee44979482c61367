// The index keeps the letters of all words in one string and chains the words of
// one digit string through an array, so that loading allocates a few large
// blocks, not one per word.
#include "search/word_index.h"

#include <algorithm>

#include "search/word_lines.h"

namespace keylex {

WordIndex::WordIndex(Keypad keypad, std::size_t shortest)
    : bytes_(WordBytes(keypad)), shortest_(shortest) {
  starts_.push_back(0);
}

void WordIndex::Add(std::string_view list, int level) {
  ForEachLine(list, [&](std::string_view word) {
    if (word.size() < shortest_ || word.size() > kLongestWord) return;
    std::uint32_t hash = kDigitHashStart;
    for (const char c : word) {
      const std::uint8_t digit = bytes_[static_cast<unsigned char>(c)];
      if (digit >= kLineEnd) return;
      hash = ContinueDigitHash(hash, digit);
    }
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
          matches.push_back({static_cast<int>(start), levels_[w], Word(w)});
        }
        break;
      }
    }
  }
  return matches;
}

}  // namespace keylex
