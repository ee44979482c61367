// A storm of size changes (the pty's size set and SIGWINCH, again and again,
// smaller and larger than 80x25) on each screen the program waits on: it
// keeps running, and once the terminal is 80x25 or larger again it shows
// exactly what it showed before the storm, at the top left, the rest black.
// A size notice wider than the screen leaves nothing behind either.
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pty_program.h"

namespace keylex::robustness {
namespace {

struct Size {
  int columns;
  int rows;
};

// Sizes around the edges that matter (one cell short in either direction)
// and far from them, with no pause, a short one and one long enough for a
// redraw in between.
void Storm(TerminalSession& session) {
  const Size sizes[] = {{79, 25},  {80, 24}, {40, 12}, {132, 43}, {81, 26}, {1, 1},
                        {200, 60}, {80, 25}, {20, 5},  {100, 30}, {79, 24}, {300, 100}};
  const milliseconds pauses[] = {milliseconds(0), milliseconds(2), milliseconds(30)};
  for (const milliseconds pause : pauses) {
    for (int round = 0; round < 3; ++round) {
      for (const Size& size : sizes) {
        session.Resize(size.columns, size.rows);
        std::this_thread::sleep_for(pause);
      }
    }
  }
}

// True when every cell outside the top-left 80x25 is a black blank.
::testing::AssertionResult RestIsBlack(const Screen& screen) {
  for (int r = 1; r <= screen.rows(); ++r) {
    for (int c = 1; c <= screen.columns(); ++c) {
      if (r <= 25 && c <= 80) continue;
      if (screen.CharAt(r, c) != U' ' || screen.BackgroundPc(r, c) != 0) {
        return ::testing::AssertionFailure()
               << "row " << r << ", column " << c << " is not a black blank\n"
               << screen.Dump();
      }
    }
  }
  return ::testing::AssertionSuccess();
}

using Step = std::function<::testing::AssertionResult(TerminalSession&)>;

struct Place {
  const char* name;
  Step reach;
  bool animated;  // the title redraws all the time: its logo cycles colours
  Step react;     // a key, and what it must bring
};

::testing::AssertionResult MenuShown(TerminalSession& session) {
  return session.WaitForText(19, 15, "    (I'm done now!)");
}

TEST(ResizeStormTest, EveryScreenComesBackAsItWas) {
  const Place places[] = {
      {"the title", ReachTitle, true,
       [](TerminalSession& session) {
         session.SendKey("Enter");
         return MenuShown(session);
       }},
      {"the menu", ReachMenu, false,
       [](TerminalSession& session) {
         session.Send("2");
         return session.WaitForText(kOption2PromptRow, 1, kOption2Prompt);
       }},
      {"line input",
       [](TerminalSession& session) {
         if (auto input = ReachLineInput(session, 2); !input) return input;
         session.Send("KEY");
         return session.WaitForText(kOption2PromptRow, kOption2InputColumn, "KEY");
       },
       false,
       [](TerminalSession& session) {
         session.Send("S");
         return session.WaitForText(kOption2PromptRow, kOption2InputColumn, "KEYS");
       }},
      {"the key selection screen", ReachKeySelection, false,
       [](TerminalSession& session) {
         session.SendKey("Esc");
         return MenuShown(session);
       }},
  };
  const Size ends[] = {{80, 25}, {100, 30}};
  for (const Place& place : places) {
    for (const Size& end : ends) {
      SCOPED_TRACE(std::string(place.name) + ", ending at " + std::to_string(end.columns) + "x" +
                   std::to_string(end.rows));
      TerminalSession session(ProgramOptions());
      ASSERT_TRUE(place.reach(session));
      Screen before;
      if (place.animated) {
        // Let the first frames finish drawing the logo.
        std::this_thread::sleep_for(milliseconds(300));
      } else {
        ASSERT_TRUE(session.WaitSettled());
      }
      before = session.Snapshot();

      Storm(session);
      session.Resize(end.columns, end.rows);
      ASSERT_TRUE(session.Running()) << "the storm ended the program";
      if (place.animated) {
        // The title keeps redrawing; wait until a frame has all its texts.
        ASSERT_TRUE(session.WaitUntil(
            [&before](const Screen& s) { return SameCells(before, s, 25, 80, 7, 13); }, seconds(10),
            "the title as before the storm"));
      } else {
        ASSERT_TRUE(session.WaitSettled(milliseconds(300)));
      }
      const Screen after = session.Snapshot();
      ASSERT_EQ(end.rows, after.rows());
      ASSERT_EQ(end.columns, after.columns());
      EXPECT_TRUE(
          SameCells(before, after, 25, 80, place.animated ? 7 : 0, place.animated ? 13 : -1));
      EXPECT_TRUE(RestIsBlack(after));
      EXPECT_EQ(before.cursor_visible, after.cursor_visible);
      if (before.cursor_visible) {
        EXPECT_EQ(before.cursor_row, after.cursor_row);
        EXPECT_EQ(before.cursor_column, after.cursor_column);
      }
      // And it still takes keys.
      EXPECT_TRUE(place.react(session));
      EXPECT_EQ("", session.CapturedStderr());
    }
  }
}

// A notice drawn across a terminal wider than the screen (100x20) is gone
// once the terminal is large enough (100x30): the screen at the top left, and
// nothing of the notice right of column 80 or below row 25.
TEST(ResizeStormTest, ANoticeWiderThanTheScreenLeavesNothingBehind) {
  SessionOptions options = ProgramOptions();
  options.columns = 100;
  options.rows = 20;
  TerminalSession session(options);
  ASSERT_TRUE(session.WaitUntil(
      [](const Screen& s) {
        for (int r = 1; r <= s.rows(); ++r) {
          if (s.RowText(r).find("KEYLEXICONS needs") != std::string::npos) {
            return s.RowText(r).find_last_not_of(' ') >= 80;
          }
        }
        return false;
      },
      seconds(10), "a notice that reaches past column 80"));
  session.Resize(100, 30);
  // The title's last row comes after the erase in the same update.
  ASSERT_TRUE(ReachTitle(session));
  EXPECT_TRUE(RestIsBlack(session.Snapshot()));
  session.SendKey("Enter");
  ASSERT_TRUE(MenuShown(session));
  ASSERT_TRUE(session.WaitSettled());
  EXPECT_TRUE(RestIsBlack(session.Snapshot()));
  EXPECT_EQ("", session.CapturedStderr());
}

}  // namespace
}  // namespace keylex::robustness
