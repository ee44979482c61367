// The spellings of numbers in small word lists, best first, found both ways:
// through the index (numbers read one by one) and the scanner (numbers known in
// advance). Both must give the same answers.
#include "search/spellings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "search/commonness.h"
#include "search/number_scanner.h"
#include "search/phone_number.h"
#include "search/word_entry.h"
#include "search/word_index.h"

namespace keylex {
namespace {

// Word lists as (text, level).
using Lists = std::vector<std::pair<std::string, int>>;

struct Way {
  Keypad keypad = Keypad::kE161;
  std::size_t max = 20;
  SpelledDigits spelled = SpelledDigits::kSubscriber;
};

std::vector<std::string> ThroughIndex(const std::string& typed, const Lists& lists, Way way) {
  const PhoneNumber number = ParsePhoneNumber(typed, way.keypad, way.spelled);
  WordIndex index(way.keypad, 1);
  for (const auto& [text, level] : lists) index.Add(text, level);
  index.Build();
  return BestSpellings(number, index.Matches(number.spelled()), way.max);
}

std::vector<std::string> ThroughScanner(const std::string& typed, const Lists& lists, Way way) {
  const PhoneNumber number = ParsePhoneNumber(typed, way.keypad, way.spelled);
  // A neighbour, unused, shares the trie.
  const std::vector<std::string> numbers = {"999", std::string(number.spelled())};
  NumberScanner scanner(way.keypad, numbers, 1);
  for (const auto& [text, level] : lists) scanner.Scan(text, level);
  return BestSpellings(number, scanner.Matches(1), way.max);
}

struct Case {
  const char* why;
  std::string number;
  Lists lists;
  std::vector<std::string> spellings;
  Way way = {};
};

void Check(const Case& c) {
  SCOPED_TRACE(std::string(c.why) + ": " + c.number);
  EXPECT_EQ(c.spellings, ThroughIndex(c.number, c.lists, c.way));
  EXPECT_EQ(c.spellings, ThroughScanner(c.number, c.lists, c.way));
}

constexpr Way kClassic = {Keypad::kClassic};

// The shapes vanity numbers take, each against the spellings it must beat.
TEST(SpellingsTest, ShapesPeopleUseComeBeforeFragments) {
  const Case cases[] = {
      {"seven letters before the same letters split, and before a word and digits",
       "266-8228",
       {{"contact\nboot\nact\ncat\n", 20}},
       {"CONTACT", "BOOT-ACT", "BOOT-CAT", "BOOT-228", "266-8-ACT", "266-8-CAT"}},
      {"two common words on the 3|4 split before one word and kept digits",
       "468-5865",
       {{"got\njunk\n", 10}},
       {"GOT-JUNK", "468-JUNK", "GOT-5865"}},
      {"the exchange kept and a word before words among digits (classic keypad)",
       "1-800-267-2001",
       {{"amp\nrazz\n", 35}},
       {"1-800-AMP-2001", "1-800-26-RAZZ-1"},
       kClassic},
      {"a digit for a word before a one-letter word",
       "422-6237",
       {{"cancer\ni\n", 10}},
       {"4-CANCER", "I-CANCER", "I-22-6237"}},
      {"the exchange kept and a word before fragments around it",
       "241-3673",
       {{"ford\nag\ni\na\n", 10}},
       {"241-FORD", "A-41-FORD", "AG-1-FORD", "2-I-1-FORD", "A-41-3673", "AG-1-3673", "A-I-1-FORD",
        "2-I-1-3673", "A-I-1-3673"}},
      {"a word then digits: FREE-411", "373-3411", {{"free\n", 10}}, {"FREE-411"}},
      {"the more common word first: CASH before BASH, both of level 20; two words before a word and digits",
       "227-4669",
       {{"bash\ncash\nnow\n", 20}},
       {"CASH-NOW", "BASH-NOW", "CASH-669", "BASH-669", "227-4-NOW"}},
      {"a word longer than the number is shown whole, after the one that fits",
       "266-8228",
       {{"contact\ncontacts\ncontacted\n", 20}},
       {"CONTACT", "CONTACTS", "CONTACTED"}},
      {"words that run past the end equally: in the order of their letters",
       "3673",
       {{"fordz\nfordb\nfordq\n", 80}},
       {"FORDB", "FORDQ", "FORDZ"}},
      {"at most three letters past the end, covering at least four digits",
       "628-8737",
       {{"mattress\nmattresses\nmattressmaker\nmatt\n", 35}},
       {"MATTRESS", "MATTRESSES", "MATT-737"}},
  };
  for (const Case& c : cases) Check(c);
}

// Which of two spellings comes first, both ways of searching: the ranking's
// order as behaviour, whatever the costs behind it.
TEST(SpellingsTest, WhichSpellingComesFirst) {
  const struct {
    const char* why;
    std::string number;
    Lists lists;
    std::string first, second;
  } cases[] = {
      {"where the letters agree, the word that goes on before a new one", "99899",
       {{"zz\nzzu\nuzz\n", 0}}, "ZZU-ZZ", "ZZ-UZZ"},
      {"likewise of the same two words (of one cost whatever the costs)", "999999",
       {{"zz\nzzzz\n", 0}}, "ZZZZ-ZZ", "ZZ-ZZZZ"},
      {"in a plain list a word the corpus lacks costs more than two common words", "8432274",
       {{"the\ncash\nuhebbqi\n", 0}}, "THE-CASH", "UHEBBQI"},
      {"words the corpus lacks cost more the higher their level", "2233",
       {{"bbee\n", 80}, {"aadd\n", 95}}, "BBEE", "AADD"},
      {"a common word that makes no pair with the word beside it costs as a rarer one", "464663",
       {{"in\nhome\n", 10}, {"imgome\n", 55}}, "IMGOME", "IN-HOME"},
      {"but not when it makes one", "8432273", {{"the\ncard\n", 10}, {"tidcard\n", 10}},
       "THE-CARD", "TIDCARD"},
      {"initialisms of one level in the order people say them, not of their letters", "2324636",
       {{"ADC\nAEC\nCDC\n", 60}, {"info\n", 10}}, "CDC-INFO", "ADC-INFO"},
      {"a phrase after the first digit kept alone pays in full past the end", "7232682",
       {{"a\nfantasy\npaean\n", 10}}, "PAEAN-82", "7-A-FANTASY"},
      {"a word said twice gains what the model gives the repeat", "7464746",
       {{"ring\nrings\ngo\n", 10}}, "RING-RING", "RINGS-GO"},
      {"a word the model lacks, said again running past the end, gains as a repeat", "227422274",
       {{"abpga\n", 10}, {"cbpg\n", 70}}, "ABPGA-ABPGA", "ABPGA-CBPG"},
      {"a word after the kept exchange that runs past the end, as after a pair's first word",
       "3479283", {{"wave\nwater\n", 10}}, "347-WATER", "347-WAVE"},
      {"an exchange of one digit three times kept whole before a word, not two words",
       "3333456", {{"fed\nfilm\n", 10}}, "333-FILM", "FED-FILM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.why) + ": " + c.number);
    for (const auto& spellings : {ThroughIndex(c.number, c.lists, {Keypad::kE161, 0}),
                                  ThroughScanner(c.number, c.lists, {Keypad::kE161, 0})}) {
      const auto first = std::find(spellings.begin(), spellings.end(), c.first);
      EXPECT_NE(spellings.end(), first) << ::testing::PrintToString(spellings);
      EXPECT_NE(spellings.end(), std::find(first, spellings.end(), c.second))
          << ::testing::PrintToString(spellings);
    }
  }
}

// Which digits are spelled, and how the rest of the number is written.
TEST(SpellingsTest, NumberKindsSpellTheSubscribersDigits) {
  const Lists lists = {{"flowers\ntut\ned\ncar\n", 10}};
  const Way every = {Keypad::kE161, 20, SpelledDigits::kEvery};
  const Case cases[] = {
      {"North American with 1", "1-800-356-9377", lists, {"1-800-FLOWERS"}},
      {"North American without 1", "800-356-9377", lists, {"800-FLOWERS"}},
      {"+1, separators as typed", "+1 800.356/9377", lists, {"+1 800-FLOWERS"}},
      {"bare digits get the usual grouping", "18003569377", lists, {"1-800-FLOWERS"}},
      {"bare, without 1", "8003569377", lists, {"800-FLOWERS"}},
      {"bare, with +1", "+18003569377", lists, {"+1-800-FLOWERS"}},
      {"a toll-free prefix stays digits", "1-888-356-9377", lists, {"1-888-FLOWERS"}},
      {"an area code stays digits", "1-227-356-9377", lists, {"1-227-FLOWERS"}},
      {"every digit spelled on request",
       "1-227-356-9377",
       lists,
       {"1-CAR-FLOWERS", "1-227-FLOWERS", "1-CAR-356-9377"},
       every},
      {"a parenthesis stays with its digits", "(800) 356-9377", lists, {"(800)-FLOWERS"}},
      {"letters count as their digits", "1-800-FLOWERS", lists, {"1-800-FLOWERS"}},
      {"a word typed past the end of a North American number",
       "1-888-MATTRESS",
       {{"mattress\ntut\n", 10}},
       {"1-888-MATTRESS"}},
      {"twelve digits typed: not North American, all spelled",
       "1-227-628-87377",
       {{"mattress\ncar\n", 10}},
       {"1-CAR-MATTRESS", "1-227-MATTRESS", "1-CAR-628-87377"}},
      {"seven digits: all spelled", "3569377", lists, {"FLOWERS"}},
      {"no trailing blank after a word", "3569377 ", lists, {"FLOWERS"}},
      {"no trailing separator after a word", "800 3569377.", lists, {"800-FLOWERS"}},
      {"trailing separators after a kept digit stay", "356-9377-3.", lists, {"FLOWERS-3."}},
      {"international: the country code stays digits", "+33 356 9377", lists, {"+33-FLOWERS"}},
      {"international, three-digit country code", "+353 356 9377", lists, {"+353-FLOWERS"}},
      {"international, one-digit country code", "+7 356 9377", lists, {"+7-FLOWERS"}},
      {"an extension stays as typed", "1-800-356-9377 x123", lists, {"1-800-FLOWERS x123"}},
      {"ext. and blanks", "800 356 9377 ext. 12", lists, {"800-FLOWERS ext. 12"}},
      {"an extension right after the digits", "3569377x5", lists, {"FLOWERSx5"}},
      {"an x after a letter is a letter", "FEDEX", {{"fedex\n", 50}}, {"FEDEX"}},
      {"an x after a letter is a letter, digits after it too",
       "555-BOX1",
       {{"any\n", 10}},
       {"555-ANY-1"}},
      // After a +, ten digits are a country code and its number, not North
      // American ones (that is +1 and ten digits).
      {"+ and ten digits: the country code stays", "+3312345678", {{"lost\n", 10}},
       {"+33-1234-LOST"}},
      {"44 is a two-digit country code", "+44 20 7946 0958", {{"a\n", 10}},
       {"+44-A-0 7946 0958"}},
      {"a bare country code gets a hyphen", "+442079460958", {{"who\n", 10}},
       {"+44-207-WHO-0958"}},
  };
  for (const Case& c : cases) Check(c);
}

// What counts as a word in the lists, both ways of searching.
TEST(SpellingsTest, ListEntriesMatchWithoutCaseOrApostrophes) {
  const Case cases[] = {
      {"capitals and an apostrophe", "1-800-366-4667", {{"Domino's\n", 50}}, {"1-800-DOMINOS"}},
      {"a contraction", "366-8", {{"don't\n", 10}}, {"DONT"}},
      {"the possessive of a word ending in s is left out", "628-8737", {{"mattress's\n", 35}}, {}},
      {"mixed case and all capitals",
       "33339-426",
       {{"FedEx\nIBM\n", 50}},
       {"FEDEX-426", "FEDEX-IBM", "33339-IBM"}},
      {"one word, once, in many forms",
       "3664667",
       {{"dominos\nDominos\nDOMINO'S\n", 50}},
       {"DOMINOS"}},
      {"two letters up to level 50", "69-46", {{"my\n", 50}, {"go\n", 55}}, {"MY-46"}},
      {"not words: digits, other punctuation, accented letters, a CR inside",
       "228",
       {{"ca3\nc-t\nc\xC3\xA9\nc\rt\nbat\r\nact", 10}},
       {"ACT", "BAT"}},
      {"a NUL in a line or alone, and a line of many letters",
       "228",
       {{std::string("ca\0t\n\0\nact\n", 11) + std::string(1000, 'a') + "\nbat", 10}},
       {"ACT", "BAT"}},
      {"the possessive of a word ending in s, in capitals", "4277", {{"GAS'S\ngas\n", 10}},
       {"GAS-7"}},
      {"no word: nothing", "0000", {{"cat\n", 0}}, {}},
      {"--max 1", "228", {{"cat\nbat\nact\n", 10}}, {"ACT"}, {Keypad::kE161, 1}},
  };
  for (const Case& c : cases) Check(c);
}

TEST(SpellingsTest, OfTheSingleLettersOnlyAIOAndUAreWords) {
  std::string letters;
  for (char c = 'a'; c <= 'z'; ++c) letters += std::string{c, '\n'};
  const Lists lists = {{letters, 10}};
  const Case cases[] = {
      {"A", "2", lists, {"A"}}, {"I", "4", lists, {"I"}},      {"O", "6", lists, {"O"}},
      {"U", "8", lists, {"U"}}, {"none on 3", "3", lists, {}}, {"none on 5", "5", lists, {}},
  };
  for (const Case& c : cases) Check(c);
}

TEST(SpellingsTest, BothKeypads) {
  const Lists lists = {{"quiz\nsky\n", 0}};
  const Case cases[] = {
      {"classic: Q and Z dial 0", "0840", lists, {"QUIZ"}, kClassic},
      {"classic: nothing on 7849", "7849", lists, {}, kClassic},
      {"e161: Q on 7, Z on 9", "7849", lists, {"QUIZ"}},
      {"e161: nothing on 0", "0840", lists, {}},
      {"both: S, K, Y", "759", lists, {"SKY"}},
      {"letters in the number dial on the chosen keypad", "QUIZ", lists, {"QUIZ"}},
  };
  for (const Case& c : cases) Check(c);
}

TEST(SpellingsTest, ALongNumberInAListOfManyWordsStaysWithinMax) {
  // Every 3-letter word of the letters on 2 and 3: 4^15 spellings would exist.
  std::string list;
  for (const char a : {'a', 'b', 'c'}) {
    for (const char b : {'a', 'b', 'c'}) {
      for (const char c : {'a', 'b', 'c'}) list += std::string{a, b, c, '\n'};
    }
  }
  const auto spellings = ThroughIndex("222222222222222", {{list, 0}}, kClassic);
  ASSERT_EQ(20u, spellings.size());
  for (const std::string& spelling : spellings) {
    EXPECT_EQ(15, std::count_if(spelling.begin(), spelling.end(), [](char c) { return c != '-'; }))
        << spelling;
  }
  EXPECT_EQ(spellings, ThroughScanner("222222222222222", {{list, 0}}, kClassic));
}

// (start, level, word) of each match in order, for comparing the two ways.
std::vector<std::tuple<int, int, std::string>> Found(const std::vector<WordMatch>& matches) {
  std::vector<std::tuple<int, int, std::string>> found;
  for (const WordMatch& m : matches) found.emplace_back(m.start, m.cost, std::string(m.word));
  std::sort(found.begin(), found.end());
  return found;
}

TEST(SpellingsTest, ScannerAndIndexFindTheSameWordsInLongLists) {
  // Lists longer than a few blocks of lines, the same lines shifted to every
  // offset of a block: words of the numbers next to lines that are not words
  // (capitals, digits, an apostrophe, a CR inside), prefixes of words,
  // two-letter words, CR LF ends and a last line without a newline.
  const std::vector<std::string> lines = {
      "paint",     "Paint",    "pain",    "pa",    "paint's", "pai\rnt", "painter",
      "saint\r",   "ra",       "act",     "cat",   "ca",      "c",       "",
      "bat3",      "boot",     "contact", "tact",  "xx",      "sky",     "Contacts",
      "contact's", "painters", "skyward", "sky's", "s'k'y",   "a",       "'"};
  const std::vector<std::string> numbers = {"7246837", "2668228", "759", "22"};
  for (std::size_t shift = 0; shift < 70; ++shift) {
    std::string list;
    for (int i = 0; i < 30; ++i) list += "yy\n";
    list += std::string(shift, 'y') + "\n";
    for (const std::string& line : lines) list += line + "\n";
    list += "cat";
    for (const std::size_t shortest : {2u, 3u}) {
      WordIndex index(Keypad::kClassic, shortest);
      index.Add(list, 10);
      index.Build();
      NumberScanner scanner(Keypad::kClassic, numbers, shortest);
      scanner.Scan(list, 10);
      for (std::size_t n = 0; n < numbers.size(); ++n) {
        SCOPED_TRACE(numbers[n] + ", shift " + std::to_string(shift) + ", shortest " +
                     std::to_string(shortest));
        const auto found = Found(scanner.Matches(n));
        // 22 holds two-letter words only.
        EXPECT_EQ(numbers[n] != "22" || shortest == 2, !found.empty());
        EXPECT_EQ(Found(index.Matches(numbers[n])), found);
      }
    }
  }
}

// Both ways of searching, on the edges of what they keep.
TEST(SpellingsTest, BothWaysAgreeOnTheEdges) {
  const auto both = [](const std::string& list, int level, const std::string& digits) {
    WordIndex index(Keypad::kE161, 1);
    index.Add(list, level);
    index.Build();
    NumberScanner scanner(Keypad::kE161, std::vector<std::string>{digits}, 1);
    scanner.Scan(list, level);
    const auto found = Found(scanner.Matches(0));
    EXPECT_EQ(Found(index.Matches(digits)), found);
    return found;
  };
  // The longest word kept has kLongestWord letters, through both ways.
  for (const std::size_t length : {kLongestWord - 1, kLongestWord, kLongestWord + 1}) {
    SCOPED_TRACE(length);
    const std::string word(length, 'a');
    const auto found = both("cat\n" + word + "\ndog\n", 10, std::string(length, '2'));
    EXPECT_EQ(length <= kLongestWord, std::any_of(found.begin(), found.end(), [&](const auto& f) {
                return std::get<2>(f) == word;
              }));
  }
  // A word that runs past the end covering three digits is found where a
  // word it could follow ends before them (BLUE-CROSS and A-CROSS, pairs of
  // the model; MATT-MATT, the same word again), not where none does.
  const auto cross = [](const auto& found, int start, const std::string& word) {
    return std::any_of(found.begin(), found.end(), [&](const auto& f) {
      return std::get<0>(f) == start && std::get<2>(f) == word;
    });
  };
  const struct {
    const char* digits;
    int start;
    const char* word;
    bool found;
  } overlong[] = {{"2583276", 4, "cross", true}, {"2222276", 4, "cross", true},
                  {"1111276", 4, "cross", false}, {"6288628", 4, "matt", true},
                  {"1118628", 4, "matt", false}};
  for (const auto& o : overlong) {
    SCOPED_TRACE(o.digits);
    EXPECT_EQ(o.found, cross(both("blue\ncross\nmatt\na\n", 10, o.digits), o.start, o.word));
  }
  // Many words that run past the end from one start, more than a look-up
  // takes in at once (AAAA and one to four letters of A, B and C after it,
  // 120 words, of which those four past the end are not kept), beside
  // words of other digits: found alike through both ways, all 39.
  {
    std::string list = "bead\nface\n";
    std::vector<std::string> tails = {""};
    for (int letters = 1; letters <= 4; ++letters) {
      std::vector<std::string> longer;
      for (const std::string& tail : tails) {
        for (const char c : {'a', 'b', 'c'}) longer.push_back(tail + c);
      }
      for (const std::string& tail : longer) list += "aaaa" + tail + "\n";
      tails = longer;
    }
    const auto found = both(list, 10, "2222");
    EXPECT_EQ(3 + 9 + 27, std::count_if(found.begin(), found.end(), [](const auto& f) {
                return std::get<0>(f) == 0 && std::get<2>(f).size() > 4;
              }));
  }
  // A word added first at a higher level keeps the lowest level it has.
  for (const bool lower_first : {false, true}) {
    WordIndex index(Keypad::kE161, 1);
    // A word the language model lacks, whose cost is its level's.
    std::vector<std::pair<std::string, int>> lists = {{"abpg\n", 80}, {"abpg\n", 10}};
    if (lower_first) std::swap(lists[0], lists[1]);
    for (const auto& [text, level] : lists) index.Add(text, level);
    index.Build();
    NumberScanner scanner(Keypad::kE161, std::vector<std::string>{"2274"}, 1);
    for (const auto& [text, level] : lists) scanner.Scan(text, level);
    const auto expected =
        std::vector{std::tuple<int, int, std::string>(0, UncountedWordCost(10), "abpg")};
    EXPECT_EQ(expected, Found(index.Matches("2274")));
    EXPECT_EQ(expected, Found(scanner.Matches(0)));
  }
}

// Every spelling of `digits` (all of them spelled, typed without separators)
// made from `matches`, best first, worked out the slow way: every path of kept
// digits and words is costed by the charges of spellings.h (a word that runs
// past the end covering fewer than kShortestOverlongCover digits only after
// a word it makes a pair with), and all of them are sorted by cost, words and the order of
// their letters.
std::vector<std::string> EverySpellingSorted(const std::string& digits,
                                             const std::vector<WordMatch>& matches) {
  const int length = static_cast<int>(digits.size());
  struct Path {
    std::vector<int> segments;  // each a match, or -1 for a kept digit
    int cost = 0, words = 0;
    // Position by position: the letter or digit, twice, plus 1 where a
    // segment starts (the same letter going on ranks first); then the
    // letters of the last segment.
    std::vector<int> order;
    std::string last;
    std::string text;
  };
  // The cost of a path's segments: each word's own charges, and before the
  // next segment the break between digits and a word, or the backoff less
  // the gain of the pair it makes with the next word.
  // The gain of a word `first` before `second` (-1: the first digit, read
  // as a word); 0 for no pair.
  const auto gain_of = [&](int first, int second) {
    const WordMatch& after = matches[static_cast<std::size_t>(second)];
    if (first < 0) {
      return after.word.size() >= kShortestDigitPairWord
                 ? DigitPairGain(digits[0], after.model) * kDigitWordWeight / 100
                 : 0;
    }
    const WordMatch& match = matches[static_cast<std::size_t>(first)];
    if (after.word != match.word) return PairGain(match.model, after.model) * kPairWeight / 100;
    return std::max(kRepeatedWordGain, RepeatGain(match.model) * kPairWeight / 100);
  };
  const auto cost_of = [&](const std::vector<int>& segments) {
    int cost = 0, position = 0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
      const int next = i + 1 < segments.size() ? segments[i + 1] : -2;
      if (segments[i] < 0) {
        int digit = kKeptDigit;
        if (next >= 0 && position + 1 != length - 4) {
          digit += position + 1 == 1 ? kUnreadDigit : kOddBreak;
        }
        // The first digit read as a word before a word it makes a pair with
        // pays no break.
        if (position == 0 && next >= 0) {
          const int gain = gain_of(-1, next);
          if (gain > 0) digit = std::max(0, kKeptDigit - gain);
        }
        // The exchange of seven digits kept whole, one digit three times.
        if (position == 1 && next == -1 && segments[0] == -1 && length == kSubscriberDigits &&
            digits[0] == digits[1] && digits[1] == digits[2]) {
          digit -= kRepeatedExchangeGain;
        }
        cost += digit;
        position += 1;
        continue;
      }
      const WordMatch& match = matches[static_cast<std::size_t>(segments[i])];
      const int covered = std::min(length - position, static_cast<int>(match.word.size()));
      const int before = i == 0 ? -2 : segments[i - 1];
      const bool paired_before = (before >= 0 || (before == -1 && i == 1)) &&
                                 gain_of(before, segments[i]) > 0;
      // The second word of a pair pays less for its letters past the end,
      // unless those up to the end are a word there or the pair starts at
      // the second digit.
      const bool ends_in_word = std::any_of(matches.begin(), matches.end(), [&](const WordMatch& m) {
        return m.start == position && m.word == match.word.substr(0, covered);
      });
      const bool starts_late = before >= 0 && matches[static_cast<std::size_t>(before)].start == 1;
      // So does a word on the last four after a kept digit (347-WATER), but
      // not on a number of fewer than six digits.
      const bool after_digits = before == -1 && position == length - 4 && position >= 2;
      const int past_letter = (paired_before && !starts_late) || after_digits
                                  ? (ends_in_word ? kOverrunLetter : kPairOverrunLetter)
                                  : kOverrunLetter;
      int word = match.cost + kWordCost + (static_cast<int>(match.word.size()) - covered) * past_letter;
      position += covered;
      if (next == -1 && position != length - 3 && position != length - 4) {
        word += position == length - 1 ? kLastDigitAlone : kOddBreak;
      }
      // A word that pairs with neither word next to it (nor with the first
      // digit before it) costs at least kLeastLoneWordCost.
      const int gain = next >= 0 ? gain_of(segments[i], next) : 0;
      if (!paired_before && gain == 0) word += std::max(0, kLeastLoneWordCost - match.cost);
      if (next >= 0) {
        word = std::max(0, word + BackoffCost(match.model) * kBackoffWeight / 100 - gain);
      }
      cost += word;
    }
    return cost;
  };
  std::vector<Path> paths;
  const auto extend = [&](auto& self, Path path, int position, bool after_word) -> void {
    if (position == length) {
      path.cost = cost_of(path.segments);
      if (path.words > 0) paths.push_back(path);
      return;
    }
    // A kept digit.
    Path digit = path;
    digit.segments.push_back(-1);
    digit.order.push_back(2 * digits[position] + 1);
    digit.last.clear();
    digit.text += std::string(after_word ? "-" : "") + digits[position];
    self(self, digit, position + 1, false);
    for (std::size_t m = 0; m < matches.size(); ++m) {
      const WordMatch& match = matches[m];
      if (match.start != position) continue;
      Path word = path;
      const int covered = std::min(length - position, static_cast<int>(match.word.size()));
      if (covered < static_cast<int>(match.word.size()) &&
          covered < static_cast<int>(kShortestOverlongCover)) {
        // Only after a word it makes a pair with.
        if (!after_word) continue;
        const WordMatch& before = matches[static_cast<std::size_t>(path.segments.back())];
        if (before.word != match.word && PairGain(before.model, match.model) == 0) continue;
      }
      word.segments.push_back(static_cast<int>(m));
      word.words += 1;
      std::string capitals(match.word);
      for (char& c : capitals) c = static_cast<char>(c - 'a' + 'A');
      for (int i = 0; i < covered; ++i) word.order.push_back(2 * capitals[i] + (i == 0 ? 1 : 0));
      word.last = capitals;
      word.text += (position > 0 ? "-" : "") + capitals;
      self(self, word, position + covered, true);
    }
  };
  extend(extend, Path{}, 0, false);
  std::sort(paths.begin(), paths.end(), [](const Path& a, const Path& b) {
    return std::tuple(a.cost, a.words, a.order, a.last.size(), a.last) <
           std::tuple(b.cost, b.words, b.order, b.last.size(), b.last);
  });
  std::vector<std::string> texts;
  for (const Path& path : paths) texts.push_back(path.text);
  return texts;
}

// A digit read as a word pairs as the best of its readings does, whichever
// digits were asked for before it on the thread (each digit's readings are
// looked up when it is first met).
TEST(SpellingsTest, ADigitPairsAsItsBestReading) {
  const struct {
    char digit;
    std::vector<const char*> readings;
  } kDigits[] = {{'4', {"for", "four"}}, {'2', {"to", "too", "two"}}, {'8', {"ate", "eight"}},
                 {'1', {"one", "won"}},  {'0', {"zero", "oh"}},       {'4', {"for", "four"}}};
  int pairing = 0;
  for (const char* second : {"you", "be", "the", "day", "me", "sale"}) {
    const std::uint16_t model = ModelledWord(second);
    ASSERT_NE(kNotModelled, model) << second;
    for (const auto& [digit, readings] : kDigits) {
      int best = 0;
      for (const char* reading : readings) {
        best = std::max(best, PairGain(ModelledWord(reading), model));
      }
      EXPECT_EQ(best, DigitPairGain(digit, model)) << digit << " " << second;
      pairing += best > 0;
    }
  }
  EXPECT_GT(pairing, 6);  // the pairs above are the model's, not all zeros
  EXPECT_EQ(0, DigitPairGain('7', kNotModelled));
}

// Words of equal cost (of one level and not in the language model, or
// joined in different ways to the same cost), words running past the end and
// the kept digits between them give many spellings of one rank, whose order
// only the letters decide; any number asked for gets the first of all of them,
// whether as strings or written out. A first 2 kept is read as TO, TOO or
// TWO before ADD, BAD or CAFE; FACED and FACADE run past the end after a kept
// exchange (222-FACED, as FACE, pays in full).
TEST(SpellingsTest, TheFirstSpellingsAreTheFirstOfAllInOrder) {
  const std::string list =
      "abd\nbcf\ncbe\nace\nbad\ncad\nbe\nad\nab\nac\nba\nca\na\nadd\nbead\nbeef\n"
      "cafe\nface\nfade\nabe\nbade\nbeaded\nfaced\nfacade\nfacades\n";
  const std::vector<std::pair<std::string, int>> lists = {{list, 60}, {"bad\nace\nbee\n", 10}};
  ASSERT_GT(DigitPairGain('2', ModelledWord("add")), 0);
  WordIndex index(Keypad::kE161, 1);
  for (const auto& [text, level] : lists) index.Add(text, level);
  index.Build();
  for (const std::string digits :
       {"2232", "223323", "3223233", "2223223", "322322", "223223", "2223222"}) {
    SCOPED_TRACE(digits);
    const PhoneNumber number = ParsePhoneNumber(digits, Keypad::kE161, SpelledDigits::kEvery);
    const std::vector<WordMatch> matches = index.Matches(number.spelled());
    const std::vector<std::string> all = EverySpellingSorted(digits, matches);
    ASSERT_GT(all.size(), 5u);
    EXPECT_EQ(all, BestSpellings(number, matches, 0));
    for (const std::size_t max : {std::size_t{1}, std::size_t{2}, std::size_t{3}, all.size() / 2,
                                  all.size() - 1, all.size(), all.size() + 1}) {
      SCOPED_TRACE(max);
      const std::vector<std::string> first(all.begin(), all.begin() + std::min(max, all.size()));
      EXPECT_EQ(first, BestSpellings(number, matches, max));
      std::string text = "before\n", expected = text;
      for (const std::string& spelling : first) expected += digits + ": " + spelling + "\n";
      bool more = false;
      EXPECT_EQ(first.size(),
                AppendBestSpellings(number, matches, max, digits + ": ", text, &more));
      EXPECT_EQ(expected, text);
      EXPECT_EQ(max < all.size(), more);
    }
  }
  // A number with no digit to spell has no spelling, even right after one
  // that had more than were asked for.
  PhoneNumber none = ParsePhoneNumber("2232", Keypad::kE161, SpelledDigits::kEvery);
  EXPECT_EQ(1u, BestSpellings(none, index.Matches(none.spelled()), 1).size());
  none.first_spelled = none.digits.size();
  EXPECT_EQ(std::vector<std::string>(), BestSpellings(none, {}, 1));
}

// Common words, many of which make pairs in the model, in numbers ranked one
// after another: the best 20 of each are the first 20 of all, whatever the
// numbers before it left in the ranking's work space and in its cache of the
// model's pairs (where some of these words share a place).
TEST(SpellingsTest, NumbersOneAfterAnotherGetTheFirstOfAll) {
  const std::string list =
      "the\nof\nand\nto\nin\nis\nit\nyou\nthat\nhe\nwas\nfor\non\nare\nwith\nas\nhis\nthey\n"
      "be\nat\none\nhave\nthis\nfrom\nor\nhad\nby\nnot\nbut\nwhat\nall\nwere\nwe\nwhen\nyour\n"
      "can\nsaid\nthere\nuse\nan\neach\nshe\nsure\nabout\nadded\ndo\nhow\nif\nwill\nup\nout\n"
      "many\nthen\nthem\nso\nsome\nher\nmake\nlike\nhim\ninto\ntime\nhas\nlook\ntwo\nmore\ngo\n"
      "see\nno\nway\ncould\nmy\nthan\nfirst\nbeen\ncall\nwho\nnow\nfind\nlong\ndown\nday\ndid\n"
      "get\ncome\nmade\nmay\npart\na\ni\n";
  WordIndex index(Keypad::kE161, 1);
  index.Add(list, 10);
  index.Build();
  std::uint32_t seed = 24;
  // The matches looked up into one vector, number after number, as a batch
  // does: the same as a fresh look-up's, whatever it held before.
  std::vector<WordMatch> kept;
  // First a common word running past the end after the kept exchange
  // (223-ABOUT), which still pays a lone word's least cost.
  const std::vector<std::string> chosen = {"2232268"};
  for (int n = 0; n < 400; ++n) {
    std::string digits;
    for (int d = 0; d < 7 + n % 4; ++d) {
      seed = seed * 1103515245u + 12345u;
      digits += static_cast<char>('2' + (seed >> 16) % 8);
    }
    if (static_cast<std::size_t>(n) < chosen.size()) digits = chosen[static_cast<std::size_t>(n)];
    SCOPED_TRACE(digits);
    const PhoneNumber number = ParsePhoneNumber(digits, Keypad::kE161, SpelledDigits::kEvery);
    const std::vector<WordMatch> matches = index.Matches(number.spelled());
    index.Matches(number.spelled(), Offensive::kIncluded, nullptr, kept);
    EXPECT_EQ(Found(kept), Found(matches));
    std::vector<std::string> all = EverySpellingSorted(digits, matches);
    all.resize(std::min<std::size_t>(all.size(), 20));
    EXPECT_EQ(all, BestSpellings(number, matches, 20));
  }
}

// A first word of the model before the lowest and the highest numbered
// second word of its pairs (the ends of the range a word after it is
// checked against first), in the common words of scowl's smallest list:
// the spellings are all of them in order, as the slow way ranks them.
TEST(SpellingsTest, TheEndsOfAWordsPairsMakeTheirPairs) {
  std::ifstream in("/usr/share/dict/scowl/english-words.10");
  if (!in) GTEST_SKIP() << "no scowl list";
  std::map<std::uint16_t, std::string> words;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || !std::all_of(line.begin(), line.end(), [](char c) {
          return c >= 'a' && c <= 'z';
        })) {
      continue;
    }
    if (const std::uint16_t id = ModelledWord(line); id != kNotModelled) words[id] = line;
  }
  int checked = 0;
  for (const auto& [id, first] : words) {
    const PairList pairs = PairsOf(id);
    if (pairs.size < 2) continue;
    for (const std::uint16_t end : {pairs.seconds[0], pairs.seconds[pairs.size - 1]}) {
      const auto second = words.find(end);
      if (second == words.end()) continue;
      const std::string digits =
          DialWord(Keypad::kE161, first) + DialWord(Keypad::kE161, second->second);
      if (digits.size() > 12) continue;
      SCOPED_TRACE(first + " " + second->second);
      WordIndex index(Keypad::kE161, 1);
      index.Add(first + "\n" + second->second + "\n", 10);
      index.Build();
      const PhoneNumber number = ParsePhoneNumber(digits, Keypad::kE161, SpelledDigits::kEvery);
      const std::vector<WordMatch> matches = index.Matches(number.spelled());
      EXPECT_EQ(EverySpellingSorted(digits, matches), BestSpellings(number, matches, 0));
      ++checked;
    }
  }
  EXPECT_GT(checked, 20);
}

