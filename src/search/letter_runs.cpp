#include "search/letter_runs.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "search/commonness.h"

namespace keylex {
namespace {

// The letters each digit dials on a keypad, cheapest in an initialism first.
struct DigitLetters {
  std::array<std::string, 10> letters;
};
const DigitLetters& LettersOf(Keypad keypad) {
  const auto make = [](Keypad pad) {
    DigitLetters d;
    for (char c = 'a'; c <= 'z'; ++c) {
      const char digit = DigitOfLetter(pad, c);
      if (digit >= '0' && digit <= '9') d.letters[static_cast<std::size_t>(digit - '0')] += c;
    }
    for (std::string& letters : d.letters) {
      std::stable_sort(letters.begin(), letters.end(), [](char x, char y) {
        return InitialismLetterCost(x) < InitialismLetterCost(y);
      });
    }
    return d;
  };
  // Each made at its first use: a run reads one keypad.
  if (keypad == Keypad::kClassic) {
    static const DigitLetters classic = make(Keypad::kClassic);
    return classic;
  }
  static const DigitLetters e161 = make(Keypad::kE161);
  return e161;
}

// The cheapest kLetterRunReadings runs three digits dial, in order of cost,
// then of their letters, with the offensive ones left out or not: worked out
// once a thread for each three digits met (most numbers meet few).
struct Readings {
  char letters[kLetterRunReadings][kLetterRunSize];  // the runs' views are of these
  std::uint16_t cost[kLetterRunReadings];            // the letters' InitialismLetterCost()
  std::uint8_t count;
  std::uint8_t phrase;  // bit r: run r begins an offensive phrase
  std::string_view Run(std::size_t r) const {
    return std::string_view(letters[r], kLetterRunSize);
  }
};

Readings MakeReadings(std::string_view digits, const DigitLetters& pad, Offensive offensive) {
  struct Run {
    int cost;
    char letters[kLetterRunSize];
    std::string_view text() const { return std::string_view(letters, kLetterRunSize); }
  };
  const auto cheaper = [](const Run& r, const Run& s) {
    return r.cost != s.cost ? r.cost < s.cost : r.text() < s.text();
  };
  Run best[kLetterRunReadings];
  std::size_t kept = 0;
  for (const char a : pad.letters[static_cast<std::size_t>(digits[0] - '0')]) {
    for (const char b : pad.letters[static_cast<std::size_t>(digits[1] - '0')]) {
      for (const char c : pad.letters[static_cast<std::size_t>(digits[2] - '0')]) {
        const Run candidate{
            InitialismLetterCost(a) + InitialismLetterCost(b) + InitialismLetterCost(c),
            {a, b, c}};
        if (kept == kLetterRunReadings && !cheaper(candidate, best[kept - 1])) continue;
        if (offensive == Offensive::kLeftOut && IsOffensiveWord(candidate.text())) continue;
        std::size_t at = std::min(kept, kLetterRunReadings - 1);
        best[at] = candidate;
        kept = std::min(kept + 1, kLetterRunReadings);
        for (; at > 0 && cheaper(best[at], best[at - 1]); --at) std::swap(best[at], best[at - 1]);
      }
    }
  }
  Readings readings{};
  readings.count = static_cast<std::uint8_t>(kept);
  for (std::size_t r = 0; r < kept; ++r) {
    std::copy(best[r].letters, best[r].letters + kLetterRunSize, readings.letters[r]);
    readings.cost[r] = static_cast<std::uint16_t>(best[r].cost);
    if (BeginsOffensivePhrase(best[r].text())) readings.phrase |= 1u << r;
  }
  return readings;
}

// The readings of three digits for a keypad and a choice of offensive
// words, a table of each made at its first use.
const Readings& ReadingsOf(std::string_view digits, Keypad keypad, Offensive offensive) {
  // The readings made, in the order met, and where those of each three
  // digits stand: a process that answers one number touches a page of
  // places and the few readings it makes, not a table of all 1000 filled in
  // at once. Room for all 1000 is kept from the start, so that a reading
  // handed out stays where it is.
  struct Table {
    std::vector<std::uint16_t> place;  // by the digits: 1 + where in `made`, 0 for none yet
    std::vector<Readings> made;
  };
  thread_local Table known[4];  // by keypad and choice
  Table& table = known[2 * (keypad == Keypad::kClassic) + (offensive == Offensive::kLeftOut)];
  if (table.place.empty()) {
    table.place.assign(1000, 0);
    table.made.reserve(1000);
  }
  std::uint16_t& place = table.place[static_cast<std::size_t>(
      (digits[0] - '0') * 100 + (digits[1] - '0') * 10 + (digits[2] - '0'))];
  if (place == 0) {
    table.made.push_back(MakeReadings(digits, LettersOf(keypad), offensive));
    place = static_cast<std::uint16_t>(table.made.size());
  }
  return table.made[place - 1u];
}

}  // namespace

void AddLetterRuns(std::string_view digits, Keypad keypad, Offensive offensive, bool* phrases,
                   std::vector<WordMatch>& matches) {
  static_assert(kLetterRunSize == 3);
  if (digits.size() != kLetterRunSpelled) return;
  const std::size_t before = matches.size();
  const std::size_t last = digits.size() - kLetterRunSize;
  // Whether a word of the lists stands next to each place (after the run at
  // the start, before the run at the end), and the words of as many letters
  // at each place, which a run may spell too.
  bool beside[2] = {false, false};
  constexpr std::size_t kMostSame = 32;
  std::size_t same[2][kMostSame], sames[2] = {0, 0};
  for (std::size_t m = 0; m < before; ++m) {
    const WordMatch& match = matches[m];
    beside[0] |= match.start == static_cast<int>(kLetterRunSize);
    beside[1] |= match.start + match.word.size() == last;
    if (match.word.size() == kLetterRunSize &&
        (match.start == 0 || match.start == static_cast<int>(last))) {
      const std::size_t place = match.start != 0;
      if (sames[place] < kMostSame) same[place][sames[place]] = m;
      ++sames[place];
    }
  }
  for (const std::size_t start : {std::size_t{0}, last}) {
    const std::string_view run = digits.substr(start, kLetterRunSize);
    if (!beside[start != 0] ||
        std::any_of(run.begin(), run.end(), [](char d) { return d < '0' || d > '9'; })) {
      continue;
    }
    const Readings& readings = ReadingsOf(run, keypad, offensive);
    for (std::size_t r = 0; r < readings.count; ++r) {
      const std::string_view letters = readings.Run(r);
      if (phrases != nullptr && (readings.phrase >> r & 1) != 0) *phrases = true;
      const int cost = kLetterRunCost + readings.cost[r] * kLetterRunWeight / 100;
      // The same letters from a list: read as letters where that is cheaper.
      const std::size_t place = start != 0;
      WordMatch* listed = nullptr;
      if (sames[place] <= kMostSame) {
        for (std::size_t i = 0; i < sames[place] && listed == nullptr; ++i) {
          if (matches[same[place][i]].word == letters) listed = &matches[same[place][i]];
        }
      } else {
        for (std::size_t m = 0; m < before && listed == nullptr; ++m) {
          if (matches[m].start == static_cast<int>(start) && matches[m].word == letters) {
            listed = &matches[m];
          }
        }
      }
      if (listed != nullptr) {
        if (cost < listed->cost) {
          listed->cost = cost;
          listed->letters = true;
        }
        continue;
      }
      matches.push_back({static_cast<int>(start), cost, letters, kNotModelled, true});
    }
  }
}

}  // namespace keylex
