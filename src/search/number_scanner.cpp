// The scanner walks each line of a word list down a trie of the numbers'
// substrings and gives up on a word at its first letter that leads nowhere;
// most lines are given up at their first two bytes.
#include "search/number_scanner.h"

#include <algorithm>
#include <bit>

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
  // Meanings are below 16, so PairOf() of any two bytes is below 16^2 and
  // HeadOf() of any three below 16^3.
  static_assert(kNotInWord < 16);
  pairs_.assign(16 * 16, -1);
  heads_.assign(16 * 16 * 16, -1);
  for (std::size_t first = 0; first < 10; ++first) {
    const std::int32_t one = nodes_[0].child[first];
    if (one < 0) continue;
    for (std::size_t second = 0; second < 10; ++second) {
      const std::int32_t two = nodes_[one].child[second];
      if (two < 0) continue;
      pairs_[first << 4 | second] = two;
      for (std::size_t third = 0; third <= kLineEnd; ++third) {
        if (third == kLineEnd || nodes_[two].child[third] >= 0) {
          heads_[first << 8 | second << 4 | third] = two;
        }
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
  // Each line is looked at through its first three bytes only, found from the
  // newline mask of its block; a line of fewer than two letters, or beginning
  // with anything but letters that start a run of a number, leads to no node
  // there. The line's end is only looked for in the few that lead on.
  const char* const data = list.data();
  const std::size_t size = list.size();
  if (size == 0) return;
  // Near the end of the list, the bytes past it count as a line end.
  const auto byte_at = [&](std::size_t i) { return i < size ? data[i] : '\n'; };
  const auto look_near_end = [&](std::size_t start) {
    const std::int32_t node = heads_[HeadOf(data[start], byte_at(start + 1), byte_at(start + 2))];
    if (node >= 0) FollowLine(list, start, node, level);
  };
  look_near_end(0);
  // Two bytes that lead to no node, whatever follows: in a sorted list, most
  // blocks begin all their lines with the same two bytes, and when those lead
  // nowhere the block is passed over without a look at each line. ("\n\n"
  // begins an empty line.)
  char first = '\n', second = '\n';
  // Whole blocks while every line start in them has two bytes after it: a
  // start is at most kLineBlock past the block's beginning. (HeadOf() with the
  // tables held in locals, which the compiler cannot assume of members.)
  const std::int32_t* const heads = heads_.data();
  const std::uint8_t* const meaning = bytes_.data();
  const auto head_at = [&](std::size_t start) __attribute__((always_inline)) {
    const auto* const p = reinterpret_cast<const unsigned char*>(data + start);
    return heads[static_cast<std::size_t>(meaning[p[0]]) << 8 |
                 static_cast<std::size_t>(meaning[p[1]]) << 4 | meaning[p[2]]];
  };
  std::size_t block = 0;
  for (; block + kLineBlock + 3 <= size; block += kLineBlock) {
    if (AllLinesBeginWith(data + block, first, second)) continue;
    std::size_t start = 0;
    for (std::uint64_t newlines = ByteMask(data + block, '\n'); newlines != 0;
         newlines &= newlines - 1) {
      start = block + static_cast<std::size_t>(std::countr_zero(newlines)) + 1;
      const std::int32_t node = head_at(start);
      if (node >= 0) [[unlikely]]
        FollowLine(list, start, node, level);
    }
    // The block's last line tells what the next block most likely begins with.
    if (start != 0 && pairs_[PairOf(data[start], data[start + 1])] < 0) {
      first = data[start];
      second = data[start + 1];
    }
  }
  for (std::size_t i = block; i + 1 < size; ++i) {
    if (data[i] == '\n') look_near_end(i + 1);
  }
}

void NumberScanner::FollowLine(std::string_view list, std::size_t start, std::int32_t node,
                               int level) {
  // The walk down the trie gives up at a word's first letter that leads nowhere.
  std::size_t end = start + 2;
  for (; end < list.size(); ++end) {
    const std::uint8_t digit = bytes_[static_cast<unsigned char>(list[end])];
    if (digit >= kLineEnd) break;
    node = nodes_[node].child[digit];
    if (node < 0) return;
  }
  // The letters end at the line's end: '\n', one '\r' before it, or the end of
  // the list.
  if (end < list.size() && list[end] != '\n') {
    if (list[end] != '\r') return;
    if (end + 1 < list.size() && list[end + 1] != '\n') return;
  }
  const std::size_t length = end - start;
  if (length < shortest_) return;
  const Node& found = nodes_[node];
  for (std::uint32_t o = found.first; o < found.first + found.count; ++o) {
    found_.push_back({occurrences_[o].number, occurrences_[o].start,
                      static_cast<std::uint32_t>(letters_.size()),
                      static_cast<std::uint32_t>(length), level});
  }
  letters_.append(list.substr(start, length));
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
