// Reading a copied terminal screen: text, PC colours and a dump for messages.
#include "harness/screen.h"

#include <array>
#include <cstdio>
#include <stdexcept>

namespace keylex::e2e {
namespace {

// ANSI palette order (black, red, green, yellow, blue, magenta, cyan, white)
// to PC order (black, blue, green, cyan, red, magenta, brown, light grey).
constexpr std::array<int, 8> kAnsiToPc = {0, 4, 2, 6, 1, 5, 3, 7};

struct Rgb {
  std::uint8_t red, green, blue;
};
// The sixteen colours of a standard VGA text display, in PC order.
constexpr std::array<Rgb, 16> kVgaPalette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

}  // namespace

int PcColour(const Colour& colour) {
  switch (colour.kind) {
    case Colour::Kind::kDefault:
      return -1;
    case Colour::Kind::kIndexed:
      if (colour.index < 0 || colour.index > 15) return -1;
      // The low three bits pick the hue and the offset of 8 keeps the brightness. Index 12, bright
      // blue in ANSI order, gives kAnsiToPc[4] = 1 plus 8, so 9.
      return kAnsiToPc[colour.index % 8] + (colour.index >= 8 ? 8 : 0);
    case Colour::Kind::kRgb:
      // Only an exact match counts, with no search for the nearest colour. The sixteen entries all
      // differ, so at most one can match.
      for (int pc = 0; pc < 16; ++pc) {
        const Rgb& vga = kVgaPalette[pc];
        if (vga.red == colour.red && vga.green == colour.green && vga.blue == colour.blue) {
          return pc;
        }
      }
      return -1;
  }
  return -1;
}

std::string Describe(const Colour& colour) {
  switch (colour.kind) {
    case Colour::Kind::kDefault:
      return "default";
    case Colour::Kind::kIndexed:
      return "index " + std::to_string(colour.index);
    case Colour::Kind::kRgb:
      return "rgb(" + std::to_string(colour.red) + "," + std::to_string(colour.green) + "," +
             std::to_string(colour.blue) + ")";
  }
  return "?";
}

// Cells are stored row after row in one vector, each starting as a default Cell, which reads as a
// blank in the default colours.
Screen::Screen(int rows, int columns)
    : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)) {}

const Cell& Screen::At(int row, int column) const {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) {
    throw std::out_of_range("cell (" + std::to_string(row) + "," + std::to_string(column) +
                            ") is off a " + std::to_string(rows_) + "x" + std::to_string(columns_) +
                            " screen");
  }
  // Turns the 1-based position into a row-major index. On a screen of 80 columns, (2,1) is cell 80
  // and (1,80) is cell 79.
  return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
}

// Shares the bounds check of the const overload. Casting const away is valid because this overload
// runs on a non-const Screen.
Cell& Screen::At(int row, int column) {
  return const_cast<Cell&>(static_cast<const Screen&>(*this).At(row, column));
}

// Gives the base character alone, without combining marks. The right half of a double-width
// character comes back as U+FFFF, which Text leaves out.
char32_t Screen::CharAt(int row, int column) const {
  const Cell& cell = At(row, column);
  return cell.chars.empty() ? U' ' : cell.chars[0];
}

// The count is in cells, not characters: a double-width character takes two cells but adds one
// character to the result. A start left of column 1 or a row off the screen throws through At,
// while cells past the right edge are dropped.
std::string Screen::Text(int row, int column, int count) const {
  std::string text;
  for (int c = column; c < column + count && c <= columns_; ++c) {
    const Cell& cell = At(row, c);
    if (cell.chars.empty()) {
      text += ' ';
    } else if (cell.chars[0] != U'\uFFFF') {
      for (char32_t ch : cell.chars) AppendUtf8(ch, text);
    }
  }
  return text;
}

std::string Screen::RowText(int row) const { return Text(row, 1, columns_); }

// The colours are swapped before conversion, so a reversed cell whose background is the terminal's
// default reports -1 as its foreground.
int Screen::ForegroundPc(int row, int column) const {
  const Cell& cell = At(row, column);
  return PcColour(cell.reverse ? cell.background : cell.foreground);
}

int Screen::BackgroundPc(int row, int column) const {
  const Cell& cell = At(row, column);
  return PcColour(cell.reverse ? cell.foreground : cell.background);
}

std::string Screen::Dump() const {
  std::string out;
  char label[16];
  for (int row = 1; row <= rows_; ++row) {
    std::snprintf(label, sizeof label, "%2d|", row);
    out += label;
    out += RowText(row);
    out += "|\n";
  }
  out += "cursor " + std::to_string(cursor_row) + "," + std::to_string(cursor_column) +
         (cursor_visible ? " visible" : " hidden") +
         (alt_screen ? ", alternate screen" : ", normal screen") + "\n";
  return out;
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The leading bits give the sequence length. Continuation bytes (0x80 to 0xBF) and bytes from
    // 0xF8 up cannot start a sequence and get 0.
    int length = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xE  ? 3
                 : (lead >> 3) == 0x1E ? 4
                                       : 0;
    // After a bad or cut-off sequence the loop moves on by one byte, so a good character right
    // behind the bad byte is still decoded.
    if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    // The shifted mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and
    // 4. For C3 A9 that leaves 3, and 3 << 6 | 0x29 is U+00E9.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) valid = false;
      c = (c << 6) | (next & 0x3F);
    }
    if (!valid) {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    out += c;
    i += static_cast<std::size_t>(length);
  }
  return out;
}

}  // namespace keylex::e2e
