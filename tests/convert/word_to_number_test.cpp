// Option 2: the word typed, upper-cased and cut to 10, above the number it
// dials, each in a yellow double box; and the quick way back on an empty word.
#include <gtest/gtest.h>

#include <string>

#include "convert/conversions.h"
#include "convert/convert_screen.h"

namespace keylex {
namespace {

using testing::AttrIs;
using testing::BlankRows;
using testing::HasDoubleBox;
using testing::RowText;
using testing::Session;
using testing::TextAt;

const std::string kPromptLine = "     Enter the KEYLEXICON to convert to a";
const std::string kPrompt = "     telephone number (max. 10 characters): ";

TEST(WordToNumberTest, ShowsTheWordAboveTheNumberItDials) {
  const struct {
    const char* typed;
    std::string word;
    std::string digits;
  } cases[] = {
      {"muffins", "MUFFINS", "6833467"},
      {"QUIZ", "QUIZ", "0840"},  // Q and Z dial 0
      {"1-800-flowers", "1-800-FLOW", "1-800-3569"},
      {"MY CAR", "MY CAR", "69 227"},
      {"abcdefghijkl", "ABCDEFGHIJ", "2223334445"},  // right borders in column 40
      {"a", "A", "2"},                               // box in columns 29 to 31
      {"abcdefghi jk", "ABCDEFGHI ", "222333444 "},  // the cut may end in a blank
      {"\x82t\xE1", "\x82T\xE1", "\x82\x38\xE1"},    // codes 128 and above stay; \x38 is 8
      // Trailing blanks kept by quotes go before the cut: 9 letters, not 10.
      {"\"abcdefghi   ", "ABCDEFGHI", "222333444"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Session s;
    s.terminal.Type(c.typed);
    s.terminal.Type("\rx");
    s.conversions.WordToNumber();

    const TextScreen& shown = s.terminal.shown();  // as it stood at the final wait
    const int n = static_cast<int>(c.word.size());
    const std::string indent(28, ' ');
    EXPECT_EQ(kPromptLine, RowText(shown, 5));
    EXPECT_TRUE(HasDoubleBox(shown, 9, 29, n, 0x0E));
    EXPECT_EQ(indent + "\xBA" + c.word + "\xBA", RowText(shown, 10));
    EXPECT_TRUE(AttrIs(shown, 10, 30, n, 0x09));
    EXPECT_EQ(std::string(30, ' ') + "is...", RowText(shown, 13));
    EXPECT_TRUE(AttrIs(shown, 13, 31, 5, 0x0A));
    EXPECT_TRUE(HasDoubleBox(shown, 15, 29, n, 0x0E));
    EXPECT_EQ(indent + "\xBA" + c.digits + "\xBA", RowText(shown, 16));
    EXPECT_TRUE(AttrIs(shown, 16, 30, n, 0x8C));
    EXPECT_EQ(187, shown.At(9, 30 + n).ch) << "right border of the upper box";
    EXPECT_TRUE(BlankRows(shown, 7, 8));
    EXPECT_TRUE(BlankRows(shown, 12, 12));
    EXPECT_TRUE(BlankRows(shown, 14, 14));
    EXPECT_TRUE(BlankRows(shown, 18, 25));

    EXPECT_EQ(0, s.terminal.keys_left()) << "one key ends the screen";
    EXPECT_EQ(c.word, s.conversions.entered_text());
    EXPECT_EQ(28, s.console.foreground());
    EXPECT_EQ(0, s.console.background());
  }
}

TEST(WordToNumberTest, AnExtendedKeyEndsTheWaitWithNothingLeftQueued) {
  Session s;
  s.terminal.Type("muffins\r");
  s.terminal.Press(testing::F(1));
  s.terminal.Type("2");
  s.conversions.WordToNumber();
  EXPECT_EQ(1, s.terminal.keys_left());
  EXPECT_EQ("2", s.console.WaitKey());
}

TEST(WordToNumberTest, NothingTypedGoesBackAtOnce) {
  for (const char* typed : {"", "   "}) {
    SCOPED_TRACE(std::string("\"") + typed + "\"");
    Session s;
    s.terminal.Type(typed);
    s.terminal.Type("\rx");
    s.conversions.WordToNumber();
    const TextScreen& screen = s.console.screen();
    EXPECT_EQ(std::string(Console::kHeaderBanner), TextAt(screen, 1, 1, 79));
    EXPECT_EQ(kPromptLine, RowText(screen, 5));
    EXPECT_TRUE(AttrIs(screen, 5, 1, 41, 0x07));
    EXPECT_EQ(kPrompt, TextAt(screen, 6, 1, 44));
    EXPECT_TRUE(BlankRows(screen, 7, 25)) << "no box drawn";
    EXPECT_EQ(1, s.terminal.keys_left()) << "no key waited for";
  }
}

TEST(WordToNumberTest, RedirectedOutputCarriesTheWordAndTheNumber) {
  Session s(/*stream_output=*/true);
  s.terminal.Type("muffins\rx");
  s.conversions.WordToNumber();
  const std::string& out = s.terminal.stream();
  const auto word = out.find("\r\nMUFFINS\r\n");
  ASSERT_NE(std::string::npos, word) << out;
  EXPECT_NE(std::string::npos, out.find("\r\n6833467", word));
}

}  // namespace
}  // namespace keylex
