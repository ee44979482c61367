// Option 1's entry: the number is cut to 10 characters, refused (back to the
// menu, nothing drawn) unless it holds only digits and - . /, and cleaned to
// its digits for the key selection screen, whose selections last the run.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "convert/conversions.h"
#include "convert/convert_screen.h"

namespace keylex {
namespace {

using testing::AttrIs;
using testing::BlankRows;
using testing::F;
using testing::HasDoubleBox;
using testing::KeyColumn;
using testing::KeyColumnColours;
using testing::RowText;
using testing::Session;
using testing::TextAt;

const std::string kEntryLine =
    "    Enter the telephone number (all numeric, up to 10 digits) that you";
const std::string kPrompt = "    would like to convert to a KEYLEXICON: ";

TEST(NumberEntryTest, KeepsTheDigitsOfAnAcceptedNumberAndRefusesTheRest) {
  const struct {
    const char* typed;
    std::optional<std::string> digits;  // none: refused
  } cases[] = {
      {"555-1212", "5551212"},
      {"555--1212", "5551212"},
      {"555-./1212", "5551212"},
      {"555.123.4567", "55512345"},   // cut to 555.123.45 first
      {"5551234567X", "5551234567"},  // the letter lies past the cut
      {"\"555-1212   ", "5551212"},   // quoted trailing blanks go before the test
      {"---", ""},
      {"./", ""},
      {"(555) 555-1212", std::nullopt},
      {"555 1212", std::nullopt},
      {"1-800-FLOWERS", std::nullopt},
      {"555+1212", std::nullopt},  // just below "-"
      {"555:1212", std::nullopt},  // just above "9"
      {"555\xB0", std::nullopt},   // codes 128 and above
      {"", std::nullopt},
      {"   ", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.typed + "\"");
    Session s;
    s.terminal.Type(c.typed);
    s.terminal.Type("\r\r");  // the second Enter leaves the selection screen
    s.conversions.NumberToWord();
    const TextScreen& screen = s.console.screen();
    if (c.digits) {
      EXPECT_EQ(*c.digits, s.conversions.entered_text());
      EXPECT_EQ(0, s.terminal.keys_left());
      EXPECT_TRUE(BlankRows(screen, 1, 25)) << "the selection screen ends on a cleared screen";
      const TextScreen& selection = s.frames.back();
      EXPECT_EQ(std::string(Console::kHeaderBanner), TextAt(selection, 1, 1, 79));
      for (std::size_t p = 1; p <= c.digits->size(); ++p) {
        EXPECT_EQ((*c.digits)[p - 1], selection.At(6, static_cast<int>(4 * p + 10)).ch);
      }
    } else {
      EXPECT_EQ(1, s.terminal.keys_left()) << "back to the menu at once";
      EXPECT_EQ(kEntryLine, RowText(screen, 5));
      EXPECT_TRUE(AttrIs(screen, 5, 5, 66, 0x07));
      EXPECT_EQ(kPrompt, TextAt(screen, 6, 1, 43));
      EXPECT_TRUE(BlankRows(screen, 7, 25)) << "nothing more drawn";
    }
  }
}

TEST(NumberEntryTest, FirstUseFormsTheFirstLetterOfEveryKey) {
  Session s;
  s.terminal.Type("555-1212\r");
  s.terminal.Press(F(4));
  s.terminal.Type("\r");
  s.conversions.NumberToWord();
  ASSERT_GE(s.frames.size(), 2u);
  const TextScreen& first = s.frames[s.frames.size() - 2];
  const TextScreen& after_f4 = s.frames.back();

  // Seven positions: " ===>" in columns 40 to 44, the box in columns 46 to 54.
  EXPECT_EQ(std::string(13, ' ') + "5   5   5   1   2   1   2  ===> \xBAJJJ1A1A\xBA",
            RowText(first, 6));
  EXPECT_TRUE(AttrIs(first, 6, 40, 5, 0x08));
  EXPECT_TRUE(AttrIs(first, 6, 47, 7, 0x8C));
  EXPECT_TRUE(HasDoubleBox(first, 5, 46, 7, 0x0E));
  EXPECT_EQ("  5JKL ", KeyColumn(first, 14));
  EXPECT_EQ("  1111 ", KeyColumn(first, 26));
  EXPECT_EQ("  2ABC ", KeyColumn(first, 38));
  for (int p = 1; p <= 7; ++p) EXPECT_TRUE(KeyColumnColours(first, 4 * p + 10));

  // The 1 of position 4 slides up although its entries look alike.
  EXPECT_EQ(" 1111  ", KeyColumn(after_f4, 26));
  EXPECT_EQ("JJJ1A1A", TextAt(after_f4, 6, 47, 7));
  EXPECT_EQ(2, s.conversions.selection().slot(4));
}

TEST(NumberEntryTest, TheNextUseStartsFromTheSelectionsTheLastLeft) {
  Session s;
  s.terminal.Type("2\r");
  s.terminal.Press(F(1));
  s.terminal.Press(F(1));
  s.terminal.Type("\x1b");  // C chosen for position 1, left with Esc
  s.conversions.NumberToWord();
  EXPECT_EQ("C", TextAt(s.frames.back(), 6, 23, 1));

  s.terminal.Type("97\r\r");
  s.conversions.NumberToWord();
  const TextScreen& next = s.frames.back();
  EXPECT_EQ("9WXY   ", KeyColumn(next, 14)) << "position 1 starts at entry 3";
  EXPECT_EQ("  7PRS ", KeyColumn(next, 18));
  EXPECT_EQ("YP", TextAt(next, 6, 27, 2));
}

}  // namespace
}  // namespace keylex