// Two digit strings with one hash: each still finds its own word.
TEST(WordIndexTest, DigitStringsWhoseHashesCollide) {
  const auto hash = [](std::string_view digits) {
    std::uint32_t h = kDigitHashStart;
    for (const char d : digits) h = ContinueDigitHash(h, static_cast<unsigned>(d - '0'));
    return h;
  };
  ASSERT_EQ(hash("246678427"), hash("3323537283"));
  ASSERT_EQ("246678427", DialWord(Keypad::kClassic, "agnostics"));
  ASSERT_EQ("3323537283", DialWord(Keypad::kClassic, "decelerate"));
  WordIndex index(Keypad::kClassic, 1);
  index.Add("agnostics\ndecelerate\n", 50);
  index.Build();
  for (const auto& [digits, word] :
       {std::pair("246678427", "agnostics"), std::pair("3323537283", "decelerate")}) {
    const auto found = Found(index.Matches(digits));
    ASSERT_EQ(1u, found.size()) << digits;
    EXPECT_EQ(word, std::get<2>(found[0]));
  }
}

// Every word of the model's table is found, the first and the last included,
// and commoner words cost less.
TEST(CommonnessTest, ModelledWordsCostLessTheCommonerTheyAre) {
  EXPECT_LT(WordCost("the", 95), WordCost("cash", 95));
  EXPECT_LT(WordCost("cash", 95), UncountedWordCost(10));
  EXPECT_EQ(UncountedWordCost(20), WordCost("abpg", 20));
  EXPECT_LT(UncountedWordCost(10), UncountedWordCost(70));
  EXPECT_LT(UncountedWordCost(70), UncountedWordCost(95));
  EXPECT_LT(WordCost("a", 95), UncountedWordCost(10));  // the first entry
  EXPECT_LT(WordCost("zyuganovs", 95), UncountedWordCost(10));  // the last entry
  EXPECT_EQ(UncountedWordCost(10), WordCost("zyuganovss", 10));
  EXPECT_EQ(UncountedWordCost(10), WordCost("", 10));
  EXPECT_EQ(kNotModelled, ModelledWord("abpg"));
  // An initialism costs less than a rare word of any level; one the model
  // knows costs no more than the model says.
  EXPECT_LT(UncountedWordCost(kInitialismLevel), UncountedWordCost(10));
  EXPECT_LE(WordCost("fbi", kInitialismLevel), WordCost("fbi", 50));
  // An initialism's level is a tenth of its list's, and those of the rarer
  // lists cost more, though less than a rare word.
  const struct {
    const char* line;
    int level, kept;
  } entries[] = {{"IBM", 50, 5},     {"ATT", 95, 9},  {"USA", 10, 1},   {"CDC\r", 60, 6},
                 {"Ibm", 50, 50},    {"ibm", 50, 50}, {"I", 10, 10},   {"ABCDEF", 95, 95},
                 {"IBM", 0, 0},      {"A-B", 40, 40}};
  for (const auto& e : entries) EXPECT_EQ(e.kept, EntryLevel(e.line, e.level)) << e.line;
  EXPECT_EQ(UncountedWordCost(EntryLevel("IBM", 10)), UncountedWordCost(EntryLevel("IBM", 70)));
  EXPECT_LT(UncountedWordCost(EntryLevel("IBM", 70)), UncountedWordCost(EntryLevel("IBM", 80)));
  EXPECT_LT(UncountedWordCost(EntryLevel("IBM", 80)), UncountedWordCost(EntryLevel("IBM", 95)));
  EXPECT_LT(UncountedWordCost(EntryLevel("IBM", 95)), UncountedWordCost(10));
  // Initialisms of one level cost by how often the model's transcripts say
  // their letters one after another: IBM (which it holds only so), CDC and
  // USA less than ADC, AEC and AFB; all near their level's cost, below a
  // rare word's.
  const struct {
    const char *said, *rarer;
  } initialisms[] = {{"ibm", "afb"}, {"cdc", "aec"}, {"usa", "adc"}};
  for (const auto& i : initialisms) {
    EXPECT_LT(LetterChainCost(i.said), LetterChainCost(i.rarer)) << i.said;
    EXPECT_LT(WordCost(i.said, kInitialismLevel), WordCost(i.rarer, kInitialismLevel)) << i.said;
    for (const char* letters : {i.said, i.rarer}) {
      for (const int level : {kInitialismLevel, kRarestInitialismLevel}) {
        EXPECT_NEAR(UncountedWordCost(level), InitialismCost(letters, level), 150) << letters;
        EXPECT_LT(WordCost(letters, level), UncountedWordCost(10)) << letters;
      }
    }
  }
  EXPECT_EQ(kNotModelled, ModelledWord("ibm"));
  EXPECT_EQ(InitialismCost("ibm", kInitialismLevel), WordCost("ibm", kInitialismLevel));
  // Of two initialisms whose letters the model says alike, the one it also
  // holds as a word (a name said as one) costs less.
  EXPECT_NE(kNotModelled, ModelledWord("cdc"));
  EXPECT_EQ(LetterChainCost("cdc"), LetterChainCost("ibm"));
  EXPECT_LT(WordCost("cdc", kInitialismLevel), WordCost("ibm", kInitialismLevel));
}

