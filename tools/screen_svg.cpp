// SVG pictures of the text screen: background runs as rectangles, glyphs as
// positioned text, blocks and frame lines as shapes of the cell's size.
#include "screen_svg.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>

#include "platform/streams/stream_io.h"

namespace keylex {
namespace {

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;
constexpr double kDoubleGap = 2.0;  // half the distance between a double line's strokes

constexpr std::string_view kPcRgb[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

// Line-drawing characters as the weight of their four arms: 0 none, 1 single,
// 2 double.
struct Arms {
  int up, right, down, left;
};

std::optional<Arms> LineArms(char32_t c) {
  switch (c) {
    case U'─': return Arms{0, 1, 0, 1};
    case U'│': return Arms{1, 0, 1, 0};
    case U'┌': return Arms{0, 1, 1, 0};
    case U'┐': return Arms{0, 0, 1, 1};
    case U'└': return Arms{1, 1, 0, 0};
    case U'┘': return Arms{1, 0, 0, 1};
    case U'├': return Arms{1, 1, 1, 0};
    case U'┤': return Arms{1, 0, 1, 1};
    case U'┬': return Arms{0, 1, 1, 1};
    case U'┴': return Arms{1, 1, 0, 1};
    case U'┼': return Arms{1, 1, 1, 1};
    case U'═': return Arms{0, 2, 0, 2};
    case U'║': return Arms{2, 0, 2, 0};
    case U'╒': return Arms{0, 2, 1, 0};
    case U'╓': return Arms{0, 1, 2, 0};
    case U'╔': return Arms{0, 2, 2, 0};
    case U'╕': return Arms{0, 0, 1, 2};
    case U'╖': return Arms{0, 0, 2, 1};
    case U'╗': return Arms{0, 0, 2, 2};
    case U'╘': return Arms{1, 2, 0, 0};
    case U'╙': return Arms{2, 1, 0, 0};
    case U'╚': return Arms{2, 2, 0, 0};
    case U'╛': return Arms{1, 0, 0, 2};
    case U'╜': return Arms{2, 0, 0, 1};
    case U'╝': return Arms{2, 0, 0, 2};
    case U'╞': return Arms{1, 2, 1, 0};
    case U'╟': return Arms{2, 1, 2, 0};
    case U'╠': return Arms{2, 2, 2, 0};
    case U'╡': return Arms{1, 0, 1, 2};
    case U'╢': return Arms{2, 0, 2, 1};
    case U'╣': return Arms{2, 0, 2, 2};
    case U'╤': return Arms{0, 2, 1, 2};
    case U'╥': return Arms{0, 1, 2, 1};
    case U'╦': return Arms{0, 2, 2, 2};
    case U'╧': return Arms{1, 2, 0, 2};
    case U'╨': return Arms{2, 1, 0, 1};
    case U'╩': return Arms{2, 2, 0, 2};
    case U'╪': return Arms{1, 2, 1, 2};
    case U'╫': return Arms{2, 1, 2, 1};
    case U'╬': return Arms{2, 2, 2, 2};
    default: return std::nullopt;
  }
}

// Block characters as the part of the cell they fill (x, y, width, height in
// cell fractions) and their opacity.
struct Block {
  double x, y, width, height, opacity;
};

std::optional<Block> BlockShape(char32_t c) {
  switch (c) {
    case U'█': return Block{0, 0, 1, 1, 1};
    case U'▀': return Block{0, 0, 1, 0.5, 1};
    case U'▄': return Block{0, 0.5, 1, 0.5, 1};
    case U'▌': return Block{0, 0, 0.5, 1, 1};
    case U'▐': return Block{0.5, 0, 0.5, 1, 1};
    case U'░': return Block{0, 0, 1, 1, 0.25};
    case U'▒': return Block{0, 0, 1, 1, 0.5};
    case U'▓': return Block{0, 0, 1, 1, 0.75};
    default: return std::nullopt;
  }
}

std::string Number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

void AppendEscaped(char32_t c, std::string& out) {
  switch (c) {
    case U'&': out += "&amp;"; break;
    case U'<': out += "&lt;"; break;
    case U'>': out += "&gt;"; break;
    default: keylex::AppendUtf8(c, out);
  }
}

// Where the strokes of an arm lie across it: one on the centre line for a
// single line, one on each side for a double line.
std::span<const int> StrokeSides(int weight) {
  static constexpr int kDouble[] = {-1, +1};
  static constexpr int kSingle[] = {0};
  return weight == 2 ? std::span<const int>(kDouble) : std::span<const int>(kSingle);
}

void AppendLine(double x1, double y1, double x2, double y2, std::string& out) {
  out += "<line x1=\"" + Number(x1) + "\" y1=\"" + Number(y1) + "\" x2=\"" + Number(x2) +
         "\" y2=\"" + Number(y2) + "\"/>";
}

// The strokes of one line-drawing cell. A double arm is two strokes, one on
// each side of the centre line; each stroke reaches in to the stroke of the
// perpendicular arm on its own side (the near one) when there is such an arm,
// else to the far one, so that corners and crossings close as they should.
void AppendLineCell(const Arms& arms, double left, double top, std::string& out) {
  // Centre lines on half pixels, so that one-pixel strokes fall on whole
  // pixels and stay sharp.
  const double cx = left + 4.5;
  const double cy = top + 7.5;
  const double right = left + kCellWidth;
  const double bottom = top + kCellHeight;
  auto offset = [](int weight) { return weight == 2 ? kDoubleGap : 0.0; };

  // Horizontal arms: the strokes above (side -1) and below (side +1) the centre.
  for (int direction : {-1, +1}) {
    const int weight = direction > 0 ? arms.right : arms.left;
    if (weight == 0) continue;
    const double edge = direction > 0 ? right : left;
    for (int side : StrokeSides(weight)) {
      const double y = cy + side * kDoubleGap;
      const int own = side < 0 ? arms.up : side > 0 ? arms.down : 0;
      const int other = side < 0 ? arms.down : side > 0 ? arms.up : 0;
      double reach;
      if (side == 0) {
        reach = cx - direction * offset(std::max(arms.up, arms.down));
      } else if (own > 0) {
        reach = cx + direction * offset(own);
      } else {
        reach = cx - direction * offset(other);
      }
      AppendLine(reach, y, edge, y, out);
    }
  }
  // Vertical arms: the strokes left (side -1) and right (side +1) of the centre.
  for (int direction : {-1, +1}) {
    const int weight = direction > 0 ? arms.down : arms.up;
    if (weight == 0) continue;
    const double edge = direction > 0 ? bottom : top;
    for (int side : StrokeSides(weight)) {
      const double x = cx + side * kDoubleGap;
      const int own = side < 0 ? arms.left : side > 0 ? arms.right : 0;
      const int other = side < 0 ? arms.right : side > 0 ? arms.left : 0;
      double reach;
      if (side == 0) {
        reach = cy - direction * offset(std::max(arms.left, arms.right));
      } else if (own > 0) {
        reach = cy + direction * offset(own);
      } else {
        reach = cy - direction * offset(other);
      }
      AppendLine(x, reach, x, edge, out);
    }
  }
}

}  // namespace

std::string_view PcColourRgb(int colour) { return kPcRgb[colour & 15]; }

std::string RenderScreenSvg(const ScreenPicture& picture, std::string_view title) {
  const int width = 80 * kCellWidth;
  const int height = 25 * kCellHeight;
  std::string out;
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
         "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) +
         " " + std::to_string(height) + "\">\n<title>";
  for (char c : title) AppendEscaped(static_cast<unsigned char>(c), out);
  out += "</title>\n<rect width=\"100%\" height=\"100%\" fill=\"#000000\"/>\n";

  // Backgrounds: one rectangle per run of cells with the same colour.
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80;) {
      const int colour = picture[row][column].background;
      int end = column;
      while (end < 80 && picture[row][end].background == colour) ++end;
      if (colour != 0) {
        out += "<rect x=\"" + std::to_string(column * kCellWidth) + "\" y=\"" +
               std::to_string(row * kCellHeight) + "\" width=\"" +
               std::to_string((end - column) * kCellWidth) + "\" height=\"" +
               std::to_string(kCellHeight) + "\" fill=\"" + std::string(PcColourRgb(colour)) +
               "\"/>\n";
      }
      column = end;
    }
  }

