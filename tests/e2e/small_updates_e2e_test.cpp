// The display writes its updates itself after curses' first draw: under each
// terminal family's TERM, what the terminal shows after many small updates,
// after large ones (a new screen, a title frame) and after curses' own draws
// between them, must be cell for cell what a full redraw of the same screen
// shows.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "harness/terminal_session.h"
#include "program_steps.h"

namespace keylex::e2e {
namespace {

constexpr std::string_view kNumber = "2223334445";
// The entries of the number's digits on the key selection screen, in the
// order a function key steps through them; each starts at index 1.
constexpr std::array<std::string_view, 10> kEntries = {"2ABC", "2ABC", "2ABC", "3DEF", "3DEF",
                                                       "3DEF", "4GHI", "4GHI", "4GHI", "5JKL"};
// F6-F10, whose bytes every family sends alike.
constexpr std::array<std::string_view, 5> kF6ToF10 = {"\x1b[17~", "\x1b[18~", "\x1b[19~",
                                                      "\x1b[20~", "\x1b[21~"};

std::string FormedWord(const std::array<int, 10>& slots) {
  std::string word;
  for (std::size_t p = 0; p < slots.size(); ++p) word += kEntries[p][slots[p]];
  return word;
}

bool Blank(const Cell& cell) { return cell.chars.empty() || cell.chars == U" "; }

// The title's logo, drawn in a new colour each frame.
constexpr int kLogoFirstRow = 7;
constexpr int kLogoLastRow = 14;

// The foreground and bold of the logo's first cell that is not blank.
std::string LogoColour(const Screen& screen) {
  for (int row = kLogoFirstRow; row <= kLogoLastRow; ++row) {
    for (int column = 1; column <= screen.columns(); ++column) {
      const Cell& cell = screen.At(row, column);
      if (!Blank(cell)) return Describe(cell.foreground) + (cell.bold ? " bold" : "");
    }
  }
  return "";
}

// The cells in which two screens differ, "" when none: a blank by its
// background alone (its foreground shows nowhere), any other cell by its
// character, colours and attributes; and the cursor. With `logo_cycles`, the
// logo's foreground and bold are left out (the redraw shows a later frame),
// but every drawn logo cell must have the same ones.
std::string Differences(const Screen& drawn, const Screen& redrawn, bool logo_cycles = false) {
  std::string out;
  int differing = 0;
  const Cell* logo = nullptr;  // the first drawn logo cell that is not blank
  for (int row = 1; row <= drawn.rows(); ++row) {
    for (int column = 1; column <= drawn.columns(); ++column) {
      const Cell& a = drawn.At(row, column);
      const Cell& b = redrawn.At(row, column);
      const bool in_logo = logo_cycles && row >= kLogoFirstRow && row <= kLogoLastRow;
      if (in_logo && !Blank(a)) {
        if (logo == nullptr) logo = &a;
        if (a.foreground != logo->foreground || a.bold != logo->bold) {
          out += "(" + std::to_string(row) + "," + std::to_string(column) +
                 "): a logo cell in fg " + Describe(a.foreground) + " against fg " +
                 Describe(logo->foreground) + "\n";
        }
      }
      const bool same = Blank(a) && Blank(b)
                            ? a.background == b.background && a.reverse == b.reverse
                            : a.chars == b.chars &&
                                  (in_logo || (a.foreground == b.foreground && a.bold == b.bold)) &&
                                  a.background == b.background && a.blink == b.blink &&
                                  a.reverse == b.reverse;
      if (same) continue;
      if (++differing <= 5) {
        out += "(" + std::to_string(row) + "," + std::to_string(column) + "): '" +
               drawn.Text(row, column, 1) + "' fg " + Describe(a.foreground) + " bg " +
               Describe(a.background) + (a.bold ? " bold" : "") + (a.blink ? " blink" : "") +
               " against '" + redrawn.Text(row, column, 1) + "' fg " + Describe(b.foreground) +
               " bg " + Describe(b.background) + (b.bold ? " bold" : "") +
               (b.blink ? " blink" : "") + "\n";
      }
    }
  }
  if (differing > 5) out += std::to_string(differing - 5) + " more cells differ\n";
  if (drawn.cursor_visible != redrawn.cursor_visible ||
      (drawn.cursor_visible &&
       (drawn.cursor_row != redrawn.cursor_row || drawn.cursor_column != redrawn.cursor_column))) {
    out += "the cursor: " + std::to_string(drawn.cursor_row) + "," +
           std::to_string(drawn.cursor_column) + " against " + std::to_string(redrawn.cursor_row) +
           "," + std::to_string(redrawn.cursor_column) + "\n";
  }
  return out;
}

bool ShowsNotice(const Screen& screen) {
  for (int row = 1; row <= screen.rows(); ++row) {
    if (screen.RowText(row).find("needs a terminal") != std::string::npos) return true;
  }
  return false;
}

class SmallUpdatesE2eTest : public ::testing::TestWithParam<std::string_view> {
 protected:
  // The screen as it stands, then the same screen drawn afresh: the terminal
  // is shrunk (the program shows its size notice) and set back, which makes
  // the program clear it and draw every cell.
  void ExpectSameAsARedraw(std::string_view what, bool logo_cycles = false) {
    SCOPED_TRACE(std::string(what));
    ASSERT_TRUE(session_.WaitSettled(Millis(100)));
    const Screen drawn = session_.Snapshot();
    session_.Resize(80, 24);
    ASSERT_TRUE(session_.WaitUntil(ShowsNotice, kScreenTimeout, "the size notice"));
    session_.Resize(80, 25);
    ASSERT_TRUE(session_.WaitUntil([](const Screen& s) { return !ShowsNotice(s); }, kScreenTimeout,
                                   "the screen again"));
    ASSERT_TRUE(session_.WaitSettled(Millis(100)));
    EXPECT_EQ(Differences(drawn, session_.Snapshot(), logo_cycles), "");
  }

