// How one cell of the text screen looks on a curses terminal: the colour pair
// and attributes for the terminal's colour depth, and the glyph that stands for
// its code page 437 code in the current locale. Pure: no curses calls here.
#ifndef KEYLEX_PLATFORM_TERMINAL_DISPLAY_STYLE_H_
#define KEYLEX_PLATFORM_TERMINAL_DISPLAY_STYLE_H_

#include <array>
#include <cstdint>
#include <functional>

namespace keylex {

// kSixteen: 16 foregrounds x 8 backgrounds as 128 colour pairs, colours 8-15
// being the bright colours. kEight: 8 x 8 pairs, foregrounds 8-15 shown bold.
// kMonochrome: no colours; a coloured background shows as reverse video.
enum class ColourDepth { kSixteen, kEight, kMonochrome };

// The depth to use for what the terminal reports after start_color().
ColourDepth ChooseColourDepth(bool has_colours, int colours, int colour_pairs);

// The curses colour number (COLOR_BLACK = 0, COLOR_RED = 1, ...; 8-15 the bright
// ones) that shows PC colour `pc_colour` 0-15 (0 black, 1 blue, 2 green, ...).
int CursesColour(int pc_colour);

// How many colour pairs `depth` uses, pair 0 included: 128, 64 or 0.
int PairCount(ColourDepth depth);

// The curses colours of pair `pair` (1 to PairCount - 1). Pair 0 is black on
// black, which the display sets with assume_default_colors().
struct PairColours {
  int foreground;
  int background;
  friend bool operator==(const PairColours&, const PairColours&) = default;
};
PairColours ColoursOfPair(int pair, ColourDepth depth);

struct CellStyle {
  int pair = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// The style of attribute byte `attr` (bits 0-3 foreground, 4-6 background, 7
// blink) at `depth`. The blink bit always becomes the blink attribute; where
// the terminal cannot blink, the frame has already taken the bit away.
CellStyle StyleFor(std::uint8_t attr, ColourDepth depth);

// What is drawn for a code: a character the locale can show (kText), or a
// letter of the alternate character set (kAcs, 'q' for a horizontal line ...),
// which curses maps to the terminal's line drawing or its own ASCII fallback.
struct Glyph {
  enum class Kind : std::uint8_t { kText, kAcs };
  Kind kind = Kind::kText;
  char32_t ch = U' ';
  friend bool operator==(const Glyph&, const Glyph&) = default;
};

using GlyphTable = std::array<Glyph, 256>;

// The glyph of every code. `locale_shows(c)` tells whether the locale can show
// the Unicode character c (always true in a UTF-8 locale); where it cannot,
// the code gets the closest alternate-character-set glyph, else the closest
// ASCII character. Code 0 is a blank.
GlyphTable BuildGlyphTable(const std::function<bool(char32_t)>& locale_shows);

}  // namespace keylex

#endif  // KEYLEX_PLATFORM_TERMINAL_DISPLAY_STYLE_H_
