// What a user typed, as the command line reads and shows it: numbers with the
// separators and digits of other scripts made plain, and input quoted for a
// message so that it can neither reach the terminal as a control sequence nor
// swell the message.
#ifndef KEYLEX_SHELL_TYPED_TEXT_H_
#define KEYLEX_SHELL_TYPED_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace keylex {

// The longest number searched: E.164 numbers have at most 15 digits; twice that
// leaves room for an access code or an extension typed with them.
inline constexpr std::size_t kLongestNumber = 30;
// The longest line or argument read as a number: room for kLongestNumber digits
// with generous separators. Longer input is refused without being stored.
inline constexpr std::size_t kLongestNumberText = 256;
// Quoted() shows at most this many characters of the text.
inline constexpr std::size_t kShownCharacters = 40;

// `text` between single quotes for a message: control characters, bytes that
// are not UTF-8 and every code point that is not a printable one standing on
// its own (by Unicode's general category: format characters such as bidi
// marks and tags, combining marks, variation selectors, separators of lines,
// private use, unassigned) escaped (\t, \x1B, \u200E, \U000E0041), backslash
// and quote escaped, cut after kShownCharacters characters with "..." after
// the closing quote.
std::string Quoted(std::string_view text);

// A word for --number with its full-width letters and digits in their ASCII
// forms, the rest as typed. Unless `controls`, throws SearchError naming the
// first control character (C0, DEL, C1, or a byte that is not UTF-8 with the
// value of one), which must not reach a terminal raw.
std::string DialableWord(std::string_view word, bool controls);

// The number in `typed` in plain ASCII, without blanks at either end (a CR at
// the end is such a blank). Dashes of other scripts (U+2010 to U+2015, U+2212,
// full-width hyphen) become '-', the usual spaces (tab, U+00A0, U+2000 to
// U+200A, U+202F, U+205F, U+3000) ' ', and full-width digits, letters and
// ( ) + . / their ASCII forms. Throws SearchError naming the first other
// character that is not a digit, a letter or a separator (by code point and,
// when visible, the character: U+2603 '☃'; a byte that is not UTF-8 by its
// value), when the text is longer than kLongestNumberText bytes, or when it
// has no digit or more than kLongestNumber digits and letters.
std::string PlainNumber(std::string_view typed);

}  // namespace keylex

#endif  // KEYLEX_SHELL_TYPED_TEXT_H_
