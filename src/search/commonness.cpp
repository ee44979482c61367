// The word costs come from a table generated at build time from a trigram
// language model (tools/word_costs.cpp), kept as one block of letters and
// arrays, so that it needs no relocation at start.
#include "search/commonness.h"
#include "search/word_entry.h"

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

static_assert(kCountedWordCount < kNotModelled);

std::uint16_t UncountedWordCost(int level) {
  // The model's rarest words cost about 2,100; the words of each scowl level
  // that it lacks are taken to be about as rare, the more so the higher the
  // level (fitted on the vanity numbers). An initialism is read letter by
  // letter and costs less than a rare word.
  constexpr struct {
    int level;
    std::uint16_t cost;
  } kCosts[] = {{10, 2025}, {20, 2075}, {35, 2125}, {40, 2175}, {50, 2225},
                {55, 2275}, {60, 2325}, {70, 2375}, {80, 2475}};
  if (level == 0) return 2225;
  if (level == kInitialismLevel) return 1175;
  for (const auto& step : kCosts) {
    if (level <= step.level) return step.cost;
  }
  return 2575;
}

std::uint16_t ModelledWord(std::string_view word) {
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
  if (low < kCountedWordCount && text(low) == word) return static_cast<std::uint16_t>(low);
  return kNotModelled;
}

std::uint16_t WordCost(std::string_view word, int level) {
  const std::uint16_t id = ModelledWord(word);
  if (id == kNotModelled) return UncountedWordCost(level);
  // An initialism the model knows costs what it gives, or less.
  return level == kInitialismLevel ? std::min(kCountedCosts[id], UncountedWordCost(level))
                                   : kCountedCosts[id];
}

int BackoffCost(std::uint16_t first) {
  return first < kCountedWordCount ? kBackoffCosts[first] : 0;
}

int PairGain(std::uint16_t first, std::uint16_t second) {
  if (first >= kCountedWordCount || second >= kCountedWordCount) return 0;
  const std::uint16_t* begin = kPairSeconds + kPairStarts[first];
  const std::uint16_t* end = kPairSeconds + kPairStarts[first + 1];
  const std::uint16_t* at = std::lower_bound(begin, end, second);
  return at != end && *at == second ? kPairGains[at - kPairSeconds] : 0;
}

std::uint64_t WordCostsStamp() { return kWordCostsStamp; }

}  // namespace keylex
