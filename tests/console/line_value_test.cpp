// Turning a typed line into its value: blanks, double quotes and commas.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/line_input.h"

namespace keylex {
namespace {

// Blanks around an unquoted text go, while blanks inside quotes stay. A missing closing quote is
// accepted, and a quote inside an unquoted text is an ordinary character. A comma outside quotes
// refuses the line, and so does anything but blanks after a closing quote, as in "12" 3.
TEST(ConvertLineValueTest, BlanksQuotesAndCommas) {
  const std::optional<std::string> kRefused;
  const struct {
    std::string line;
    std::optional<std::string> value;
  } cases[] = {
      {"", ""},
      {"      ", ""},
      {"\"", ""},
      {"\"\"", ""},
      {"   \"\"   ", ""},
      {"   MUFFINS   ", "MUFFINS"},
      {"\"   MUFFINS   \"", "   MUFFINS   "},
      {"   \"MUFFINS\"", "MUFFINS"},
      {"\"ab c", "ab c"},
      {"\"ab  ", "ab  "},
      {"ab\"c", "ab\"c"},
      {"a b  ", "a b"},
      {"MuFfIns", "MuFfIns"},
      {"\"1,2\"", "1,2"},
      {"\"12\"   ", "12"},
      {std::string("\x01\xdb", 2), std::string("\x01\xdb", 2)},
      {std::string(255, 'x'), std::string(255, 'x')},
      {"1,2", kRefused},
      {",", kRefused},
      {"   ,", kRefused},
      {"12,", kRefused},
      {"555,1212", kRefused},
      {"a,\"b\"", kRefused},
      {"\"12\" 3", kRefused},
      {"\"a\",b", kRefused},
      {"\"a\"\"", kRefused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("line [" + c.line + "]");
    // Whole optionals are compared, so a refusal and an accepted empty value count as different
    // results.
    EXPECT_EQ(c.value, ConvertLineValue(c.line));
  }
}

}  // namespace
}  // namespace keylex
