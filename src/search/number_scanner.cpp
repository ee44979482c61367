// The scanner walks each line of a word list down a trie of the numbers'
// substrings and gives up on a word at its first letter that leads nowhere;
// most lines are given up at their first two bytes.
#include "search/number_scanner.h"

#include <algorithm>
#include <bit>

#include "search/commonness.h"
#include "search/word_entry.h"
#include "search/word_lines.h"

namespace keylex {

NumberScanner::NumberScanner(Keypad keypad, std::span<const std::string> numbers,
                             std::size_t shortest)
    : bytes_(WordBytes(keypad)), shortest_(std::max<std::size_t>(shortest, 1)) {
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
    lengths_.push_back(static_cast<std::uint32_t>(digits.size()));
    for (std::uint32_t start = 0; start < digits.size(); ++start) {
      std::int32_t node = 0;
      const std::size_t end = std::min<std::size_t>(digits.size(), start + kLongestWord);
      for (std::size_t p = start; p < end; ++p) {
        const int digit = digits[p] - '0';
        if (nodes_[node].child[digit] < 0) {
          const std::int32_t child = new_node();
          nodes_[child].depth = nodes_[node].depth + 1;
          nodes_[node].child[digit] = child;
          at.emplace_back();
        }
        node = nodes_[node].child[digit];
        at[node].push_back({n, start});
        if (p + 1 == digits.size()) nodes_[node].ends_number = true;
      }
    }
  }
  // Meanings are below 16, so PairOf() of any two bytes is below 16^2 and
  // HeadOf() of any three below 16^3. A line is worth following when its
  // first three bytes, apostrophes passed over, walk the trie or end the line
  // after a letter; a word that runs past a number's end covers at least three
  // of its digits first, so it walks them too.
  static_assert(kSkipped < 16 && kShortestOverlongAfterWord >= 3);
  pairs_.assign(16 * 16, false);
  heads_.assign(16 * 16 * 16, 0);
  for (std::size_t head = 0; head < heads_.size(); ++head) {
    std::int32_t node = 0;
    std::size_t letters = 0;
    bool follow = true;
    for (const std::size_t meaning : {head >> 8, head >> 4 & 15, head & 15}) {
      if (meaning == kSkipped) continue;
      if (meaning == kLineEnd) {
        follow = letters > 0;
        break;
      }
      if (meaning > 9 || nodes_[node].child[meaning] < 0) {
        follow = false;
        break;
      }
      node = nodes_[node].child[meaning];
      ++letters;
    }
    if (!follow) continue;
    heads_[head] = 1;
    pairs_[head >> 4] = true;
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
    if (heads_[HeadOf(data[start], byte_at(start + 1), byte_at(start + 2))] != 0) {
      FollowLine(list, start, level);
    }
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
  const std::uint8_t* const heads = heads_.data();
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
      if (head_at(start) != 0) [[unlikely]]
        FollowLine(list, start, level);
    }
    // The block's last line tells what the next block most likely begins with.
    if (start != 0 && !pairs_[PairOf(data[start], data[start + 1])]) {
      first = data[start];
      second = data[start + 1];
    }
  }
  for (std::size_t i = block; i + 1 < size; ++i) {
    if (data[i] == '\n') look_near_end(i + 1);
  }
}

void NumberScanner::FollowLine(std::string_view list, std::size_t start, int level) {
  // The walk down the trie gives up at a word's first letter that leads
  // nowhere, unless it has passed the end of a number: then the word may run
  // on past that end by up to kLongestOverrun letters.
  std::int32_t node = 0;
  std::int32_t ending = -1;  // the deepest node passed that ends a number
  std::size_t letters = 0, ending_letters = 0;
  endings_.clear();  // every such node, with the letters up to it
  bool walking = true;
  std::size_t end = start;
  for (; end < list.size(); ++end) {
    const std::uint8_t meaning = bytes_[static_cast<unsigned char>(list[end])];
    if (meaning == kSkipped) continue;
    if (meaning >= kLineEnd) break;
    ++letters;
    if (walking) {
      const std::int32_t child = nodes_[node].child[meaning];
      if (child >= 0) {
        node = child;
        if (nodes_[node].ends_number && letters >= kShortestOverlongAfterWord) {
          ending = node;
          ending_letters = letters;
          endings_.push_back({node, letters});
        }
        continue;
      }
      walking = false;
    }
    if (ending < 0 || letters - ending_letters > kLongestOverrun) return;
  }
  // The letters end at the line's end: '\n', one '\r' before it, or the end of
  // the list.
  if (end < list.size() && list[end] != '\n') {
    if (list[end] != '\r') return;
    if (end + 1 < list.size() && list[end + 1] != '\n') return;
  }
  const std::string_view line = list.substr(start, end - start);
  if (!FoldEntry(line, bytes_, folded_)) return;
  const int kept_level = EntryLevel(line, level);
  if (walking && letters >= shortest_ && KeepsWord(folded_, level)) {
    Record(nodes_[node], false, kept_level);
  }
  for (const auto& [passed, covered] : endings_) {
    if (covered < letters && letters - covered <= kLongestOverrun) {
      Record(nodes_[passed], true, kept_level);
    }
  }
}

void NumberScanner::Record(const Node& node, bool whole_numbers_only, int level) {
  const auto offset = static_cast<std::uint32_t>(letters_.size());
  bool any = false;
  for (std::uint32_t o = node.first; o < node.first + node.count; ++o) {
    const Occurrence& at = occurrences_[o];
    if (whole_numbers_only && at.start + node.depth != lengths_[at.number]) continue;
    found_.push_back(
        {at.number, at.start, offset, static_cast<std::uint32_t>(folded_.size()), level});
    any = true;
  }
  if (any) letters_.append(folded_);
}

std::vector<WordMatch> NumberScanner::Matches(std::size_t index, Offensive offensive,
                                              bool* phrases) const {
  std::vector<WordMatch> matches;
  if (phrases != nullptr) *phrases = false;
  for (const Found& f : found_) {
    if (f.number != index) continue;
    const std::string_view word = std::string_view(letters_).substr(f.offset, f.length);
    const std::uint16_t model = ModelledWord(word);
    if (!KeepsShortOverlong(lengths_[index] - f.start, word.size(), model != kNotModelled)) continue;
    if (offensive == Offensive::kLeftOut && IsOffensiveWord(word)) continue;
    matches.push_back({static_cast<int>(f.start), CostOf(model, word, f.level), word, model});
  }
  KeepDistinctMatches(matches);
  // The words past the end that no spelling could use, as the index leaves
  // them out.
  const int length = static_cast<int>(lengths_[index]);
  const int three = length - static_cast<int>(kShortestOverlongAfterWord);
  if (three >= 0 && !ShortOverlongMayFollow(matches, three)) {
    std::erase_if(matches, [&](const WordMatch& m) {
      return m.start == three && m.start + static_cast<int>(m.word.size()) > length;
    });
  }
  if (phrases != nullptr) {
    *phrases = std::any_of(matches.begin(), matches.end(),
                           [](const WordMatch& m) { return BeginsOffensivePhrase(m.word); });
  }
  return matches;
}

}  // namespace keylex
