// The screen furniture drawn on many screens: the header banner and the
// double-line box.
#include <string>

#include "console/console.h"

namespace keylex {
namespace {

constexpr char kTopLeft = static_cast<char>(201);
constexpr char kHorizontal = static_cast<char>(205);
constexpr char kTopRight = static_cast<char>(187);
constexpr char kVertical = static_cast<char>(186);
constexpr char kBottomLeft = static_cast<char>(200);
constexpr char kBottomRight = static_cast<char>(188);

}  // namespace

void Console::DrawHeader() {
  ClearScreen();
  // Set after the clear, so only the banner gets these colours and the rest of the screen keeps
  // the earlier ones.
  SetColour(0, 10);
  WriteLine(kHeaderBanner);
  SetColour(7, 0);
}

void Console::DrawDoubleBox(int top, int left, int width) {
  // A width of zero or less gives an empty interior; cast directly, a negative one would become a
  // huge length.
  const std::string::size_type inner = width > 0 ? static_cast<std::string::size_type>(width) : 0;
  const struct {
    char first;
    char fill;
    char last;
  } rows[] = {{kTopLeft, kHorizontal, kTopRight},
              {kVertical, ' ', kVertical},
              {kBottomLeft, kHorizontal, kBottomRight}};
  for (int i = 0; i < 3; ++i) {
    // Each row is range-checked only when reached, so a box too low stops the program after its
    // upper rows are written.
    MoveCursor(top + i, left);
    WriteText(std::string(1, rows[i].first) + std::string(inner, rows[i].fill));
    WriteLine(std::string(1, rows[i].last));
  }
}

}  // namespace keylex
