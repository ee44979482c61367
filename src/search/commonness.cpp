// The word costs come from a table generated at build time from a trigram
// language model (tools/word_costs.cpp), kept as one block of letters and
// arrays of small numbers (costs in tens, backoffs in twos, gains in eights of
// hundredths of a nat), so that it needs no relocation at start and adds
// little to what the page downloads.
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

// What an initialism costs, by its level (EntryLevel()): those of the lists up
// to level 70 alike, those of the rarer lists more.
constexpr std::uint16_t kInitialismCosts[] = {1175, 1175, 1175, 1175, 1175, 1175, 1175, 1400, 1600};

namespace {

// UncountedWordCost(), which the compiler can work out: WordCostsStamp() is
// made of its values when the program is built.
constexpr std::uint16_t UncountedCost(int level) {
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
  if (IsInitialismLevel(level)) return kInitialismCosts[level - kInitialismLevel];
  for (const auto& step : kCosts) {
    if (level <= step.level) return step.cost;
  }
  return 2575;
}

}  // namespace

std::uint16_t UncountedWordCost(int level) { return UncountedCost(level); }

std::uint16_t ModelledWord(std::string_view word) {
  // The last block whose first word is not after `word`, then its words in
  // turn; the letters end with the literal's own NUL after the last word's.
  const std::size_t blocks = sizeof kBlockStarts / sizeof kBlockStarts[0];
  const auto first_of = [](std::size_t block) {
    return std::string_view(kCountedLetters + kBlockStarts[block]);
  };
  std::size_t low = 0, high = blocks;
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (first_of(mid) <= word) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  if (low == 0) return kNotModelled;
  const std::size_t block = low - 1;
  const char* at = kCountedLetters + kBlockStarts[block];
  for (std::size_t i = block * kWordBlock; i < kCountedWordCount && i < (block + 1) * kWordBlock;
       ++i) {
    const std::string_view here(at);
    if (here == word) return static_cast<std::uint16_t>(i);
    if (here > word) break;
    at += here.size() + 1;
  }
  return kNotModelled;
}

std::uint16_t WordCost(std::string_view word, int level) {
  return CostOf(ModelledWord(word), word, level);
}

int LetterChainCost(std::string_view letters) {
  static_assert(sizeof kLetterChainCosts / sizeof kLetterChainCosts[0] == 26 + 26 * 26 + 26 * 26 * 26);
  int cost = 0;
  for (std::size_t i = 0; i < letters.size(); ++i) {
    const std::size_t c = static_cast<unsigned char>(letters[i] - 'a') % 26u;
    const std::size_t b = i >= 1 ? static_cast<unsigned char>(letters[i - 1] - 'a') % 26u : 0;
    const std::size_t a = i >= 2 ? static_cast<unsigned char>(letters[i - 2] - 'a') % 26u : 0;
    cost += 10 * kLetterChainCosts[i == 0   ? c
                                   : i == 1 ? 26 + 26 * b + c
                                            : 26 + 26 * 26 + 26 * 26 * a + 26 * b + c];
  }
  return cost;
}

// How much of an initialism's letter chain beyond the middle one of the
// lists' initialisms of its length it pays, in percent (fitted on the vanity
// numbers: 5 to 15 alike).
constexpr int kInitialismChainWeight = 10;

std::uint16_t InitialismCost(std::string_view letters, int level) {
  const int base = UncountedWordCost(level);
  constexpr std::size_t kLengths = sizeof kInitialismChainMiddles / sizeof kInitialismChainMiddles[0];
  if (letters.size() >= kLengths || kInitialismChainMiddles[letters.size()] == 0) {
    return static_cast<std::uint16_t>(base);
  }
  const int beyond = LetterChainCost(letters) - kInitialismChainMiddles[letters.size()];
  return static_cast<std::uint16_t>(std::max(0, base + beyond * kInitialismChainWeight / 100));
}

// How much less an initialism costs where the model holds its letters as a
// word (CDC, FBI, NBC: said as one name in its transcripts) than where it
// holds them only said one by one (IBM) or not at all (fitted on the vanity
// numbers: 10 to 75 alike).
constexpr int kModelledInitialismGain = 25;

std::uint16_t CostOf(std::uint16_t id, std::string_view word, int level) {
  if (IsInitialismLevel(level)) {
    // An initialism the model knows as a word costs kModelledInitialismGain
    // less, or what the model gives it where that is less still.
    const std::uint16_t cost = InitialismCost(word, level);
    if (id >= kCountedWordCount) return cost;
    return static_cast<std::uint16_t>(
        std::min<int>(std::max(0, cost - kModelledInitialismGain), 10 * kCountedCosts[id]));
  }
  if (id >= kCountedWordCount) return UncountedWordCost(level);
  return static_cast<std::uint16_t>(10 * kCountedCosts[id]);
}

