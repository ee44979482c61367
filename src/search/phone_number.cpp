// Reading a typed telephone number into digits and the separators between them.
#include "search/phone_number.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace keylex {
namespace {

// 'x' for a printable character, else its byte code: control bytes and the bytes
// of UTF-8 sequences would be unreadable in a message.
std::string Named(char c) {
  const auto code = static_cast<unsigned char>(c);
  if (code >= 0x20 && code < 0x7f) return std::string("'") + c + "'";
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "byte 0x%02X", code);
  return buffer;
}

// Only the letters of an extension's marker (x, e, t) are looked for, so
// ASCII's small letters are enough.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Where an extension begins in `text` (at the separators before its marker),
// or npos: "x", "ext" or "ext." after a digit or separator, then separators and
// at least one digit, and nothing else to the end.
std::size_t ExtensionAt(std::string_view text) {
  for (std::size_t x = text.size(); x-- > 1;) {
    std::size_t after = std::string_view::npos;
    if (Lower(text[x]) == 'x' && (x < 2 || Lower(text[x - 1]) != 'e')) {
      after = x + 1;
    } else if (Lower(text[x]) == 'e' && x + 2 < text.size() && Lower(text[x + 1]) == 'x' &&
               Lower(text[x + 2]) == 't') {
      after = x + 3;
      if (after < text.size() && text[after] == '.') ++after;
    } else {
      continue;
    }
    const char before = text[x - 1];
    if (!std::isdigit(static_cast<unsigned char>(before)) && !IsNumberSeparator(before)) continue;
    bool digit = false, other = false;
    for (std::size_t i = after; i < text.size(); ++i) {
      if (std::isdigit(static_cast<unsigned char>(text[i]))) {
        digit = true;
      } else if (text[i] != ' ' && text[i] != '.' && text[i] != '-') {
        other = true;
      }
    }
    if (!digit || other) continue;
    std::size_t start = x;
    while (start > 0 && text[start - 1] == ' ') --start;
    return start;
  }
  return std::string_view::npos;
}

bool IsNorthAmerican(std::string_view digits, bool plus) {
  if (digits.size() == 11) return digits[0] == '1';
  return digits.size() == 10 && !plus && digits[0] != '0' && digits[0] != '1';
}

}  // namespace

std::size_t CountryCodeLength(std::string_view digits) {
  if (digits.empty()) return 0;
  if (digits[0] == '1' || digits[0] == '7') return 1;
  constexpr std::string_view kTwoDigitCodes[] = {
      "20", "27", "30", "31", "32", "33", "34", "36", "39", "40", "41", "43", "44", "45", "46",
      "47", "48", "49", "51", "52", "53", "54", "55", "56", "57", "58", "60", "61", "62", "63",
      "64", "65", "66", "81", "82", "84", "86", "90", "91", "92", "93", "94", "95", "98"};
  const std::string_view two = digits.substr(0, 2);
  for (const std::string_view code : kTwoDigitCodes) {
    if (two == code) return std::min<std::size_t>(2, digits.size());
  }
  return std::min<std::size_t>(3, digits.size());
}

PhoneNumber ParsePhoneNumber(std::string_view text, Keypad keypad, SpelledDigits spelled) {
  PhoneNumber number;
  const std::string_view typed = text;
  if (const std::size_t at = ExtensionAt(text); at != std::string_view::npos) {
    number.extension = std::string(text.substr(at));
    text = text.substr(0, at);
  }
  // One gap before each digit and one after the last: room made at once for
  // a number of any usual length (at most a digit a character).
  number.gaps.reserve(std::min<std::size_t>(text.size(), 32) + 1);
  number.gaps.emplace_back();
  std::size_t trailing_letters = 0;  // digits typed as letters at the end
  for (const char c : text) {
    char digit = (c >= '0' && c <= '9') ? c : DigitOfLetter(keypad, c);
    if (digit != '\0') {
      trailing_letters = digit == c ? 0 : trailing_letters + 1;
      number.digits += digit;
      number.gaps.emplace_back();
    } else if (IsNumberSeparator(c)) {
      number.gaps.back() += c;
    } else {
      throw SearchError("invalid character " + Named(c) + " in number '" + std::string(typed) +
                        "'");
    }
  }
  if (number.digits.empty()) {
    throw SearchError("no digit in number '" + std::string(typed) + "'");
  }
  const bool plus = number.gaps[0].find('+') != std::string::npos;
  const bool bare = std::all_of(number.gaps.begin() + 1, number.gaps.end(),
                                [](const std::string& gap) { return gap.empty(); });
  if (spelled == SpelledDigits::kEvery) return number;
  // A North American number typed with a word that runs past its end
  // (1-800-MATTRESS) has up to kLongestOverrun letters more; they are spelled
  // with the subscriber's digits.
  std::size_t over = 0;
  while (over < 3 && over < trailing_letters &&
         !IsNorthAmerican(std::string_view(number.digits).substr(0, number.digits.size() - over),
                          plus)) {
    ++over;
  }
  if (IsNorthAmerican(std::string_view(number.digits).substr(0, number.digits.size() - over),
                      plus)) {
    number.first_spelled = number.digits.size() - over - 7;
    if (bare) {
      if (number.digits.size() == 11) number.gaps[1] = "-";
      number.gaps[number.first_spelled] = "-";
    }
  } else if (plus) {
    number.first_spelled = CountryCodeLength(number.digits);
    if (number.first_spelled == number.digits.size()) {
      throw SearchError("nothing to spell in '" + std::string(typed) +
                        "': a country code stays digits (--every-digit spells it)");
    }
    if (bare) number.gaps[number.first_spelled] = "-";
  }
  return number;
}

}  // namespace keylex
