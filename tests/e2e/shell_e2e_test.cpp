// The real program in an emulated xterm: the title screen, the main menu, and
// the end of the run handing the terminal back as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "harness/terminal_session.h"

namespace keylex::e2e {
namespace {

using std::chrono::seconds;

constexpr char32_t kFullBlock = U'\u2588';

// True when `count` cells from (row, column) all show `foreground` on
// `background` (PC colours); otherwise names the first cell that does not.
::testing::AssertionResult ColoursAre(const Screen& screen, int row, int column, int count,
                                      int foreground, int background) {
  for (int c = column; c < column + count; ++c) {
    if (screen.ForegroundPc(row, c) != foreground || screen.BackgroundPc(row, c) != background) {
      return ::testing::AssertionFailure()
             << "row " << row << ", column " << c << " shows " << screen.ForegroundPc(row, c)
             << " on " << screen.BackgroundPc(row, c) << " (foreground "
             << Describe(screen.At(row, c).foreground) << ", background "
             << Describe(screen.At(row, c).background) << "), not " << foreground << " on "
             << background;
    }
  }
  return ::testing::AssertionSuccess();
}

class ShellE2eTest : public ::testing::Test {
 protected:
  static SessionOptions ProgramOptions() {
    SessionOptions options;
    options.argv = {KEYLEX_BINARY};
    return options;
  }

  // Waits for the title screen, presses a key and waits for the whole menu.
  ::testing::AssertionResult ReachMenu() {
    if (auto title = session_.WaitForText(24, 30, "Press a key to begin..."); !title) return title;
    session_.SendKey("Enter");
    return session_.WaitForText(19, 15, "    (I'm done now!)");
  }

