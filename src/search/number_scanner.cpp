// The scanner walks each line of a word list down a trie of the numbers'
// substrings and gives up on a word at its first letter that leads nowhere.
#include "search/number_scanner.h"

#include <algorithm>

#include "search/word_lines.h"

namespace keylex {

NumberScanner::NumberScanner(Keypad keypad, std::span<const std::string> numbers,
                             std::size_t shortest)
    : bytes_(WordBytes(keypad)), shortest_(std::max<std::size_t>(shortest, 2)) {
  const auto new_node = [this] {
    Node node;
    std::fill(std::begin(node.child), std::end(node.child), -1);
    nodes_.push_back(node);
    return static_cast<std::int32_t>(nodes_.size() - 1);
  };
  new_node();
  // Each node's occurrences, gathered per node first, then laid out in one array.
  std::vector<std::vector<Occurrence>> at;
  at.emplace_back();
  for (std::uint32_t n = 0; n < numbers.size(); ++n) {
    const std::string& digits = numbers[n];
    longest_ = std::max(longest_, digits.size());
    for (std::uint32_t start = 0; start < digits.size(); ++start) {
      std::int32_t node = 0;
      const std::size_t end = std::min<std::size_t>(digits.size(), start + kLongestWord);
      for (std::size_t p = start; p < end; ++p) {
        const int digit = digits[p] - '0';
        if (nodes_[node].child[digit] < 0) {
          const std::int32_t child = new_node();
          nodes_[node].child[digit] = child;
          at.emplace_back();
        }
        node = nodes_[node].child[digit];
        at[node].push_back({n, start});
      }
    }
  }
  pairs_.assign(kMeanings * kMeanings, -1);
  for (int first = 0; first < 10; ++first) {
    const std::int32_t node = nodes_[0].child[first];
    if (node < 0) continue;
    for (int second = 0; second < 10; ++second) {
      pairs_[first * kMeanings + second] = nodes_[node].child[second];
    }
  }
  for (std::size_t node = 0; node < nodes_.size(); ++node) {
    nodes_[node].first = static_cast<std::uint32_t>(occurrences_.size());
    nodes_[node].count = static_cast<std::uint32_t>(at[node].size());
    occurrences_.insert(occurrences_.end(), at[node].begin(), at[node].end());
  }
}

void NumberScanner::Scan(std::string_view list, int level) {
  ForEachLine(list, [&](std::string_view word) {
    // The walk down the trie gives up at a word's first letter that leads
    // nowhere; in a sorted list whole runs of words give up at the same place.
    if (word.size() < 2) return;  // shortest_ is at least 2
    std::int32_t node = pairs_[bytes_[static_cast<unsigned char>(word[0])] * kMeanings +
                               bytes_[static_cast<unsigned char>(word[1])]];
    if (node < 0) return;
    for (const char c : word.substr(2)) {
      const std::uint8_t digit = bytes_[static_cast<unsigned char>(c)];
      if (digit >= kLineEnd) return;
      node = nodes_[node].child[digit];
      if (node < 0) return;
    }
    if (word.size() < shortest_) return;
    const Node& found = nodes_[node];
    for (std::uint32_t o = found.first; o < found.first + found.count; ++o) {
      found_.push_back({occurrences_[o].number, occurrences_[o].start,
                        static_cast<std::uint32_t>(letters_.size()),
                        static_cast<std::uint32_t>(word.size()), level});
    }
    letters_.append(word);
  });
}

std::vector<WordMatch> NumberScanner::Matches(std::size_t index) const {
  std::vector<WordMatch> matches;
  for (const Found& f : found_) {
    if (f.number != index) continue;
    matches.push_back({static_cast<int>(f.start), f.level,
                       std::string_view(letters_).substr(f.offset, f.length)});
  }
  KeepDistinctMatches(matches);
  return matches;
}

}  // namespace keylex
