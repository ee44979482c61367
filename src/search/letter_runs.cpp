#include "search/letter_runs.h"

#include <algorithm>
#include <array>
#include <string>

#include "search/commonness.h"

namespace keylex {
namespace {

// Every run of kLetterRunSize small letters, in order: "aaa", "aab" ... "zzz",
// so that a run's letters are a view of it.
std::string_view RunText(int a, int b, int c) {
  static const std::string runs = [] {
    std::string text;
    text.reserve(26 * 26 * 26 * kLetterRunSize);
    for (char x = 'a'; x <= 'z'; ++x) {
      for (char y = 'a'; y <= 'z'; ++y) {
        for (char z = 'a'; z <= 'z'; ++z) text += {x, y, z};
      }
    }
    return text;
  }();
  return std::string_view(runs).substr(
      static_cast<std::size_t>((a * 26 + b) * 26 + c) * kLetterRunSize, kLetterRunSize);
}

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
  static const DigitLetters classic = make(Keypad::kClassic), e161 = make(Keypad::kE161);
  return keypad == Keypad::kClassic ? classic : e161;
}

struct Run {
  int cost;
  std::string_view letters;
};

}  // namespace

void AddLetterRuns(std::string_view digits, Keypad keypad, Offensive offensive, bool* phrases,
                   std::vector<WordMatch>& matches) {
  static_assert(kLetterRunSize == 3);
  if (digits.size() != kLetterRunSpelled) return;
  const std::array<std::size_t, 2> places = {0, digits.size() - kLetterRunSize};
  const DigitLetters& pad = LettersOf(keypad);
  const std::size_t before = matches.size();
  for (const std::size_t start : places) {
    const std::string_view run = digits.substr(start, kLetterRunSize);
    if (std::any_of(run.begin(), run.end(), [](char d) { return d < '0' || d > '9'; })) continue;
    // Next to a word of the lists: the run at the start before one, the run
    // at the end after one.
    const bool beside_word =
        std::any_of(matches.begin(), matches.begin() + static_cast<std::ptrdiff_t>(before),
                    [&](const WordMatch& m) {
                      return start == 0 ? m.start == static_cast<int>(kLetterRunSize)
                                        : m.start + m.word.size() == start;
                    });
    if (!beside_word) continue;
    const std::string& x = pad.letters[static_cast<std::size_t>(run[0] - '0')];
    const std::string& y = pad.letters[static_cast<std::size_t>(run[1] - '0')];
    const std::string& z = pad.letters[static_cast<std::size_t>(run[2] - '0')];
    // The cheapest kLetterRunReadings of the runs not yet among the matches
    // there, in order of cost, then of their letters.
    std::array<Run, kLetterRunReadings> best;
    std::size_t kept = 0;
    for (const char a : x) {
      for (const char b : y) {
        for (const char c : z) {
          const Run candidate{InitialismLetterCost(a) + InitialismLetterCost(b) +
                                  InitialismLetterCost(c),
                              RunText(a - 'a', b - 'a', c - 'a')};
          const auto cheaper = [](const Run& r, const Run& s) {
            return r.cost != s.cost ? r.cost < s.cost : r.letters < s.letters;
          };
          if (kept == best.size() && !cheaper(candidate, best[kept - 1])) continue;
          if (offensive == Offensive::kLeftOut && IsOffensiveWord(candidate.letters)) continue;
          std::size_t at = std::min(kept, best.size() - 1);
          best[at] = candidate;
          kept = std::min(kept + 1, best.size());
          for (; at > 0 && cheaper(best[at], best[at - 1]); --at) std::swap(best[at], best[at - 1]);
        }
      }
    }
    for (std::size_t r = 0; r < kept; ++r) {
      if (phrases != nullptr && BeginsOffensivePhrase(best[r].letters)) *phrases = true;
      const int cost = kLetterRunCost + best[r].cost * kLetterRunWeight / 100;
      // The same letters from a list: read as letters where that is cheaper.
      const auto listed =
          std::find_if(matches.begin(), matches.begin() + static_cast<std::ptrdiff_t>(before),
                       [&](const WordMatch& m) {
                         return m.start == static_cast<int>(start) && m.word == best[r].letters;
                       });
      if (listed != matches.begin() + static_cast<std::ptrdiff_t>(before)) {
        if (cost < listed->cost) {
          listed->cost = cost;
          listed->letters = true;
        }
        continue;
      }
      matches.push_back({static_cast<int>(start), cost, best[r].letters, kNotModelled, true});
    }
  }
}

}  // namespace keylex
