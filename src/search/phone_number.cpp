// Reading a typed telephone number into digits and the separators between them.
#include "search/phone_number.h"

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

}  // namespace

bool IsNumberSeparator(char c) {
  return std::string_view(" -./()+").find(c) != std::string_view::npos;
}

PhoneNumber ParsePhoneNumber(std::string_view text, Keypad keypad) {
  PhoneNumber number;
  number.gaps.emplace_back();
  for (const char c : text) {
    char digit = (c >= '0' && c <= '9') ? c : DigitOfLetter(keypad, c);
    if (digit != '\0') {
      number.digits += digit;
      number.gaps.emplace_back();
    } else if (IsNumberSeparator(c)) {
      number.gaps.back() += c;
    } else {
      throw SearchError("invalid character " + Named(c) + " in number '" + std::string(text) + "'");
    }
  }
  if (number.digits.empty()) {
    throw SearchError("no digit in number '" + std::string(text) + "'");
  }
  return number;
}

}  // namespace keylex
