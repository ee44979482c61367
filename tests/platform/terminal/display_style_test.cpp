// Tests for how cells look on a curses terminal: the PC-to-curses colour
// order, the colour pairs at 16 and 8 colours (bright foregrounds bold), the
// monochrome stand-in, blink, and the glyphs chosen for each locale.
#include "platform/terminal/display_style.h"

#include <gtest/gtest.h>

#include <string>

#include "tables/cp437.h"

namespace keylex {
namespace {

// curses colour numbers.
constexpr int kBlack = 0, kRed = 1, kGreen = 2, kYellow = 3, kBlue = 4, kMagenta = 5, kCyan = 6,
              kWhite = 7, kBright = 8;

TEST(CursesColourTest, PcOrderBecomesCursesOrder) {
  const int expected[16] = {kBlack,
                            kBlue,
                            kGreen,
                            kCyan,
                            kRed,
                            kMagenta,
                            kYellow,
                            kWhite,
                            kBright + kBlack,
                            kBright + kBlue,
                            kBright + kGreen,
                            kBright + kCyan,
                            kBright + kRed,
                            kBright + kMagenta,
                            kBright + kYellow,
                            kBright + kWhite};
  for (int pc = 0; pc < 16; ++pc) {
    SCOPED_TRACE("PC colour " + std::to_string(pc));
    EXPECT_EQ(CursesColour(pc), expected[pc]);
  }
}

TEST(ColourDepthTest, ChosenFromWhatTheTerminalReports) {
  struct Case {
    bool has_colours;
    int colours;
    int pairs;
    ColourDepth depth;
  };
  const Case cases[] = {
      {true, 256, 65536, ColourDepth::kSixteen},  // xterm-256color
      {true, 16, 256, ColourDepth::kSixteen},
      {true, 88, 7744, ColourDepth::kSixteen},  // rxvt-unicode
      {true, 16, 64, ColourDepth::kEight},      // 16 colours but too few pairs
      {true, 8, 64, ColourDepth::kEight},       // screen, linux, xterm
      {true, 8, 32, ColourDepth::kMonochrome},
      {false, 0, 0, ColourDepth::kMonochrome},  // vt100
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.colours) + " colours, " + std::to_string(c.pairs) + " pairs");
    EXPECT_EQ(ChooseColourDepth(c.has_colours, c.colours, c.pairs), c.depth);
  }
}

// Every attribute's pair shows its foreground and background, and pair 0 (the
// one curses also blanks with) is black on black.
TEST(CellStyleTest, PairsShowTheAttributeColours) {
  for (ColourDepth depth : {ColourDepth::kSixteen, ColourDepth::kEight}) {
    for (int attr = 0; attr < 128; ++attr) {
      SCOPED_TRACE("attribute " + std::to_string(attr) +
                   (depth == ColourDepth::kSixteen ? " at 16 colours" : " at 8 colours"));
      const CellStyle style = StyleFor(static_cast<std::uint8_t>(attr), depth);
      ASSERT_GE(style.pair, 0);
      ASSERT_LT(style.pair, PairCount(depth));
      const int fg = attr & 15;
      const int bg = (attr >> 4) & 7;
      const PairColours expected = depth == ColourDepth::kSixteen
                                       ? PairColours{CursesColour(fg), CursesColour(bg)}
                                       : PairColours{CursesColour(fg & 7), CursesColour(bg)};
      if (style.pair == 0) {
        EXPECT_EQ(expected, (PairColours{kBlack, kBlack}));
      } else {
        EXPECT_EQ(ColoursOfPair(style.pair, depth), expected);
      }
      EXPECT_EQ(style.bold, depth == ColourDepth::kEight && fg >= 8);
      EXPECT_FALSE(style.blink);
      EXPECT_FALSE(style.reverse);
    }
  }
}

