// The keypads a word search dials on: the program's own (no Q or Z on the keys,
// both dial 0) and today's phones (ITU E.161: PQRS on 7, WXYZ on 9).
#ifndef KEYLEX_SEARCH_KEYPAD_H_
#define KEYLEX_SEARCH_KEYPAD_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace keylex {

enum class Keypad { kClassic, kE161 };

// "classic" or "e161"; nullopt for any other name.
std::optional<Keypad> KeypadNamed(std::string_view name);

// The digit '0' to '9' that a letter of either case dials; '\0' for any other byte.
char DigitOfLetter(Keypad keypad, char c);

// What each byte of a word list means: the digit value 0-9 of a letter a-z or
// A-Z (entries are matched without case), kLineEnd for '\n' and '\r', kSkipped
// for an apostrophe (left out of the word: don't is dont), kNotInWord for every
// other byte (digits, other punctuation, bytes of accented letters).
inline constexpr std::uint8_t kLineEnd = 10;
// Longer entries of a word list are not words (the longest English words have
// some 30 letters); it also bounds the digit runs a number is searched for.
inline constexpr std::size_t kLongestWord = 64;
inline constexpr std::uint8_t kNotInWord = 11;
inline constexpr std::uint8_t kSkipped = 12;
using WordByteTable = std::array<std::uint8_t, 256>;
const WordByteTable& WordBytes(Keypad keypad);

// The number a word dials: small letters a-z are upper-cased, capitals A-Z become
// their digits, every other character stays as it is. The whole word is dialled.
std::string DialWord(Keypad keypad, std::string_view word);

}  // namespace keylex

#endif  // KEYLEX_SEARCH_KEYPAD_H_