// The filter before the pair table lets every pair the table keeps through
// and rules out most of the others.
TEST(CommonnessTest, ThePairFilterPassesEveryPairAndFewOthers) {
  std::size_t pairs = 0, others = 0, passed = 0;
  for (std::uint32_t first = 0; first < kNotModelled; ++first) {
    const PairList list = PairsOf(static_cast<std::uint16_t>(first));
    for (std::size_t p = 0; p < list.size; ++p) {
      ASSERT_TRUE(MayPair(static_cast<std::uint16_t>(first), list.seconds[p])) << first;
      ++pairs;
      // The next word after each second word, when the table does not keep it.
      const auto other = static_cast<std::uint16_t>(list.seconds[p] + 1);
      if (list.GainOf(other) == 0) {
        ++others;
        passed += MayPair(static_cast<std::uint16_t>(first), other);
      }
    }
  }
  EXPECT_GT(pairs, 10000u);
  EXPECT_LT(passed * 10, others);
}

// The pairs the table must order: the likelier phrase of two spellings of
// the same digits (or of one start) costs less, by the chain of the words'
// costs, the backoff and the pair's gain.
TEST(CommonnessTest, ThePairTableOrdersPhrases) {
  const auto phrase = [](std::string_view first, std::string_view second) {
    const std::uint16_t a = ModelledWord(first), b = ModelledWord(second);
    EXPECT_NE(kNotModelled, a) << first;
    EXPECT_NE(kNotModelled, b) << second;
    return WordCost(first, 10) + BackoffCost(a) + WordCost(second, 10) - PairGain(a, b);
  };
  const struct {
    const char *likely_first, *likely_second, *other_first, *other_second;
  } cases[] = {
      {"red", "cross", "see", "arms"},     // 733-27677
      {"id", "theft", "he", "theft"},      // 43-84338
      {"get", "results", "get", "rest"},   // 438-7378...
      {"call", "now", "call", "new"},      // 2255-669, 2255-639
      {"cash", "now", "cash", "mow"},      // 2274-669
  };
  for (const auto& c : cases) {
    EXPECT_LT(phrase(c.likely_first, c.likely_second), phrase(c.other_first, c.other_second))
        << c.likely_first << " " << c.likely_second;
  }
  // A word said twice, by its own table: the model's repeat of a word past
  // the pairs' cut, none for a short word or one it lacks.
  const std::uint16_t ring = ModelledWord("ring");
  EXPECT_LT(WordCost("ring", 10) + BackoffCost(ring) + WordCost("ring", 10) - RepeatGain(ring),
            phrase("rings", "go"));  // 7464-746...
  EXPECT_EQ(0, PairGain(ring, ring));
  EXPECT_NE(kNotModelled, ModelledWord("ko"));  // which the model says twice
  EXPECT_EQ(0, RepeatGain(ModelledWord("ko")));
  EXPECT_EQ(0, RepeatGain(kNotModelled));
  EXPECT_GT(PairGain(ModelledWord("red"), ModelledWord("cross")), 0);
  EXPECT_EQ(0, PairGain(ModelledWord("see"), ModelledWord("arms")));
  EXPECT_EQ(0, PairGain(kNotModelled, ModelledWord("arms")));
  // A digit is read as its name and the words that sound like it.
  const struct {
    char digit;
    const char* second;
    bool pairs;
  } digits[] = {{'4', "cancer", true}, {'4', "kids", true}, {'9', "months", true},
                {'2', "face", true},   {'5', "cancer", false}, {'0', "cancer", false}};
  for (const auto& d : digits) {
    EXPECT_EQ(d.pairs, DigitPairGain(d.digit, ModelledWord(d.second)) > 0)
        << d.digit << " " << d.second;
  }
  EXPECT_EQ(DigitPairGain('4', ModelledWord("cancer")),
            PairGain(ModelledWord("for"), ModelledWord("cancer")));
  EXPECT_EQ(0, DigitPairGain('4', kNotModelled));
  EXPECT_EQ(0, DigitPairGain('-', ModelledWord("cancer")));
}