  TerminalSession session_{ProgramOptions()};
};

TEST_F(ShellE2eTest, TitleScreenShowsTheLogoAndItsTexts) {
  ASSERT_TRUE(session_.WaitForText(24, 30, "Press a key to begin..."));
  // The logo changes colour every frame: take a screen on which one frame's
  // logo is complete, all in one colour.
  Screen screen;
  ASSERT_TRUE(session_.WaitUntil(
      [&screen](const Screen& s) {
        int colour = -2;
        for (int row = 8; row <= 12; ++row) {
          for (int column = 1; column <= s.columns(); ++column) {
            if (s.CharAt(row, column) == U' ') continue;
            if (colour == -2) colour = s.ForegroundPc(row, column);
            if (s.ForegroundPc(row, column) != colour) return false;
          }
        }
        screen = s;
        return colour != -2;
      },
      seconds(10), "the logo drawn in one colour"));

  const int logo_colour = screen.ForegroundPc(8, 3);
  EXPECT_GE(logo_colour, 1);
  EXPECT_LE(logo_colour, 15);
  for (int row = 8; row <= 12; ++row) {
    SCOPED_TRACE("logo row " + std::to_string(row));
    EXPECT_EQ("  ", screen.Text(row, 1, 2));
    EXPECT_EQ("   ", screen.Text(row, 78, 3)) << "columns 78-80 are never written";
    for (int column = 1; column <= 77; ++column) {
      const char32_t c = screen.CharAt(row, column);
      EXPECT_TRUE(c == U' ' || c == kFullBlock)
          << "column " << column << " holds U+" << std::hex << static_cast<unsigned>(c);
      if (c == kFullBlock) {
        EXPECT_EQ(0, screen.BackgroundPc(row, column)) << "column " << column;
      }
    }
  }
  // Eleven letters of five columns each, every column used in some row, with
  // two blank columns between letters.
  for (int column = 3; column <= 77; ++column) {
    const bool in_letter = (column - 3) % 7 < 5;
    int blocks = 0;
    for (int row = 8; row <= 12; ++row) blocks += screen.CharAt(row, column) == kFullBlock;
    if (in_letter) {
      EXPECT_GT(blocks, 0) << "letter column " << column << " is empty";
    } else {
      EXPECT_EQ(0, blocks) << "column " << column << " lies between letters";
    }
  }

  EXPECT_NE(std::string::npos, screen.Text(15, 30, 51).find("2.0")) << screen.RowText(15);
  EXPECT_TRUE(ColoursAre(screen, 15, 30, 1, 14, 0));
  EXPECT_EQ("TELEPHONE NUMBER/MNEMONIC CONVERSION UTILITY", screen.Text(18, 18, 44));
  EXPECT_TRUE(ColoursAre(screen, 18, 18, 44, 3, 0));
  EXPECT_TRUE(ColoursAre(screen, 24, 30, 23, 12, 0));
}

// The logo's colours as a person sees them: every colour in turn, at a calm
// pace. The exact pace is tested on the in-memory terminal's clock; here only
// a lower bound of time, which a loaded machine cannot break.
TEST_F(ShellE2eTest, TitleColoursStepInOrderFiveTimesASecond) {
  ASSERT_TRUE(session_.WaitForText(24, 30, "Press a key to begin..."));
  std::vector<int> colours;
  std::chrono::steady_clock::time_point first_step;
  constexpr std::size_t kSteps = 6;
  ASSERT_TRUE(session_.WaitUntil(
      [&](const Screen& s) {
        const int colour = s.ForegroundPc(8, 3);  // a block of the first letter
        if (s.CharAt(8, 3) != kFullBlock || (!colours.empty() && colours.back() == colour)) {
          return false;
        }
        colours.push_back(colour);
        if (colours.size() == 2) first_step = std::chrono::steady_clock::now();
        return colours.size() == kSteps + 1;
      },
      seconds(10), "six steps of the logo's colour"));
  const auto span = std::chrono::steady_clock::now() - first_step;
  for (std::size_t i = 1; i < colours.size(); ++i) {
    EXPECT_EQ(colours[i - 1] % 15 + 1, colours[i])
        << "step " << i << ", after colour " << colours[i - 1];
  }
  EXPECT_GE(span, std::chrono::milliseconds(700)) << "five steps take a second, not less";
}

TEST(ShellRedirectedE2eTest, TheTitleStreamGetsFiveFramesASecond) {
  SessionOptions options;
  options.argv = {KEYLEX_BINARY};
  options.stdin_from = Redirection::Pipe();
  options.stdout_to = Redirection::Pipe();
  TerminalSession session(std::move(options));
  std::this_thread::sleep_for(seconds(1));
  session.WriteStdin("x\x1b");  // ends the title, then the run at the menu
  ASSERT_EQ(ExitStatus::Exited(0), session.WaitExit());
  const std::string out = session.CapturedStdout();
  const std::size_t menu = out.find("Esc - Exit");
  ASSERT_NE(std::string::npos, menu) << out;
  int frames = 0;
  for (std::size_t at = out.find("Press a key to begin..."); at < menu;
       at = out.find("Press a key to begin...", at + 1)) {
    ++frames;
  }
  EXPECT_GE(frames, 2);
  EXPECT_LE(frames, 8) << "about five frames in the second before the key";
}

TEST_F(ShellE2eTest, AKeyLeadsToTheMenu) {
  ASSERT_TRUE(ReachMenu());
  const Screen screen = session_.Snapshot();

  EXPECT_EQ(std::string(23, ' ') + "K E Y L E X I C O N S  version 2.0" + std::string(22, ' '),
            screen.Text(1, 1, 79));
  EXPECT_TRUE(ColoursAre(screen, 1, 1, 79, 0, 2)) << "the banner is black on green";
  EXPECT_EQ(0, screen.BackgroundPc(1, 80)) << "the green bar ends at column 79";

  struct Line {
    int row;
    int column;
    int foreground;
    int background;
    std::string text;
  };
  const Line lines[] = {
      {6, 34, 15, 4, " KEYLEXICONS "},
      {7, 34, 15, 4, "   OPTIONS   "},
      {10, 15, 11, 0, "1 - Manipulate a telephone number to form a KEYLEXICON"},
      {11, 15, 9, 0, "    (What word(s) could my phone number make?)"},
      {14, 15, 11, 0, "2 - Convert a KEYLEXICON to a telephone number"},
      {15, 15, 9, 0, "    (What phone number would be made from 'MUFFINS'?)"},
      {18, 13, 11, 0, "Esc - Exit"},
      {19, 15, 9, 0, "    (I'm done now!)"},
  };
  for (const Line& line : lines) {
    SCOPED_TRACE(line.text);
    const int length = static_cast<int>(line.text.size());
    EXPECT_EQ(line.text, screen.Text(line.row, line.column, length));
    EXPECT_TRUE(
        ColoursAre(screen, line.row, line.column, length, line.foreground, line.background));
  }
}

TEST_F(ShellE2eTest, EscAtTheMenuEndsTheRunAndHandsTheTerminalBack) {
  ASSERT_TRUE(ReachMenu());
  EXPECT_TRUE(session_.Snapshot().alt_screen);
  session_.SendKey("Esc");
  EXPECT_EQ(session_.WaitExit(seconds(10)), ExitStatus::Exited(0));

  const Screen screen = session_.Snapshot();
  EXPECT_FALSE(screen.alt_screen) << "the alternate screen is left";
  EXPECT_TRUE(screen.cursor_visible);
  EXPECT_EQ("", TermiosDifference(session_.TermiosAtStart(), session_.CurrentTermios()));
}

}  // namespace
}  // namespace keylex::e2e