TEST(CellStyleTest, TheProgramsColours) {
  struct Case {
    std::uint8_t attr;
    ColourDepth depth;
    CellStyle style;
  };
  const Case cases[] = {
      {0x07, ColourDepth::kSixteen, {7, false, false, false}},   // light grey on black
      {0x20, ColourDepth::kSixteen, {32, false, false, false}},  // black on green
      {0x4F, ColourDepth::kSixteen, {79, false, false, false}},  // white on red
      {0x8C, ColourDepth::kSixteen, {12, false, true, false}},   // light red on black, blinking
      {0x4F, ColourDepth::kEight, {39, true, false, false}},     // white = bold light grey
      {0x8C, ColourDepth::kEight, {4, true, true, false}},
      {0x07, ColourDepth::kMonochrome, {0, false, false, false}},
      {0x20, ColourDepth::kMonochrome, {0, false, false, true}},  // coloured background: reverse
      {0x8C, ColourDepth::kMonochrome, {0, true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("attribute " + std::to_string(c.attr));
    EXPECT_EQ(StyleFor(c.attr, c.depth), c.style);
  }
}

Glyph Text(char32_t c) { return Glyph{Glyph::Kind::kText, c}; }
Glyph Acs(char letter) { return Glyph{Glyph::Kind::kAcs, static_cast<char32_t>(letter)}; }

TEST(GlyphTableTest, Utf8LocaleShowsEveryCodeAsItsGlyph) {
  const GlyphTable table = BuildGlyphTable([](char32_t) { return true; });
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE("code " + std::to_string(code));
    EXPECT_EQ(table[code], Text(Cp437ToUnicode(static_cast<std::uint8_t>(code))));
  }
  EXPECT_EQ(table[0], Text(U' '));
  EXPECT_EQ(table[1], Text(U'\u263A'));
  EXPECT_EQ(table[127], Text(U'\u2302'));
  EXPECT_EQ(table[219], Text(U'\u2588'));  // the full block, not WACS_BLOCK's U+25AE
}

TEST(GlyphTableTest, AsciiLocaleUsesLineDrawingThenAscii) {
  const GlyphTable table = BuildGlyphTable([](char32_t c) { return c < 0x80; });
  struct Case {
    int code;
    Glyph glyph;
  };
  const Case cases[] = {
      {'A', Text(U'A')}, {'~', Text(U'~')}, {0, Text(U' ')}, {201, Acs('l')},   {187, Acs('k')},
      {200, Acs('m')},   {188, Acs('j')},   {205, Acs('q')}, {186, Acs('x')},   {196, Acs('q')},
      {179, Acs('x')},   {197, Acs('n')},   {206, Acs('n')}, {219, Acs('0')},   {177, Acs('a')},
      {248, Acs('f')},   {241, Acs('g')},   {24, Acs('-')},  {26, Acs('+')},    {130, Text(U'e')},
      {142, Text(U'A')}, {225, Text(U'B')}, {1, Text(U'o')}, {127, Text(U'^')}, {255, Text(U' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code));
    EXPECT_EQ(table[c.code], c.glyph);
  }
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE("code " + std::to_string(code));
    const Glyph& glyph = table[code];
    if (glyph.kind == Glyph::Kind::kText) {
      EXPECT_LT(glyph.ch, 0x80u);
    }
  }
}

// A Latin-1 locale shows the accented letters itself; the lines still come
// from the alternate character set.
TEST(GlyphTableTest, LocaleCharactersWinOverStandIns) {
  const GlyphTable table = BuildGlyphTable([](char32_t c) { return c <= 0xFF; });
  EXPECT_EQ(table[130], Text(U'\u00E9'));  // é
  EXPECT_EQ(table[156], Text(U'\u00A3'));  // £, which also has a line-drawing glyph
  EXPECT_EQ(table[201], Acs('l'));
  EXPECT_EQ(table[224], Text(U'a'));  // α
}

}  // namespace
}  // namespace keylex