TEST(PhoneNumberTest, DigitsAndTheSeparatorsAroundThem) {
  const PhoneNumber n = ParsePhoneNumber("(80) 1-z", Keypad::kClassic);
  EXPECT_EQ("8010", n.digits);
  EXPECT_EQ((std::vector<std::string>{"(", "", ") ", "-", ""}), n.gaps);
}

TEST(PhoneNumberTest, NamesTheCharacterItCannotUse) {
  const struct {
    std::string typed;
    std::string message;
  } cases[] = {
      {"1-800-$", "invalid character '$' in number '1-800-$'"},
      {"12,3", "invalid character ',' in number '12,3'"},
      {"12\t3", "invalid character byte 0x09 in number '12\t3'"},
      {"caf\xC3\xA9", "invalid character byte 0xC3 in number 'caf\xC3\xA9'"},
      {"", "no digit in number ''"},
      {"(-)", "no digit in number '(-)'"},
      {"+33", "nothing to spell in '+33': a country code stays digits (--every-digit spells it)"},
      {"+354", "nothing to spell in '+354': a country code stays digits (--every-digit spells it)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    try {
      ParsePhoneNumber(c.typed, Keypad::kClassic);
      ADD_FAILURE() << "accepted";
    } catch (const SearchError& error) {
      EXPECT_EQ(c.message, error.what());
    }
  }
}

