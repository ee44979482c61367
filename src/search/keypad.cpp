// The two keypads as tables: the classic one from the program's own
// LetterDigitTable, the E.161 one from the letters on today's keys.
#include "search/keypad.h"

#include "tables/keypad_tables.h"

namespace keylex {
namespace {

// E.161 digits of A to Z.
constexpr std::string_view kE161Digits = "22233344455566677778889999";

// Precondition: capital is 'A' to 'Z', since nothing here checks the index. The classic table is
// read one row further on than the E.161 string: 'C' gives index 2, so row 3 there but
// kE161Digits[2], '2', here.
constexpr char CapitalDigit(Keypad keypad, char capital) {
  const int index = capital - 'A';
  return keypad == Keypad::kClassic ? LetterDigitTable[index + 1][0] : kE161Digits[index];
}

constexpr WordByteTable MakeWordBytes(Keypad keypad) {
  WordByteTable table{};
  // Zero is a valid meaning, the digit 0, so the zeroed table must be overwritten before the
  // letters go in.
  for (auto& entry : table) entry = kNotInWord;
  for (char c = 'A'; c <= 'Z'; ++c) {
    const auto digit = static_cast<std::uint8_t>(CapitalDigit(keypad, c) - '0');
    table[static_cast<unsigned char>(c)] = digit;
    table[static_cast<unsigned char>(c - 'A' + 'a')] = digit;
  }
  table['\''] = kSkipped;
  table['\n'] = kLineEnd;
  table['\r'] = kLineEnd;
  return table;
}

constexpr WordByteTable kClassicWordBytes = MakeWordBytes(Keypad::kClassic);
constexpr WordByteTable kE161WordBytes = MakeWordBytes(Keypad::kE161);

static_assert(kClassicWordBytes['q'] == 0 && kClassicWordBytes['z'] == 0);
static_assert(kE161WordBytes['s'] == 7 && kE161WordBytes['z'] == 9);

}  // namespace

std::optional<Keypad> KeypadNamed(std::string_view name) {
  if (name == "classic") return Keypad::kClassic;
  if (name == "e161") return Keypad::kE161;
  return std::nullopt;
}

char DigitOfLetter(Keypad keypad, char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c < 'A' || c > 'Z') return '\0';
  return CapitalDigit(keypad, c);
}

// Both tables have static storage, so a caller such as NumberScanner may keep the reference.
const WordByteTable& WordBytes(Keypad keypad) {
  return keypad == Keypad::kClassic ? kClassicWordBytes : kE161WordBytes;
}

std::string DialWord(Keypad keypad, std::string_view word) {
  std::string number(word);
  for (char& c : number) {
    // Only '\0' means no digit; the character '0' is nonzero, so a classic Q is still replaced. On
    // E.161 "don't" becomes "366'8": the apostrophe stays, though the byte table skips it.
    if (const char digit = DigitOfLetter(keypad, c)) c = digit;
  }
  return number;
}

}  // namespace keylex
