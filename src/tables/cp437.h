// Code page 437, the character set of the text screen, and its Unicode twins.
#ifndef KEYLEX_TABLES_CP437_H_
#define KEYLEX_TABLES_CP437_H_

#include <cstdint>
#include <optional>

namespace keylex {

// The Unicode character that shows code page 437 code `code`. Codes 1-31 and
// 127 give their display glyphs (U+263A for 1 ...); code 0 gives a blank.
char32_t Cp437ToUnicode(std::uint8_t code);

// The code page 437 code whose glyph is `c`, if there is one. Code 0 is never
// returned (a blank is 32); the display glyphs of 1-31 and 127 map back to
// those codes.
std::optional<std::uint8_t> UnicodeToCp437(char32_t c);

}  // namespace keylex

#endif  // KEYLEX_TABLES_CP437_H_
