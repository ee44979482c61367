// The readings of spelled digits as initialisms no list holds: where they
// stand, how many, what they cost, and how they meet the lists' own words.
#include "search/letter_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "search/commonness.h"
#include "search/keypad.h"

namespace keylex {
namespace {

int LettersCost(std::string_view letters) {
  int cost = kLetterRunCost * 100;
  for (const char c : letters) cost += InitialismLetterCost(c) * kLetterRunWeight;
  return cost / 100;
}

// The places runs stand at in a subscriber's seven digits: the start before
// a word, the end after one.
TEST(LetterRunsTest, StandAtTheStartBeforeAWordAndAtTheEndAfterOne) {
  const struct {
    const char* digits;
    std::vector<WordMatch> words;
    std::vector<int> starts;  // each place's start, once
  } kCases[] = {
      {"2255288", {{0, 500, "call"}}, {4}},  // CALL-ATT
      {"7864636", {{3, 500, "info"}}, {0}},  // STM-INFO
      {"2255288", {{0, 500, "call"}, {3, 500, "5288"}}, {0, 4}},
      {"22552288", {{0, 500, "calla"}, {3, 500, "52288"}}, {}},  // other lengths
      {"225528", {{3, 500, "528"}}, {}},
      {"2255288", {{1, 500, "al"}, {5, 500, "88"}}, {}},  // no word beside either place
      {"2015288", {{0, 500, "2015"}, {3, 500, "5288"}}, {4}},  // a digit without letters
      {"228", {}, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.digits);
    std::vector<WordMatch> matches = c.words;
    AddLetterRuns(c.digits, Keypad::kE161, Offensive::kLeftOut, nullptr, matches);
    std::vector<int> starts;
    for (std::size_t i = c.words.size(); i < matches.size(); ++i) {
      const WordMatch& m = matches[i];
      EXPECT_TRUE(m.letters);
      EXPECT_EQ(kNotModelled, m.model);
      EXPECT_EQ(kLetterRunSize, m.word.size());
      EXPECT_EQ(std::string(c.digits).substr(m.start, 3), DialWord(Keypad::kE161, m.word));
      EXPECT_EQ(LettersCost(m.word), m.cost) << m.word;
      if (starts.empty() || starts.back() != m.start) starts.push_back(m.start);
    }
    EXPECT_EQ(c.starts, starts);
    EXPECT_EQ(c.words.size() + c.starts.size() * kLetterRunReadings, matches.size());
  }
}

// A reading handed out stays where it is while more are made (the matches
// view its letters): numbers whose two places both make their readings for
// the first time, in a thread of their own (whose tables start empty), keep
// the letters of the first place when the second's are made.
TEST(LetterRunsTest, ReadingsStayWhereTheyAreAsMoreAreMade) {
  std::thread([] {
    for (int n = 0; n < 256; ++n) {
      // Two runs of digits with letters (2 to 9) met by no number before.
      std::string digits(7, '2');
      for (const auto& [at, value] : {std::pair{0, n}, std::pair{4, 511 - n}}) {
        for (int i = 0; i < 3; ++i) {
          digits[at + i] = static_cast<char>('2' + (value >> 3 * (2 - i) & 7));
        }
      }
      SCOPED_TRACE(digits);
      std::vector<WordMatch> matches = {{0, 500, "abcd"}, {3, 500, "defg"}};
      AddLetterRuns(digits, Keypad::kE161, Offensive::kIncluded, nullptr, matches);
      ASSERT_EQ(2 + 2 * kLetterRunReadings, matches.size());
      for (std::size_t i = 2; i < matches.size(); ++i) {
        EXPECT_EQ(digits.substr(matches[i].start, 3), DialWord(Keypad::kE161, matches[i].word));
      }
    }
  }).join();
}

// Each place offers its cheapest runs, cheapest first: no run it leaves out
// costs less than one it offers.
TEST(LetterRunsTest, OffersTheCheapestRuns) {
  std::vector<WordMatch> matches = {{0, 500, "call"}};
  AddLetterRuns("2255288", Keypad::kE161, Offensive::kLeftOut, nullptr, matches);
  int dearest = 0;
  for (const WordMatch& m : matches) {
    if (m.start == 4) dearest = std::max(dearest, m.cost);
  }
  for (const char a : std::string("abc")) {
    for (const char b : std::string("tuv")) {
      for (const char c : std::string("tuv")) {
        const std::string run{a, b, c};
        const bool offered = std::any_of(matches.begin(), matches.end(), [&](const WordMatch& m) {
          return m.start == 4 && m.word == run;
        });
        if (!offered) {
          EXPECT_GE(LettersCost(run), dearest) << run;
        }
      }
    }
  }
  EXPECT_TRUE(std::any_of(matches.begin(), matches.end(),
                          [](const WordMatch& m) { return m.start == 4 && m.word == "att"; }));
}

// A list's word with the same letters stands once: at its own cost when that
// is lower, else at the run's, read as letters.
TEST(LetterRunsTest, ListedLettersStandOnce) {
  for (const int listed_cost : {100, 30000}) {
    SCOPED_TRACE(listed_cost);
    std::vector<WordMatch> matches = {{4, listed_cost, "att", kNotModelled}, {0, 500, "call"}};
    AddLetterRuns("2255288", Keypad::kE161, Offensive::kLeftOut, nullptr, matches);
    const auto count = std::count_if(matches.begin(), matches.end(), [](const WordMatch& m) {
      return m.start == 4 && m.word == "att";
    });
    EXPECT_EQ(1, count);
    EXPECT_EQ(listed_cost == 100 ? 100 : LettersCost("att"), matches[0].cost);
    EXPECT_EQ(listed_cost != 100, matches[0].letters);
  }
}

// An exchange of 277 reads as ASS only when offensive words are asked for;
// without them the place still offers as many runs.
TEST(LetterRunsTest, OffensiveRunsOnlyWhenAsked) {
  for (const Offensive offensive : {Offensive::kLeftOut, Offensive::kIncluded}) {
    std::vector<WordMatch> matches = {{3, 500, "1234"}};
    AddLetterRuns("2771234", Keypad::kE161, offensive, nullptr, matches);
    EXPECT_EQ(1 + kLetterRunReadings, matches.size());
    const bool ass = std::any_of(matches.begin(), matches.end(),
                                 [](const WordMatch& m) { return m.word == "ass"; });
    EXPECT_EQ(offensive == Offensive::kIncluded, ass);
  }
}

}  // namespace
}  // namespace keylex
