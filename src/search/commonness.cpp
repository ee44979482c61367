// The word costs come from a table generated at build time from a
// part-of-speech lexicon of a newspaper corpus (tools/word_costs.cpp), kept as
// one block of letters and two arrays, so that it needs no relocation at start.
#include "search/commonness.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

// The letters are one long string literal, longer than the least the language
// asks compilers to support; GCC and Clang take it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverlength-strings"
#include "search/word_costs_table.inc"
#pragma GCC diagnostic pop

namespace keylex {

std::uint16_t UncountedWordCost(int level) {
  // A word of the corpus seen once costs about 1343; the words of each scowl
  // level that the corpus lacks are taken to be rarer than that, the more so
  // the higher the level.
  constexpr struct {
    int level;
    std::uint16_t cost;
  } kCosts[] = {{10, 1350}, {20, 1380}, {35, 1420}, {40, 1460}, {50, 1500},
                {55, 1530}, {60, 1560}, {70, 1600}, {80, 1700}};
  if (level == 0) return 1500;
  for (const auto& step : kCosts) {
    if (level <= step.level) return step.cost;
  }
  return 1800;
}

std::uint16_t WordCost(std::string_view word, int level) {
  // Word i is kCountedLetters[kCountedStarts[i], kCountedStarts[i + 1] - 1);
  // the last ends before the literal's own NUL.
  const auto text = [](std::size_t i) {
    const std::size_t start = kCountedStarts[i];
    const std::size_t end =
        i + 1 < kCountedWordCount ? kCountedStarts[i + 1] - 1 : sizeof kCountedLetters - 2;
    return std::string_view(kCountedLetters + start, end - start);
  };
  std::size_t low = 0, high = kCountedWordCount;
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (text(mid) < word) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  if (low < kCountedWordCount && text(low) == word) return kCountedCosts[low];
  return UncountedWordCost(level);
}

}  // namespace keylex
