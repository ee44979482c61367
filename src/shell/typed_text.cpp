// Decoding typed UTF-8 one code point at a time, for the plain form of a number
// and for quoting input in messages.
#include "shell/typed_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "search/phone_number.h"

namespace keylex {
namespace {

constexpr char32_t kNotUtf8 = 0xFFFFFFFF;

// The code point at the start of `text` and its length in bytes; kNotUtf8 and
// 1 for a byte that does not begin a well-formed sequence (overlong forms and
// surrogates included).
std::pair<char32_t, std::size_t> Decode(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || text.size() < length) return {kNotUtf8, 1};
  char32_t code = lead & (0x3F >> (length - 1));
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {kNotUtf8, 1};
    code = code << 6 | (byte(i) & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return {kNotUtf8, 1};
  }
  return {code, length};
}

// The runs of code points a message shows as themselves, ascending: by
// Unicode's general category, letters, numbers, punctuation, symbols and
// spaces, less the default-ignorable ones (cmake/shown_characters.cmake).
struct CodeRun {
  char32_t first, last;
};
constexpr CodeRun kShown[] = {
#include "shell/shown_characters.inc"
};

// Whether the code point may be shown as itself: not a control character, and
// not one that is invisible, combines with the one before it, or reorders the
// text around it (format characters, combining marks, variation selectors,
// tags), nor one Unicode has not assigned.
bool Visible(char32_t code) {
  const CodeRun* const run = std::upper_bound(
      std::begin(kShown), std::end(kShown), code,
      [](char32_t c, const CodeRun& r) { return c < r.first; });
  return run != std::begin(kShown) && code <= run[-1].last;
}

std::string Hex(const char* format, unsigned value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// The ASCII character a number may hold that stands for `code`, or '\0'.
constexpr char PlainCharacter(char32_t code) {
  if (code < 0x80) {
    const char c = static_cast<char>(code);
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return c;
    if (IsNumberSeparator(c)) return c;
    return c == '\t' ? ' ' : '\0';
  }
  if (code == 0xA0 || (code >= 0x2000 && code <= 0x200A) || code == 0x202F || code == 0x205F ||
      code == 0x3000) {
    return ' ';
  }
  if ((code >= 0x2010 && code <= 0x2015) || code == 0x2212 || code == 0xFE63 || code == 0xFF0D) {
    return '-';
  }
  // Full-width forms: U+FF01 to U+FF5E are ASCII 0x21 to 0x7E.
  if (code >= 0xFF01 && code <= 0xFF5E) return PlainCharacter(code - 0xFF01 + 0x21);
  return '\0';
}

// PlainCharacter() of each ASCII character.
constexpr auto kPlainAscii = [] {
  std::array<char, 0x80> plain{};
  for (char32_t code = 0; code < 0x80; ++code) plain[code] = PlainCharacter(code);
  return plain;
}();

// How a message names a character the number may not hold.
std::string Named(std::string_view text, char32_t code) {
  if (code == kNotUtf8) return Hex("byte 0x%02X", static_cast<unsigned char>(text[0]));
  if (code > 0x20 && code < 0x7F) return Quoted(text);
  std::string name = Hex("U+%04X", static_cast<unsigned>(code));
  if (Visible(code) && code != 0x20) name += " '" + std::string(text) + "'";
  return name;
}

}  // namespace

std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  std::size_t shown = 0;
  while (!text.empty()) {
    if (shown == kShownCharacters) return quoted + "'...";
    const auto [code, length] = Decode(text);
    const std::string_view bytes = text.substr(0, length);
    text.remove_prefix(length);
    ++shown;
    if (code == '\\' || code == '\'') {
      quoted += '\\';
      quoted += static_cast<char>(code);
    } else if (code == '\t' || code == '\n' || code == '\r') {
      quoted += code == '\t' ? "\\t" : code == '\n' ? "\\n" : "\\r";
    } else if (code == kNotUtf8 || code < 0x80) {
      if (code != kNotUtf8 && Visible(code)) {
        quoted += bytes;
      } else {
        quoted += Hex("\\x%02X", static_cast<unsigned char>(bytes[0]));
      }
    } else if (Visible(code)) {
      quoted += bytes;
    } else {
      quoted += Hex(code > 0xFFFF ? "\\U%08X" : "\\u%04X", static_cast<unsigned>(code));
    }
  }
  return quoted + "'";
}

std::string DialableWord(std::string_view word, bool controls) {
  std::string dialable;
  for (std::string_view rest = word; !rest.empty();) {
    const auto [code, length] = Decode(rest);
    const std::string_view bytes = rest.substr(0, length);
    rest.remove_prefix(length);
    // A byte that is not UTF-8 is a control character where it would be one
    // in an 8-bit terminal.
    const unsigned value = code == kNotUtf8 ? static_cast<unsigned char>(bytes[0]) : code;
    if (!controls && (value < 0x20 || (value >= 0x7F && value < 0xA0))) {
      throw SearchError("invalid character " + Named(bytes, code) + " in word " + Quoted(word));
    }
    // Full-width letters and digits: U+FF10 to U+FF5A are ASCII 0x30 to 0x7A.
    const char plain = code >= 0xFF10 && code <= 0xFF5A ? PlainCharacter(code) : '\0';
    if (plain != '\0' && plain != '-' && !IsNumberSeparator(plain)) {
      dialable += plain;
    } else {
      dialable += bytes;
    }
  }
  return dialable;
}

std::string PlainNumber(std::string_view typed) {
  if (typed.size() > kLongestNumberText) {
    throw SearchError("number " + Quoted(typed) + " is too long (a number has at most " +
                      std::to_string(kLongestNumber) + " digits)");
  }
  std::string plain;
  plain.reserve(typed.size());
  std::size_t digits = 0;
  for (std::string_view rest = typed; !rest.empty();) {
    // A byte of ASCII, which most numbers are made of alone, is looked up.
    const auto byte = static_cast<unsigned char>(rest[0]);
    const auto [code, length] = byte < 0x80 ? std::pair<char32_t, std::size_t>(byte, 1) : Decode(rest);
    const char c = byte < 0x80 ? kPlainAscii[byte] : code == kNotUtf8 ? '\0' : PlainCharacter(code);
    // A CR ending the text is what is left of a CR LF line end.
    if (c == '\0' && !(code == '\r' && length == rest.size())) {
      throw SearchError("invalid character " + Named(rest.substr(0, length), code) + " in number " +
                        Quoted(typed));
    }
    if (c != '\0') plain += c;
    // Plain characters are digits, letters and separators.
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) ++digits;
    rest.remove_prefix(length);
  }
  const std::size_t first = plain.find_first_not_of(' ');
  if (digits == 0) throw SearchError("no digit in number " + Quoted(typed));
  if (digits > kLongestNumber) {
    throw SearchError("number " + Quoted(typed) + " has " + std::to_string(digits) +
                      " digits (a number has at most " + std::to_string(kLongestNumber) + ")");
  }
  return plain.substr(first, plain.find_last_not_of(' ') + 1 - first);
}

}  // namespace keylex
