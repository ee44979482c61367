// The console's colours, cursor moves, key reading and stops, on an in-memory
// terminal.
#include "console/console.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>

#include "support/screen_text.h"

namespace keylex {
namespace {

using testing::ConsoleTest;
using testing::CursorAt;

// The attribute's high digit takes the background modulo 8, its low digit the foreground modulo
// 16, and a foreground of 16 or more adds 0x80. So 28 on 0 leaves 12 with the top bit set, 0x8C,
// and 15 on 12 gives 4 and F, 0x4F.
TEST_F(ConsoleTest, SetColourAttributeArithmetic) {
  const struct {
    int foreground, background, attribute;
  } cases[] = {{7, 0, 0x07},  {14, 0, 0x0E}, {0, 10, 0x20},  {15, 12, 0x4F},
               {0, 11, 0x30}, {28, 0, 0x8C}, {31, 15, 0xFF}, {16, 8, 0x80}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.foreground) + " on " + std::to_string(c.background));
    console_.SetColour(c.foreground, c.background);
    EXPECT_EQ(c.attribute, console_.attribute());
    console_.MoveCursor(3, 1);
    console_.WriteText("x");
    // The written cell is checked as well as the console's own value, so a colour that is kept but
    // not used by WriteText fails here.
    EXPECT_EQ(c.attribute, screen().At(3, 1).attr);
  }
}

// Black on 11 comes to 0x30, and the loop runs to row 25 because the clear covers the bottom row
// too. The cursor starts at 12,40 so that its return to 1,1 is a real move.
TEST_F(ConsoleTest, ClearScreenUsesTheCurrentAttributeEverywhere) {
  console_.SetColour(0, 11);
  console_.MoveCursor(12, 40);
  console_.ClearScreen();
  for (int row = 1; row <= 25; ++row) EXPECT_TRUE(testing::AttrIs(screen(), row, 1, 80, 0x30));
  EXPECT_EQ("1,1", CursorAt(screen()));
}

// Ten characters from column 71 fill the row to column 80 and leave the cursor at a pending column
// 81. Naming a row alone carries that column along, so the next character lands in column 1 of row
// 6 and not on row 5.
TEST_F(ConsoleTest, MoveCursorWithRowAloneKeepsThePendingColumn) {
  console_.MoveCursor(2, 71);
  console_.WriteText("0123456789");
  console_.MoveCursor(5);
  EXPECT_EQ("5,81", CursorAt(screen()));
  console_.WriteText("x");
  EXPECT_EQ('x', screen().At(6, 1).ch);
}

