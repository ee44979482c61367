// Renders a picture of the 80x25 text screen as SVG: each cell's background,
// its glyph in its foreground colour (PC palette RGB), block and line-drawing
// characters drawn as shapes so that they join from cell to cell.
#ifndef KEYLEX_TOOLS_SCREEN_SVG_H_
#define KEYLEX_TOOLS_SCREEN_SVG_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace keylex {

// One cell as a terminal shows it. Colours are PC colour numbers 0-15
// (0 black, 1 blue, ... 15 white); a blinking cell is drawn steady.
struct PictureCell {
  char32_t glyph = U' ';
  int foreground = 7;
  int background = 0;
  bool blink = false;
};

using ScreenPicture = std::array<std::array<PictureCell, 80>, 25>;

// The RGB value of PC colour `colour` (0-15) as "#rrggbb".
std::string_view PcColourRgb(int colour);

// The whole picture as an SVG document of 9x16-pixel cells. `title` becomes the
// document's <title>.
std::string RenderScreenSvg(const ScreenPicture& picture, std::string_view title);

}  // namespace keylex

#endif  // KEYLEX_TOOLS_SCREEN_SVG_H_
