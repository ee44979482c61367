// The keypad tables are constant data in keypad_tables.h; this unit checks at
// build time that the two tables agree.
#include "tables/keypad_tables.h"

namespace keylex {
namespace {

constexpr bool TablesAgree() {
  for (int digit = 0; digit <= 9; ++digit) {
    if (KeypadTable[digit][0] != std::string_view(&"0123456789"[digit], 1)) return false;
    for (int entry = 1; entry <= 3; ++entry) {
      const char c = KeypadTable[digit][entry][0];
      if (c >= 'A' && c <= 'Z' && LetterDigitTable[c - 64] != KeypadTable[digit][0]) return false;
    }
  }
  return LetterDigitTable['Q' - 64] == "0" && LetterDigitTable['Z' - 64] == "0";
}

static_assert(TablesAgree(), "KeypadTable and LetterDigitTable disagree");

}  // namespace
}  // namespace keylex
