// The scanner walks each line of a word list down a trie of the numbers'
// substrings and gives up on a word at its first letter that leads nowhere.
#include "search/number_scanner.h"

#include <algorithm>
#include <cstring>

namespace keylex {

NumberScanner::NumberScanner(Keypad keypad, std::span<const std::string> numbers,
                             std::size_t shortest)
    : bytes_(WordBytes(keypad)), shortest_(shortest) {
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
    for (std::uint32_t start = 0; start < digits.size(); ++start) {
      std::int32_t node = 0;
      for (std::size_t p = start; p < digits.size(); ++p) {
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
  for (std::size_t node = 0; node < nodes_.size(); ++node) {
    nodes_[node].first = static_cast<std::uint32_t>(occurrences_.size());
    nodes_[node].count = static_cast<std::uint32_t>(at[node].size());
    occurrences_.insert(occurrences_.end(), at[node].begin(), at[node].end());
  }
}

void NumberScanner::Scan(std::string_view list, int level) {
  const char* p = list.data();
  const char* const end = p + list.size();
  while (p < end) {
    const char* const word = p;
    std::int32_t node = 0;
    std::uint8_t meaning = kLineEnd;
    while (p < end && (meaning = bytes_[static_cast<unsigned char>(*p)]) < kLineEnd) {
      node = nodes_[node].child[meaning];
      if (node < 0) break;
      ++p;
    }
    const std::size_t length = static_cast<std::size_t>(p - word);
    if ((p == end || meaning == kLineEnd) && node > 0 && length >= shortest_) {
      const Node& found = nodes_[node];
      for (std::uint32_t o = found.first; o < found.first + found.count; ++o) {
        found_.push_back({occurrences_[o].number, occurrences_[o].start,
                          static_cast<std::uint32_t>(letters_.size()),
                          static_cast<std::uint32_t>(length), level});
      }
      letters_.append(word, length);
    }
    // On to the next line, wherever the walk stopped in this one.
    const void* newline = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    p = newline ? static_cast<const char*>(newline) + 1 : end;
  }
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