  TerminalSession session_{ProgramUnder(std::string(GetParam()))};
};

TEST_P(SmallUpdatesE2eTest, KeySelectionAndTheMenuAfterItLookAsRedrawn) {
  ASSERT_TRUE(ReachMenu(session_));
  std::array<int, 10> slots;
  slots.fill(1);
  ASSERT_TRUE(OpenSelectionScreen(session_, kNumber, FormedWord(slots)));
  // Positions 6 to 10, some stepped round past their last entry.
  const auto press = [&](std::initializer_list<int> positions) {
    for (int position : positions) {
      session_.Send(kF6ToF10[static_cast<std::size_t>(position - 6)]);
      int& slot = slots[static_cast<std::size_t>(position - 1)];
      slot = (slot + 1) % 4;
      ASSERT_TRUE(session_.WaitForText(6, 59, FormedWord(slots), kScreenTimeout));
    }
  };
  press({6, 7, 7, 8, 8, 8, 9, 10, 10, 10, 10, 6});
  ExpectSameAsARedraw("the key selection screen after twelve presses");
  // A new screen, written over what the key presses left.
  press({9, 9, 8, 7});
  session_.Send("\r");
  ASSERT_TRUE(WaitForMenu(session_));
  ExpectSameAsARedraw("the menu after the key selection screen");
}

TEST_P(SmallUpdatesE2eTest, TitleFramesAndTheMenuAfterThemLookAsRedrawn) {
  ASSERT_TRUE(session_.WaitForText(24, 30, "Press a key to begin...", kScreenTimeout));
  // The first frame, and the first after each redraw, are curses' draws;
  // each frame after those is written by the display.
  for (int frame = 0; frame < 3; ++frame) {
    const std::string shown = LogoColour(session_.Snapshot());
    ASSERT_TRUE(session_.WaitUntil(
        [&shown](const Screen& s) { return LogoColour(s) != shown; }, kScreenTimeout,
        "the next title frame"));
    ExpectSameAsARedraw("a title frame " + std::to_string(frame), /*logo_cycles=*/true);
  }
  session_.Send("x");
  ASSERT_TRUE(WaitForMenu(session_));
  ExpectSameAsARedraw("the menu after the title");
}

TEST_P(SmallUpdatesE2eTest, AnEditedLineLooksAsRedrawn) {
  ASSERT_TRUE(ReachMenu(session_));
  ASSERT_TRUE(OpenWordEntry(session_));
  session_.Send("KEYLEX");
  ASSERT_TRUE(WaitForCursor(session_, 6, kWordTypingColumn + 6, "the cursor after KEYLEX"));
  session_.SendKey("Left");
  session_.SendKey("Left");
  session_.Send("Q");
  session_.SendKey("Home");
  session_.SendKey("Delete");
  ASSERT_TRUE(session_.WaitForText(6, kWordTypingColumn, "EYLQX ", kScreenTimeout));
  ASSERT_TRUE(WaitForCursor(session_, 6, kWordTypingColumn, "the cursor at the start"));
  ExpectSameAsARedraw("the edited line");
}

INSTANTIATE_TEST_SUITE_P(Families, SmallUpdatesE2eTest, ::testing::ValuesIn(kTerminalFamilies),
                         FamilyTestName);

}  // namespace
}  // namespace keylex::e2e