  // Blocks and frame lines, grouped by colour.
  for (int colour = 0; colour < 16; ++colour) {
    std::string shapes;
    std::string lines;
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 80; ++column) {
        const PictureCell& cell = picture[row][column];
        if (cell.foreground != colour) continue;
        const double left = column * kCellWidth;
        const double top = row * kCellHeight;
        if (auto block = BlockShape(cell.glyph)) {
          shapes += "<rect x=\"" + Number(left + block->x * kCellWidth) + "\" y=\"" +
                    Number(top + block->y * kCellHeight) + "\" width=\"" +
                    Number(block->width * kCellWidth) + "\" height=\"" +
                    Number(block->height * kCellHeight) + "\"";
          if (block->opacity < 1) shapes += " fill-opacity=\"" + Number(block->opacity) + "\"";
          shapes += "/>";
        } else if (auto arms = LineArms(cell.glyph)) {
          AppendLineCell(*arms, left, top, lines);
        }
      }
    }
    const std::string rgb(PcColourRgb(colour));
    if (!shapes.empty()) out += "<g fill=\"" + rgb + "\">" + shapes + "</g>\n";
    if (!lines.empty()) {
      out += "<g stroke=\"" + rgb + "\" stroke-width=\"1\" stroke-linecap=\"square\">" + lines +
             "</g>\n";
    }
  }

  // Other glyphs: one text element per run of same-coloured cells in a row,
  // every glyph placed at its own cell.
  out += "<g font-family=\"DejaVu Sans Mono, Menlo, Consolas, monospace\" font-size=\"15\" "
         "xml:space=\"preserve\">\n";
  for (int row = 0; row < 25; ++row) {
    int column = 0;
    while (column < 80) {
      const PictureCell& first = picture[row][column];
      const bool drawn_as_text = first.glyph != U' ' && first.glyph != 0 &&
                                 !BlockShape(first.glyph) && !LineArms(first.glyph);
      if (!drawn_as_text) {
        ++column;
        continue;
      }
      std::string xs;
      std::string text;
      int end = column;
      while (end < 80) {
        const PictureCell& cell = picture[row][end];
        if (cell.foreground != first.foreground || cell.glyph == U' ' || cell.glyph == 0 ||
            BlockShape(cell.glyph) || LineArms(cell.glyph)) {
          break;
        }
        if (!xs.empty()) xs += ' ';
        xs += Number(end * kCellWidth + 0.3);
        AppendEscaped(cell.glyph, text);
        ++end;
      }
      out += "<text x=\"" + xs + "\" y=\"" + std::to_string(row * kCellHeight + 12) +
             "\" fill=\"" + std::string(PcColourRgb(first.foreground)) +
             "\">" + text + "</text>\n";
      column = end;
    }
  }
  out += "</g>\n</svg>\n";
  return out;
}

}  // namespace keylex
