// The header banner and the double box, cell by cell.
#include <gtest/gtest.h>

#include "support/screen_text.h"

namespace keylex {
namespace {

using testing::AttrIs;
using testing::ConsoleTest;
using testing::CursorAt;
using testing::TextAt;

// Two colour pairs are at work: 14 on 1 gives 0x1E for the cleared screen, while the banner has
// its own 0x20. The banner is 79 characters wide, so column 80 shows which pair the clear used.
TEST_F(ConsoleTest, DrawHeaderClearsInTheCallersColoursAndDrawsTheBanner) {
  console_.SetColour(14, 1);
  console_.DrawHeader();
  EXPECT_EQ(std::string(Console::kHeaderBanner), TextAt(screen(), 1, 1, 79));
  EXPECT_EQ(79u, Console::kHeaderBanner.size());
  EXPECT_TRUE(AttrIs(screen(), 1, 1, 79, 0x20));
  EXPECT_TRUE(AttrIs(screen(), 1, 80, 1, 0x1E)) << "column 80 keeps the cleared colours";
  EXPECT_TRUE(AttrIs(screen(), 2, 1, 80, 0x1E));
  EXPECT_EQ("2,1", CursorAt(screen()));
  console_.WriteText("next");
  // DrawHeader leaves the colours at 7 on 0 and does not restore the caller's, so a caller must
  // set its own again before it writes on.
  EXPECT_TRUE(AttrIs(screen(), 2, 1, 4, 0x07));
}

// The width counts the cells between the sides, so a box takes width + 2 columns and three rows.
// Width 3 at column 29 fills columns 29 to 33; with width 0 the two sides touch.
TEST_F(ConsoleTest, DrawDoubleBoxFramesTheGivenWidth) {
  const struct {
    int width;
    const char* top;
    const char* middle;
    const char* bottom;
  } cases[] = {
      {0, "\xC9\xBB", "\xBA\xBA", "\xC8\xBC"},
      {3, "\xC9\xCD\xCD\xCD\xBB", "\xBA   \xBA", "\xC8\xCD\xCD\xCD\xBC"},
      {10, "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB", "\xBA          \xBA",
       "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    console_.SetColour(7, 0);
    console_.ClearScreen();
    console_.MoveCursor(10, 31);
    console_.WriteText("xxxxxxxxxxxxxxxx");  // overwritten by the middle row's blanks
    // The stray text was written in 7 on 0, so the attribute check below also proves that the
    // blanks inside the box are written and not skipped.
    console_.SetColour(14, 0);
    console_.DrawDoubleBox(9, 29, c.width);
    const int cells = c.width + 2;
    EXPECT_EQ(c.top, TextAt(screen(), 9, 29, cells));
    EXPECT_EQ(c.middle, TextAt(screen(), 10, 29, cells));
    EXPECT_EQ(c.bottom, TextAt(screen(), 11, 29, cells));
    for (int row = 9; row <= 11; ++row) EXPECT_TRUE(AttrIs(screen(), row, 29, cells, 0x0E));
    EXPECT_EQ(14, console_.foreground());
    EXPECT_EQ("12,1", CursorAt(screen()));
  }
}

}  // namespace
}  // namespace keylex