// Each argument lies just outside its range: rows 1 to 25, columns 1 to 80, foregrounds 0 to 31,
// backgrounds 0 to 15. The stop arrives as a ProgramEnd exception with status 1, after the closing
// steps have read their key.
TEST_F(ConsoleTest, ArgumentsOutOfRangeStopWithIllegalFunctionCall) {
  const struct {
    const char* name;
    void (*call)(Console&);
  } cases[] = {
      {"row 0", [](Console& c) { c.MoveCursor(0, 1); }},
      {"row 26", [](Console& c) { c.MoveCursor(26, 1); }},
      {"column 0", [](Console& c) { c.MoveCursor(1, 0); }},
      {"column 81", [](Console& c) { c.MoveCursor(1, 81); }},
      {"foreground 32", [](Console& c) { c.SetColour(32, 0); }},
      {"background 16", [](Console& c) { c.SetColour(0, 16); }},
      {"background -1", [](Console& c) { c.SetColour(0, -1); }},
      {"row 25 with the function-key line on",
       [](Console& c) {
         // Row 25 is a legal row until the function-key line takes it. The same move is accepted
         // at the end of the test, where the line is off.
         c.screen().SetFunctionKeyLine(true, 7);
         c.MoveCursor(25, 1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A stop uses up keys and ends the run, so each case has a terminal and a console of its own.
    MemoryTerminal terminal;
    // Typed before the closing text shows (discarded), the key that closes,
    // and one typed later still.
    terminal.Type("k");
    terminal.Pause();
    terminal.Type("j");
    terminal.Pause();
    terminal.Type("z");
    Platform platform = terminal.MakePlatform();
    Console console(platform);
    // Colour 14 is a marker: if a refused SetColour stored its foreground before it checked the
    // range, the later check would find 32 or 0 instead.
    console.SetColour(14, 0);
    try {
      c.call(console);
      ADD_FAILURE() << "did not stop";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(1, end.status);
      // A position of 0 means that the message begins with this text; the address that follows is
      // left open here.
      EXPECT_EQ(0u, end.message.find("Illegal function call in module KEYLEX20 at address "));
      EXPECT_EQ(14, console.foreground()) << "the failing operation is not carried out";
      EXPECT_EQ(1, terminal.keys_left())
          << "the key typed ahead is discarded, then the closing steps wait for one key";
    }
  }
  console_.MoveCursor(25, 1);  // accepted while the function-key line is off
  EXPECT_EQ("25,1", CursorAt(screen()));
}

// The cursor stands after "abc" in row 3, so the message must start a fresh row instead of running
// on. Then come a blank row, the closing text on row 6 and the cursor on row 7.
TEST_F(ConsoleTest, ErrorEntryWritesItsTextsInTeletypeManner) {
  console_.MoveCursor(3, 10);
  console_.WriteText("abc");
  terminal_.Type("k");  // typed ahead: discarded
  terminal_.Pause();
  terminal_.Type("j");  // the key that closes the run
  terminal_.Pause();
  terminal_.Type("z");  // after the run
  EXPECT_THROW(console_.SetColour(99, 0), ProgramEnd);
  // At least one discard is asked for, not an exact number; what counts is that "k" does not close
  // the run.
  EXPECT_GE(terminal_.discards(), 1);
  EXPECT_EQ(1, terminal_.keys_left()) << "one fresh key read, the one typed ahead discarded";
  EXPECT_EQ("         abc", Row(3));
  EXPECT_TRUE(std::regex_match(
      Row(4),
      std::regex("Illegal function call in module KEYLEX20 at address [0-9A-F]{4}:[0-9A-F]{4}")))
      << Row(4);
  EXPECT_EQ("", Row(5));
  EXPECT_EQ("Hit any key to return to system", Row(6));
  EXPECT_EQ("7,1", CursorAt(screen()));
}

// An extended key comes as two characters, a NUL and the key's code, here 0x3B for F1. The length
// 2 is spelled out because a plain literal would end at the NUL.
TEST_F(ConsoleTest, PollKeyDeliversKeysAsTexts) {
  terminal_.Press(Key::Extended(keycode::kF1));
  terminal_.Press(Key::Extended(keycode::kShiftF12));
  terminal_.Type("\r");
  terminal_.Type("\x03");
  EXPECT_EQ(std::string("\0\x3b", 2), console_.PollKey());
  EXPECT_EQ(std::string("\0\x88", 2), console_.PollKey());
  EXPECT_EQ("\r", console_.PollKey());
  EXPECT_EQ("\x03", console_.PollKey()) << "Ctrl+C is an ordinary character here";
  EXPECT_EQ("", console_.PollKey());
}

// The two kinds of dropped key differ: a break is skipped within the same poll, while a key
// without a code uses up the poll. An empty text is therefore no proof that nothing is waiting, as
// "b" shows.
TEST_F(ConsoleTest, PollKeyDropsTheBreakKeyAndKeysWithoutACode) {
  terminal_.Press(Key::Break());
  terminal_.Type("a");
  terminal_.Press(Key::NoCode());
  terminal_.Type("b");
  EXPECT_EQ("a", console_.PollKey()) << "break dropped, the next waiting key counts";
  EXPECT_EQ("", console_.PollKey()) << "a key without a code gives the empty text";
  EXPECT_EQ("b", console_.PollKey());
  terminal_.Press(Key::Break());
  EXPECT_EQ("", console_.PollKey());
}

// WaitKey reduces an extended key to a single NUL and throws its code away, so F1 cannot be told
// from a break here. PollKey, in contrast, keeps the code.
TEST_F(ConsoleTest, WaitKeyGivesCodeZeroForExtendedAndBreakKeys) {
  terminal_.Press(Key::Extended(keycode::kF1));
  terminal_.Press(Key::NoCode());
  terminal_.Press(Key::Break());
  terminal_.Type("x");
  EXPECT_EQ(std::string(1, '\0'), console_.WaitKey());
  EXPECT_EQ(std::string(1, '\0'), console_.WaitKey())
      << "the key without a code does not end the wait";
  EXPECT_EQ("x", console_.WaitKey()) << "code 59 is not delivered later";
}

TEST_F(ConsoleTest, KeysAreReadInTheOrderTypedAndTheScreenIsShownFirst) {
  console_.WriteText("hello");
  terminal_.Type("12");
  EXPECT_EQ("1", console_.WaitKey());
  // Nothing in the test presents the screen, so the text can have reached the terminal only
  // through WaitKey itself.
  EXPECT_EQ("hello", testing::RowText(terminal_.shown(), 1)) << "shown before the read";
  EXPECT_FALSE(terminal_.cursor().visible);
  EXPECT_EQ("2", console_.PollKey());
}

// The scripted delays add up to 50 + 50 + 50 = 150 ms, short of the 200 ms deadline. The break and
// the key without a code arrive on the way and must not end the wait; "a" does.
TEST_F(ConsoleTest, WaitForKeyUntilEndsAsAKeyComesAndTakesNone) {
  using std::chrono::milliseconds;
  console_.WriteText("drawn before the wait");
  terminal_.Delay(milliseconds(50));
  terminal_.Press(Key::Break());
  terminal_.Delay(milliseconds(50));
  terminal_.Press(Key::NoCode());
  terminal_.Delay(milliseconds(50));
  terminal_.Type("ab");
  EXPECT_TRUE(console_.WaitForKeyUntil(console_.Now() + milliseconds(200)));
  EXPECT_EQ(milliseconds(150), terminal_.elapsed()) << "the wait ends as the key comes";
  EXPECT_EQ("drawn before the wait", testing::RowText(terminal_.shown(), 1));
  // The keys read while waiting come first, in order, by PollKey's rules; a
  // poll sure to return one of them leaves the display to the next poll.
  console_.WriteText(", then more");
  EXPECT_EQ("", console_.PollKey()) << "the break key dropped, then the key without a code";
  EXPECT_EQ("a", console_.PollKey());
  // The count is still the one from the wait, so neither of the two polls above has drawn the
  // added text. The poll that fetches "b" is the one that does.
  EXPECT_EQ(1, terminal_.presents());
  EXPECT_EQ("b", console_.PollKey());
  EXPECT_EQ("drawn before the wait, then more", testing::RowText(terminal_.shown(), 1));
}

TEST(ConsoleWaitTest, WaitForKeyUntilTheDeadline) {
  using std::chrono::milliseconds;
  const struct {
    const char* name;
    void (*script)(MemoryTerminal&);
    int deadline_ms;
    bool key_came;
    int ended_ms;
    int presents;
    std::string next_poll;
  } cases[] = {
      {"nothing comes", [](MemoryTerminal&) {}, 200, false, 200, 1, ""},
      {"only keys that PollKey drops come",
       [](MemoryTerminal& t) {
         t.Delay(milliseconds(30));
         t.Press(Key::NoCode());
         t.Delay(milliseconds(30));
         t.Press(Key::Break());
       },
       200, false, 200, 1, ""},
      {"a key typed ahead", [](MemoryTerminal& t) { t.Type("k"); }, 200, true, 0, 1, "k"},
      {"the deadline already past: nothing is read or shown",
       [](MemoryTerminal& t) { t.Type("k"); }, 0, false, 0, 0, "k"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Elapsed time and presents are counted by the terminal, so a fresh one lets each case start
    // from zero.
    MemoryTerminal terminal;
    c.script(terminal);
    Platform platform = terminal.MakePlatform();
    Console console(platform);
    EXPECT_EQ(c.key_came, console.WaitForKeyUntil(console.Now() + milliseconds(c.deadline_ms)));
    EXPECT_EQ(milliseconds(c.ended_ms), terminal.elapsed());
    // Checked before the poll below, since a poll may present the screen itself and raise the
    // count.
    EXPECT_EQ(c.presents, terminal.presents());
    EXPECT_EQ(c.next_poll, console.PollKey());
  }
}

// Unlike an error, a break stays on the row of the cursor and leaves no blank row before the
// closing text. It counts as a normal end, with status 0 and no message.
TEST_F(ConsoleTest, BreakEntryWritesBreakAtTheCursorThenClosingSteps) {
  console_.MoveCursor(6, 5);
  console_.WriteText("555");
  terminal_.Type("typed ahead");
  terminal_.Pause();
  terminal_.Type("j");  // the key that closes the run
  terminal_.Pause();
  terminal_.Type("z");  // after the run
  try {
    console_.StopProgram();
    ADD_FAILURE() << "the run did not end";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(0, end.status);
    EXPECT_EQ("", end.message);
  }
  EXPECT_EQ("    555*Break*", Row(6));
  EXPECT_EQ("Hit any key to return to system", Row(7));
  EXPECT_EQ("8,1", CursorAt(screen()));
  EXPECT_GE(terminal_.discards(), 1);
  EXPECT_EQ(1, terminal_.keys_left()) << "type-ahead discarded, then one fresh key read";
}

// The stream keeps a column of its own, apart from the screen's. After 70 characters another 11
// would reach column 81, so a line end goes out before them, although the cursor move to column 30
// left no trace in the stream.
TEST(ConsoleRedirectedTest, StreamOutputCountsItsOwnColumnsAndLeavesOutClosingSteps) {
  MemoryTerminal terminal;
  Platform platform = terminal.MakePlatform(/*stream_output=*/true);
  Console console(platform);
  console.MoveCursor(10, 30);  // acts on the screen only
  console.WriteText(std::string(70, 'a'));
  console.WriteLine(std::string(11, 'b'));  // does not fit in the stream's row
  console.WriteLine("MUFFINS");
  EXPECT_EQ(std::string(70, 'a') + "\r\n" + std::string(11, 'b') + "\r\nMUFFINS\r\n",
            terminal.stream());
  // On the screen the 70 characters do not fit from column 30 either, so they went to a new row
  // and this cell stayed blank.
  EXPECT_EQ(' ', console.screen().At(10, 30).ch);
  // No key is scripted: with redirected output the closing steps are left out, so nothing waits
  // for one.
  EXPECT_THROW(console.StopProgram(), ProgramEnd);
  EXPECT_EQ("*Break*", terminal.stream().substr(terminal.stream().size() - 7));
}

}  // namespace
}  // namespace keylex
