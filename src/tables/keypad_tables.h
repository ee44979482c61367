// The telephone keypad: the digit and three letters on each key, and the key
// that dials each letter. Constant data; nothing changes it while the program runs.
#ifndef KEYLEX_TABLES_KEYPAD_TABLES_H_
#define KEYLEX_TABLES_KEYPAD_TABLES_H_

#include <array>
#include <string_view>

namespace keylex {

// KeypadTable[d][e]: entry e (0 to 3) of digit key d (0 to 9). Entry 0 is the
// digit; entries 1-3 its letters in alphabetical order. Keys 0 and 1 carry no
// letters and repeat the digit. Q and Z stand on no key.
inline constexpr std::array<std::array<std::string_view, 4>, 10> KeypadTable = {{
    {"0", "0", "0", "0"},
    {"1", "1", "1", "1"},
    {"2", "A", "B", "C"},
    {"3", "D", "E", "F"},
    {"4", "G", "H", "I"},
    {"5", "J", "K", "L"},
    {"6", "M", "N", "O"},
    {"7", "P", "R", "S"},
    {"8", "T", "U", "V"},
    {"9", "W", "X", "Y"},
}};

// LetterDigitTable[i]: the digit that dials the i-th letter of the alphabet,
// i = 1 (A) to 26 (Z), that is the capital's code minus 64. Index 0 is unused.
// Q and Z dial "0".
inline constexpr std::array<std::string_view, 27> LetterDigitTable = {
    "",                                      // unused
    "2", "2", "2", "3", "3", "3", "4", "4",  // A-H
    "4", "5", "5", "5", "6", "6", "6", "7",  // I-P
    "0", "7", "7", "8", "8", "8", "9", "9",  // Q-X
    "9", "0",                                // Y-Z
};

}  // namespace keylex

#endif  // KEYLEX_TABLES_KEYPAD_TABLES_H_