int BackoffCost(std::uint16_t first) {
  // Without a branch: most words of a number are modelled, but which is not
  // foreseeable.
  const bool counted = first < kCountedWordCount;
  return counted * 2 * kBackoffCosts[first * counted];
}

PairList PairsOf(std::uint16_t first) {
  if (first >= kCountedWordCount) return {};
  // Among the pairs of its block of words.
  const std::uint16_t* from = kPairFirsts + kPairBlockStarts[first / kWordBlock];
  const std::uint16_t* to = kPairFirsts + kPairBlockStarts[first / kWordBlock + 1];
  const auto [begin, end] = std::equal_range(from, to, first);
  const std::size_t at = static_cast<std::size_t>(begin - kPairFirsts);
  return PairList{kPairSeconds + at, kPairGains + at, static_cast<std::size_t>(end - begin)};
}

PairPlace PlaceOf(const PairList& pairs) {
  if (pairs.size == 0) return {};
  return PairPlace{static_cast<std::uint32_t>(pairs.seconds - kPairSeconds),
                   static_cast<std::uint32_t>(pairs.size)};
}

PairList PairsAt(PairPlace place) {
  if (place.size == 0) return {};
  return PairList{kPairSeconds + place.at, kPairGains + place.at, place.size};
}

int PairList::GainOf(std::uint16_t second) const {
  if (size == 0 || second < seconds[0] || second > seconds[size - 1]) return 0;
  std::size_t low = 0, high = size;
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (seconds[mid] < second) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low < size && seconds[low] == second ? 8 * gains[low] : 0;
}

int PairGain(std::uint16_t first, std::uint16_t second) { return PairsOf(first).GainOf(second); }

int RepeatGain(std::uint16_t word) {
  const std::uint16_t* const end = kRepeatWords + sizeof kRepeatWords / sizeof kRepeatWords[0];
  const std::uint16_t* const at = std::lower_bound(kRepeatWords, end, word);
  return at != end && *at == word ? 8 * kRepeatGains[at - kRepeatWords] : 0;
}

bool MayPair(std::uint16_t first, std::uint16_t second) {
  // The hash tools/word_costs.cpp sets the filter's bits by: both in one
  // word of the filter, so that one read (which mostly misses the
  // processor's cache) answers.
  const std::uint32_t h = static_cast<std::uint32_t>(first) * 0x9e3779b1u ^
                          static_cast<std::uint32_t>(second) * 0x85ebca77u;
  const std::uint32_t g = h * 0xc2b2ae3du;
  const std::uint64_t bits = std::uint64_t{1} << (h >> 13 & 63) | std::uint64_t{1} << (g >> 26);
  return (kPairFilter[(h >> 19) % kPairFilterWords] & bits) == bits;
}

int DigitPairGain(char digit, std::uint16_t second) {
  if (digit < '0' || digit > '9' || second == kNotModelled) return 0;
  // The words each digit is read as: its name, and the common words that
  // sound like it; looked up once a thread for each digit met (a number
  // meets one: its first).
  static constexpr const char* kReadings[10][3] = {
      {"zero", "oh", ""},   {"one", "won", ""},  {"to", "too", "two"}, {"three", "", ""},
      {"for", "four", ""},  {"five", "", ""},    {"six", "", ""},      {"seven", "", ""},
      {"ate", "eight", ""}, {"nine", "", ""}};
  struct Readings {
    std::uint16_t words[3];
    bool made = false;
  };
  thread_local Readings known[10];
  Readings& readings = known[digit - '0'];
  if (!readings.made) {
    for (int i = 0; i < 3; ++i) readings.words[i] = ModelledWord(kReadings[digit - '0'][i]);
    readings.made = true;
  }
  int best = 0;
  for (const std::uint16_t reading : readings.words) {
    if (reading != kNotModelled && MayPair(reading, second)) {
      best = std::max(best, PairGain(reading, second));
    }
  }
  return best;
}

int InitialismLetterCost(char letter) {
  static_assert(sizeof kInitialismLetterCosts / sizeof kInitialismLetterCosts[0] == 26);
  return kInitialismLetterCosts[static_cast<unsigned char>(letter - 'a') % 26];
}

std::uint64_t WordCostsStamp() {
  // The table's own stamp and the costs of the words it lacks, at every
  // level, and the initialisms' weight and gain: all go into what an index file
  // keeps. Worked out by the compiler, not at each run.
  static constexpr std::uint64_t kStamp = [] {
    std::uint64_t stamp = kWordCostsStamp;
    for (int level = 0; level <= 100; ++level) {
      stamp = (stamp ^ UncountedCost(level)) * 1099511628211ull;
    }
    stamp = (stamp ^ kInitialismChainWeight) * 1099511628211ull;
    stamp = (stamp ^ kModelledInitialismGain) * 1099511628211ull;
    return stamp;
  }();
  return kStamp;
}

}  // namespace keylex
