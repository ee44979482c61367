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
};

// The separators a number may hold: space - . / ( ) +.
bool IsNumberSeparator(char c);

// Reads a number made of digits, letters and separators. Throws SearchError
// naming the first other character, or when there is no digit or letter at all.
PhoneNumber ParsePhoneNumber(std::string_view text, Keypad keypad);

}  // namespace keylex

#endif  // KEYLEX_SEARCH_PHONE_NUMBER_H_
