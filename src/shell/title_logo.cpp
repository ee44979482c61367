// The block letters of the title logo.
#include <string>

#include "shell/program.h"

namespace keylex {
namespace {

// 5x5 glyphs, '#' for a full block; each uses all five columns in some row.
constexpr const char* kGlyphK[5] = {"#   #", "#  # ", "###  ", "#  # ", "#   #"};
constexpr const char* kGlyphE[5] = {"#####", "#    ", "#### ", "#    ", "#####"};
constexpr const char* kGlyphY[5] = {"#   #", " # # ", "  #  ", "  #  ", "  #  "};
constexpr const char* kGlyphL[5] = {"#    ", "#    ", "#    ", "#    ", "#####"};
constexpr const char* kGlyphX[5] = {"#   #", " # # ", "  #  ", " # # ", "#   #"};
constexpr const char* kGlyphI[5] = {"#####", "  #  ", "  #  ", "  #  ", "#####"};
constexpr const char* kGlyphC[5] = {" ####", "#    ", "#    ", "#    ", " ####"};
constexpr const char* kGlyphO[5] = {" ### ", "#   #", "#   #", "#   #", " ### "};
constexpr const char* kGlyphN[5] = {"#   #", "##  #", "# # #", "#  ##", "#   #"};
constexpr const char* kGlyphS[5] = {" ####", "#    ", " ### ", "    #", "#### "};

// In reading order, E standing twice, so ten glyphs fill eleven places; BuildLogo() loops over the
// same 11.
constexpr const char* const* kLetters[11] = {kGlyphK, kGlyphE, kGlyphY, kGlyphL, kGlyphE, kGlyphX,
                                             kGlyphI, kGlyphC, kGlyphO, kGlyphN, kGlyphS};

// Builds the logo row by row across all letters. Each row has 2 + 11 * 5 + 10 * 2 = 77 bytes.
std::array<std::string, 5> BuildLogo() {
  // A single byte, not UTF-8, so that a row's size() is also its width in columns.
  constexpr char kFullBlock = static_cast<char>(219);
  std::array<std::string, 5> rows;
  for (int r = 0; r < 5; ++r) {
    std::string row = "  ";
    for (int k = 0; k < 11; ++k) {
      // The gap precedes every letter but the first, so letter k starts at offset 2 + 7k: K at 2,
      // the final S at 72.
      if (k > 0) row += "  ";
      // Copies up to the terminator: a glyph row shorter than five would shift the letters after
      // it.
      for (const char* p = kLetters[k][r]; *p != '\0'; ++p) row += *p == '#' ? kFullBlock : ' ';
    }
    rows[r] = row;
  }
  return rows;
}

}  // namespace

const std::array<std::string, 5>& Program::TitleLogo() {
  // Built on the first call and then shared, as the title screen asks for it at every frame.
  static const std::array<std::string, 5> logo = BuildLogo();
  return logo;
}

}  // namespace keylex
