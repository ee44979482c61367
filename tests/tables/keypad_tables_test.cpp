// The two keypad tables agree with each other and with the keypad.
#include "tables/keypad_tables.h"

#include <gtest/gtest.h>

#include <string>

namespace keylex {
namespace {

TEST(KeypadTablesTest, EveryLetterOnAKeyDialsThatKeyInAlphabeticalOrder) {
  std::string letters_on_keys;
  for (int digit = 0; digit <= 9; ++digit) {
    SCOPED_TRACE(digit);
    EXPECT_EQ(std::string(1, static_cast<char>('0' + digit)), KeypadTable[digit][0]);
    for (int entry = 1; entry <= 3; ++entry) {
      const std::string_view e = KeypadTable[digit][entry];
      // ASSERT, not EXPECT: e[0] is read below, so an empty entry has to end the test here.
      ASSERT_EQ(1u, e.size());
      if (digit <= 1) {
        EXPECT_EQ(KeypadTable[digit][0], e) << "keys 0 and 1 repeat their digit";
      } else {
        // 'A' is 65, so letters index this table from 1: 'D' looks up entry 4, which must hold
        // "3".
        EXPECT_EQ(KeypadTable[digit][0], LetterDigitTable[e[0] - 64]) << e;
        letters_on_keys += e;
      }
    }
  }
  // Keys 2 to 9 append three letters each, 24 in all, so a swapped or repeated letter shows here.
  EXPECT_EQ("ABCDEFGHIJKLMNOPRSTUVWXY", letters_on_keys) << "all but Q and Z, in order";
  EXPECT_EQ("0", LetterDigitTable['Q' - 64]);
  EXPECT_EQ("0", LetterDigitTable['Z' - 64]);
}

}  // namespace
}  // namespace keylex
