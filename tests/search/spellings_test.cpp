// The spellings of numbers in small word lists, best first, found both ways:
// through the index (numbers read one by one) and the scanner (numbers known in
// advance). Both must give the same answers.
#include "search/spellings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "search/number_scanner.h"
#include "search/phone_number.h"
#include "search/word_index.h"

namespace keylex {
namespace {

// Word lists as (text, level).
using Lists = std::vector<std::pair<std::string, int>>;

std::vector<std::string> ThroughIndex(const std::string& typed, const Lists& lists, Keypad keypad,
                                      std::size_t max) {
  const PhoneNumber number = ParsePhoneNumber(typed, keypad);
  WordIndex index(keypad, 3);
  for (const auto& [text, level] : lists) index.Add(text, level);
  index.Build();
  return BestSpellings(number, index.Matches(number.digits), max);
}

std::vector<std::string> ThroughScanner(const std::string& typed, const Lists& lists, Keypad keypad,
                                        std::size_t max) {
  const PhoneNumber number = ParsePhoneNumber(typed, keypad);
  const std::vector<std::string> numbers = {"999", number.digits};  // a neighbour, unused
  NumberScanner scanner(keypad, numbers, 3);
  for (const auto& [text, level] : lists) scanner.Scan(text, level);
  return BestSpellings(number, scanner.Matches(1), max);
}

struct Case {
  const char* why;
  std::string number;
  Lists lists;
  std::vector<std::string> spellings;
  Keypad keypad = Keypad::kClassic;
  std::size_t max = 20;
};

void Check(const Case& c) {
  SCOPED_TRACE(std::string(c.why) + ": " + c.number);
  EXPECT_EQ(c.spellings, ThroughIndex(c.number, c.lists, c.keypad, c.max));
  EXPECT_EQ(c.spellings, ThroughScanner(c.number, c.lists, c.keypad, c.max));
}

TEST(SpellingsTest, RankCoverageThenWordCountThenCommonnessThenText) {
  const Case cases[] = {
      {"whole word, then one word and digits, letters in byte order",
       "724-6837",
       {{"saint\npainter\npaint\n", 0}},
       {"PAINTER", "PAINT-37", "SAINT-37"}},
      {"more digits covered beats fewer words",
       "7246837",
       {{"paint\npain\nter\n", 0}},
       {"PAIN-TER", "PAINT-37", "PAIN-837", "7246-TER"}},
      {"common words first among equals",
       "1-800-468-5865",
       {{"got\nhot\njunk\n", 10}, {"gnu\n", 50}},
       {"1-800-GOT-JUNK", "1-800-HOT-JUNK", "1-800-GNU-JUNK", "1-800-468-JUNK", "1-800-GOT-5865",
        "1-800-HOT-5865", "1-800-GNU-5865"}},
      {"one rare word beats two common ones; the commoner pair first",
       "266-8228",
       {{"boot\nact\ncat\n", 10}, {"boo\ntabu\ncontact\n", 70}},
       {"CONTACT", "BOOT-ACT", "BOOT-CAT", "BOO-TABU"},
       Keypad::kClassic,
       4},
      {"the same letters split two ways: the longer first word first",
       "2668228",
       {{"boo\ntact\nboot\nact\n", 0}},
       {"BOOT-ACT", "BOO-TACT"},
       Keypad::kClassic,
       2},
      {"a word in two lists counts at its lower level, and once",
       "228",
       {{"cat\n", 10}, {"act\n", 35}, {"cat\n", 60}},
       {"CAT", "ACT"}},
      {"only small a-z entries of 3 letters or more, CR LF ends too",
       "228",
       {{"a\nab\nCab\nact's\ncaf\xC3\xA9\nbat\r\ncav\n", 0}},
       {"BAT", "CAV"}},
      {"no word: nothing", "0000", {{"cat\n", 0}}, {}},
      {"a word not at the end of a list without a final newline", "228", {{"x\ncat", 0}}, {"CAT"}},
      {"--max 1", "228", {{"cat\nbat\nact\n", 0}}, {"ACT"}, Keypad::kClassic, 1},
      {"--max 0: all",
       "228-228",
       {{"cat\nact\n", 0}},
       {"ACT-ACT", "ACT-CAT", "CAT-ACT", "CAT-CAT", "228-ACT", "228-CAT", "ACT-228", "CAT-228"},
       Keypad::kClassic,
       0},
  };
  for (const Case& c : cases) Check(c);
}

TEST(SpellingsTest, SeparatorsStayBetweenUncoveredDigits) {
  const Lists lists = {{"flowers\nelm\n", 0}};
  const Case cases[] = {
      {"hyphens", "1-800-356-9377", lists, {"1-800-FLOWERS", "1-800-ELM-9377"}},
      {"blanks, dots, slashes, plus",
       "+1 800.356/9377",
       lists,
       {"+1 800-FLOWERS", "+1 800-ELM-9377"}},
      {"a parenthesis stays with its digits",
       "(800) 356-9377",
       lists,
       {"(800)-FLOWERS", "(800)-ELM-9377"}},
      {"opening parenthesis after a word", "356 (937)", {{"elm\n", 0}}, {"ELM-(937)"}},
      {"trailing separators after an uncovered digit", "356-1.", {{"elm\n", 0}}, {"ELM-1."}},
      {"letters count as their digits",
       "1-800-FLOWERS",
       lists,
       {"1-800-FLOWERS", "1-800-ELM-9377"}},
  };
  for (const Case& c : cases) Check(c);
}

TEST(SpellingsTest, BothKeypads) {
  const Lists lists = {{"quiz\nsky\n", 0}};
  const Case cases[] = {
      {"classic: Q and Z dial 0", "0840", lists, {"QUIZ"}},
      {"classic: nothing on 7849", "7849", lists, {}},
      {"e161: Q on 7, Z on 9", "7849", lists, {"QUIZ"}, Keypad::kE161},
      {"e161: nothing on 0", "0840", lists, {}, Keypad::kE161},
      {"both: S, K, Y", "759", lists, {"SKY"}, Keypad::kE161},
      {"letters in the number dial on the chosen keypad", "QUIZ", lists, {"QUIZ"}, Keypad::kE161},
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
  const auto spellings = ThroughIndex("222222222222222", {{list, 0}}, Keypad::kClassic, 20);
  ASSERT_EQ(20u, spellings.size());
  EXPECT_EQ("AAA-AAA-AAA-AAA-AAA", spellings[0]);
  EXPECT_EQ("AAA-AAA-AAA-AAA-AAB", spellings[1]);
}

// (start, level, word) of each match in order, for comparing the two ways.
std::vector<std::tuple<int, int, std::string>> Found(const std::vector<WordMatch>& matches) {
  std::vector<std::tuple<int, int, std::string>> found;
  for (const WordMatch& m : matches) found.emplace_back(m.start, m.level, std::string(m.word));
  std::sort(found.begin(), found.end());
  return found;
}

TEST(SpellingsTest, ScannerAndIndexFindTheSameWordsInLongLists) {
  // Lists longer than a few blocks of lines, the same lines shifted to every
  // offset of a block: words of the numbers next to lines that are not words
  // (capitals, digits, an apostrophe, a CR inside), prefixes of words,
  // two-letter words, CR LF ends and a last line without a newline.
  const std::vector<std::string> lines = {
      "paint", "Paint", "pain", "pa", "paint's", "pai\rnt", "painter", "saint\r", "ra", "act",
      "cat",   "ca",    "c",    "",   "bat3",    "boot",    "contact", "tact",    "xx", "sky"};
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
  index.Add("cat\nact\ncat\nno\n", 10);
  index.Add("act\nbat\n", 20);
  index.Build();
  EXPECT_EQ(3u, index.size());
  EXPECT_TRUE(index.Matches("0000").empty());
}

}  // namespace
}  // namespace keylex
