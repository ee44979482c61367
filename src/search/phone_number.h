// A telephone number as typed for a word search: the digits it dials (letters
// count as the digits they dial) and the separators typed around them.
#ifndef KEYLEX_SEARCH_PHONE_NUMBER_H_
#define KEYLEX_SEARCH_PHONE_NUMBER_H_

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "search/keypad.h"

namespace keylex {

// A number, a word list or an argument the search cannot use; what() is the
// message for the user, without the program's name.
class SearchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PhoneNumber {
  // '0' to '9', one for each digit or letter typed.
  std::string digits;
  // gaps[k]: the separators typed just before digit k; gaps[digits.size()]: those
  // after the last digit. Always digits.size() + 1 entries.
  std::vector<std::string> gaps;
  // The digits before this one are codes the network assigns and stay digits.
  std::size_t first_spelled = 0;
  // An extension typed after the number (" x123", " ext. 12"), kept as typed
  // and never spelled; empty when there is none.
  std::string extension;

  std::string_view spelled() const { return std::string_view(digits).substr(first_spelled); }
};

// Which digits of a number a search spells.
enum class SpelledDigits {
  // The subscriber's own: of a North American number (10 digits not starting
  // with 0 or 1, or 11 starting with 1, with or without a leading +) the last
  // seven, and the up to three letters typed past them (1-800-MATTRESS); of
  // another number with a leading +, all after the country code; of any other
  // number, all of them.
  kSubscriber,
  kEvery,
};

// The separators a number may hold: space - . / ( ) +.
constexpr bool IsNumberSeparator(char c) {
  return std::string_view(" -./()+").find(c) != std::string_view::npos;
}

// The length of the country code a number written in international form
// begins with (ITU E.164: 1 and 7 alone, a fixed set of two-digit codes, all
// others three digits); `digits` follow the +.
std::size_t CountryCodeLength(std::string_view digits);

// Reads a number made of digits, letters and separators, and an extension
// after it ("x", "ext" or "ext." and digits, after a digit or a separator).
// Throws SearchError naming the first other character, when there is no
// digit or letter at all, or when no digit is left to spell (a country code
// alone). A North American number typed as bare digits gets the usual
// grouping: 18003569377 is written 1-800-3569377.
PhoneNumber ParsePhoneNumber(std::string_view text, Keypad keypad,
                             SpelledDigits spelled = SpelledDigits::kSubscriber);

}  // namespace keylex

#endif  // KEYLEX_SEARCH_PHONE_NUMBER_H_
