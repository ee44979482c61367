// Colour pairs, attributes and glyph stand-ins for the curses display.
#include "platform/terminal/display_style.h"

#include <utility>

#include "tables/cp437.h"

namespace keylex {
namespace {

// curses colour numbers of the PC colours 0-7 (curses: black, red, green,
// yellow, blue, magenta, cyan, white; PC: black, blue, green, cyan, red,
// magenta, brown, light grey).
constexpr int kPcToCurses[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int kPcColours = 16;
// Eight, not sixteen, because bit 7 of an attribute byte is the blink bit, which leaves three bits
// for the background.
constexpr int kBackgrounds = 8;
constexpr int kBasicColours = 8;

// Alternate-character-set letters (the VT100 line-drawing set, as curses names
// them: ACS_HLINE is 'q' ...). Double and mixed lines become single lines of
// the same shape; shades and blocks the checker board and the solid block.
constexpr std::pair<std::uint8_t, char> kAcsLetters[] = {
    {4, '`'},   {7, '~'},   {16, '+'},  {17, ','},  {24, '-'},  {25, '.'},  {26, '+'},  {27, ','},
    {28, 'm'},  {30, '-'},  {31, '.'},  {156, '}'}, {176, 'a'}, {177, 'a'}, {178, 'a'}, {179, 'x'},
    {180, 'u'}, {181, 'u'}, {182, 'u'}, {183, 'k'}, {184, 'k'}, {185, 'u'}, {186, 'x'}, {187, 'k'},
    {188, 'j'}, {189, 'j'}, {190, 'j'}, {191, 'k'}, {192, 'm'}, {193, 'v'}, {194, 'w'}, {195, 't'},
    {196, 'q'}, {197, 'n'}, {198, 't'}, {199, 't'}, {200, 'm'}, {201, 'l'}, {202, 'v'}, {203, 'w'},
    {204, 't'}, {205, 'q'}, {206, 'n'}, {207, 'v'}, {208, 'v'}, {209, 'w'}, {210, 'w'}, {211, 'm'},
    {212, 'm'}, {213, 'l'}, {214, 'l'}, {215, 'n'}, {216, 'n'}, {217, 'j'}, {218, 'l'}, {219, '0'},
    {220, '0'}, {221, '0'}, {222, '0'}, {223, '0'}, {227, '{'}, {241, 'g'}, {242, 'z'}, {243, 'y'},
    {248, 'f'}, {249, '~'}, {250, '~'}, {254, '0'},
};

// The closest ASCII character for the codes that have no line-drawing glyph.
// Codes 32-126 are ASCII already.
constexpr std::pair<std::uint8_t, char> kAsciiStandIns[] = {
    {1, 'o'},   {2, 'O'},   {3, 'v'},   {5, '+'},   {6, '^'},   {8, '#'},   {9, 'o'},   {10, '#'},
    {11, 'm'},  {12, 'f'},  {13, 'd'},  {14, 'd'},  {15, '*'},  {18, '|'},  {19, '!'},  {20, 'P'},
    {21, 'S'},  {22, '-'},  {23, '|'},  {29, '-'},  {127, '^'}, {128, 'C'}, {129, 'u'}, {130, 'e'},
    {131, 'a'}, {132, 'a'}, {133, 'a'}, {134, 'a'}, {135, 'c'}, {136, 'e'}, {137, 'e'}, {138, 'e'},
    {139, 'i'}, {140, 'i'}, {141, 'i'}, {142, 'A'}, {143, 'A'}, {144, 'E'}, {145, 'a'}, {146, 'A'},
    {147, 'o'}, {148, 'o'}, {149, 'o'}, {150, 'u'}, {151, 'u'}, {152, 'y'}, {153, 'O'}, {154, 'U'},
    {155, 'c'}, {157, 'Y'}, {158, 'P'}, {159, 'f'}, {160, 'a'}, {161, 'i'}, {162, 'o'}, {163, 'u'},
    {164, 'n'}, {165, 'N'}, {166, 'a'}, {167, 'o'}, {168, '?'}, {169, '-'}, {170, '-'}, {171, '%'},
    {172, '%'}, {173, '!'}, {174, '<'}, {175, '>'}, {224, 'a'}, {225, 'B'}, {226, 'G'}, {228, 'S'},
    {229, 's'}, {230, 'u'}, {231, 't'}, {232, 'F'}, {233, 'O'}, {234, 'O'}, {235, 'd'}, {236, '8'},
    {237, 'f'}, {238, 'e'}, {239, 'n'}, {240, '='}, {244, '('}, {245, ')'}, {246, '/'}, {247, '~'},
    {251, 'v'}, {252, 'n'}, {253, '2'}, {255, ' '},
};

}  // namespace

// Colours and pairs must both suffice, so a shortage of either lowers the depth: 256 colours with
// only 64 pairs gives kEight, and 8 colours with 63 pairs gives kMonochrome.
ColourDepth ChooseColourDepth(bool has_colours, int colours, int colour_pairs) {
  if (!has_colours || colours < kBasicColours || colour_pairs < kBasicColours * kBackgrounds) {
    return ColourDepth::kMonochrome;
  }
  if (colours >= kPcColours && colour_pairs >= kPcColours * kBackgrounds) {
    return ColourDepth::kSixteen;
  }
  return ColourDepth::kEight;
}

int CursesColour(int pc_colour) {
  // The low three bits pick the hue and bit 3 the bright half. PC colour 12 has hue 4, which the
  // table maps to curses 1, and the added 8 makes it 9.
  return kPcToCurses[pc_colour & 7] + (pc_colour >= kBasicColours ? kBasicColours : 0);
}

int PairCount(ColourDepth depth) {
  switch (depth) {
    case ColourDepth::kSixteen:
      return kPcColours * kBackgrounds;
    case ColourDepth::kEight:
      return kBasicColours * kBackgrounds;
    case ColourDepth::kMonochrome:
      break;
  }
  return 0;
}

// Undoes the packing in StyleFor, so both must use the same foreground count for a depth. At
// kSixteen, pair 30 splits into foreground 14 and background 1, which are curses colours 11 and 4.
PairColours ColoursOfPair(int pair, ColourDepth depth) {
  const int foregrounds = depth == ColourDepth::kSixteen ? kPcColours : kBasicColours;
  return {CursesColour(pair % foregrounds), CursesColour(pair / foregrounds)};
}

CellStyle StyleFor(std::uint8_t attr, ColourDepth depth) {
  const int foreground = attr & 0x0F;
  const int background = (attr >> 4) & 0x07;
  CellStyle style;
  style.blink = (attr & 0x80) != 0;
  switch (depth) {
    case ColourDepth::kSixteen:
      // Attribute 0x1E gives 1 * 16 + 14 = pair 30. Attribute 0 gives pair 0, the black on black
      // that is set apart from the other pairs.
      style.pair = background * kPcColours + foreground;
      break;
    case ColourDepth::kEight:
      // The pair keeps only the hue and bold carries the brightness, so 0x1E becomes pair 1 * 8 +
      // 6 = 14 with bold. Dropping the remainder would run into the next background's pairs.
      style.pair = background * kBasicColours + foreground % kBasicColours;
      style.bold = foreground >= kBasicColours;
      break;
    case ColourDepth::kMonochrome:
      // The pair stays 0 here. Every background but black looks the same: 0x70 is plain reverse,
      // 0x1F reverse and bold.
      style.reverse = background != 0;
      style.bold = foreground >= kBasicColours;
      break;
  }
  return style;
}

GlyphTable BuildGlyphTable(const std::function<bool(char32_t)>& locale_shows) {
  std::array<char, 256> acs{};
  std::array<char, 256> ascii{};
  // Both arrays start zeroed, and a zero later means that the table has no entry for the code.
  for (const auto& [code, letter] : kAcsLetters) acs[code] = letter;
  for (const auto& [code, stand_in] : kAsciiStandIns) ascii[code] = stand_in;
  GlyphTable table;
  for (int code = 0; code < 256; ++code) {
    const char32_t c = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    // The test is on the Unicode character, not on the code. ASCII is accepted without asking the
    // locale.
    if (c < 0x80 || locale_shows(c)) {
      table[code] = Glyph{Glyph::Kind::kText, c};
    } else if (acs[code] != 0) {
      table[code] = Glyph{Glyph::Kind::kAcs, static_cast<char32_t>(acs[code])};
    } else {
      table[code] =
          Glyph{Glyph::Kind::kText, static_cast<char32_t>(ascii[code] != 0 ? ascii[code] : '?')};
    }
  }
  return table;
}

}  // namespace keylex