TEST(KeypadTest, DialWordOnBothKeypads) {
  EXPECT_EQ("6833467", DialWord(Keypad::kClassic, "muffins"));
  EXPECT_EQ("0840", DialWord(Keypad::kClassic, "QUIZ"));
  EXPECT_EQ("7849", DialWord(Keypad::kE161, "quiz"));
  EXPECT_EQ("1-800-3569377", DialWord(Keypad::kClassic, "1-800-flowers"));
  EXPECT_EQ("69 227 \xE9!", DialWord(Keypad::kClassic, "My car \xE9!"));
  EXPECT_EQ("22233344455566677778889999", DialWord(Keypad::kE161, "abcdefghijklmnopqrstuvwxyz"));
  EXPECT_EQ(Keypad::kE161, KeypadNamed("e161"));
  EXPECT_EQ(std::nullopt, KeypadNamed("E161"));
}

TEST(WordIndexTest, CountsEachWordOnce) {
  WordIndex index(Keypad::kClassic, 3);
  index.Add("cat\nact\nCat\nno\nc'at\n", 10);
  index.Add("act\nbat\n", 20);
  index.Build();
  EXPECT_EQ(3u, index.size());
  EXPECT_TRUE(index.Matches("0000").empty());
}

}  // namespace
}  // namespace keylex
