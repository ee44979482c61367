// The title screen, the main menu and the main loop, on an in-memory terminal.
#include "shell/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "shell/version.h"
#include "support/screen_text.h"

namespace keylex {
namespace {

using testing::AttrIs;
using testing::CursorAt;
using testing::TextAt;

class ProgramTest : public testing::ConsoleTest {
 protected:
  Program program_{console_};
};

TEST_F(ProgramTest, TitleLogoGeometry) {
  const auto& logo = Program::TitleLogo();
  for (const std::string& row : logo) {
    ASSERT_EQ(77u, row.size());
    EXPECT_EQ("  ", row.substr(0, 2));
    for (char c : row) EXPECT_TRUE(c == ' ' || c == '\xDB');
  }
  for (int k = 1; k <= 11; ++k) {
    SCOPED_TRACE(k);
    std::string used(5, ' ');
    for (const std::string& row : logo) {
      for (int c = 0; c < 5; ++c) {
        if (row[7 * k - 5 + c] != ' ') used[c] = '#';
      }
      if (k < 11) {
        EXPECT_EQ("  ", row.substr(7 * k, 2)) << "two blank columns between letters";
      }
    }
    EXPECT_EQ("#####", used) << "every glyph uses all five of its columns";
  }
}

TEST_F(ProgramTest, TitleFrameLayoutWithAKeyAlreadyWaiting) {
  terminal_.Type("x");
  program_.ShowTitleScreen();
  const TextScreen& s = terminal_.shown();
  for (int row = 8; row <= 12; ++row) {
    EXPECT_EQ(Program::TitleLogo()[row - 8], TextAt(s, row, 1, 77));
    EXPECT_TRUE(AttrIs(s, row, 1, 77, 0x01)) << "one frame: the logo in colour 1";
    EXPECT_EQ("   ", TextAt(s, row, 78, 3));
  }
  EXPECT_EQ("TELEPHONE NUMBER/MNEMONIC CONVERSION UTILITY", TextAt(s, 18, 18, 44));
  EXPECT_TRUE(AttrIs(s, 18, 18, 44, 0x03));
  EXPECT_EQ("Press a key to begin...", TextAt(s, 24, 30, 23));
  EXPECT_TRUE(AttrIs(s, 24, 30, 23, 0x0C));
  EXPECT_NE(std::string::npos, testing::RowText(s, 15).find("2.0"));
  EXPECT_TRUE(AttrIs(s, 15, 30, 3, 0x0E));
  EXPECT_EQ("24,53", CursorAt(s));
  EXPECT_EQ(7, console_.foreground());
  EXPECT_EQ(0, terminal_.keys_left());
}

// A title screen run on the terminal's clock: every frame it showed (the
// logo's colour and when it was shown, in milliseconds from the start) and the
// last frame it drew. The frame in which a key arrives is drawn and then
// replaced by what follows the title before anything is shown.
struct TitleRun {
  struct Shown {
    int ms;
    int colour;
    friend bool operator==(const Shown&, const Shown&) = default;
  };
  std::vector<Shown> shown;
  int last_colour = 0;
  int ended_ms = 0;
  int keys_left = 0;
  std::string stream;
};

std::ostream& operator<<(std::ostream& out, const TitleRun::Shown& shown) {
  return out << "colour " << shown.colour << " at " << shown.ms << " ms";
}

// Runs the title screen on `terminal`, whose script is already set. A frame
// shown is a change of the logo's colour on the display (consecutive frames
// always differ); with `stream_output` it is one more "Press a key" in the
// stream.
TitleRun RunTitle(MemoryTerminal& terminal, bool stream_output = false) {
  TitleRun run;
  Platform platform = terminal.MakePlatform(stream_output);
  Console console(platform);
  Program program(console);
  terminal.OnPresent([&] {
    const int colour = terminal.shown().At(10, 3).attr;
    if (!stream_output && (run.shown.empty() || run.shown.back().colour != colour)) {
      run.shown.push_back({static_cast<int>(terminal.elapsed().count()), colour});
    }
  });
  program.ShowTitleScreen();
  terminal.OnPresent(nullptr);
  run.last_colour = console.screen().At(10, 3).attr;
  run.ended_ms = static_cast<int>(terminal.elapsed().count());
  run.keys_left = terminal.keys_left();
  run.stream = terminal.stream();
  return run;
}

int FrameColour(int frame) { return (frame - 1) % 15 + 1; }

// Frames 1 to n, shown every 200 ms from the start, in the colours 1 to 15
// and 1 again.
std::vector<TitleRun::Shown> FramesEvery200Ms(int n) {
  std::vector<TitleRun::Shown> frames;
  for (int k = 1; k <= n; ++k) frames.push_back({(k - 1) * 200, FrameColour(k)});
  return frames;
}

TEST(TitleScreenTest, FramesFiveTimesASecondUntilAKeyCutsThePauseShort) {
  const struct {
    const char* name;
    int key_ms;  // when the key arrives; 0 is waiting at the start
    int frames;  // the frame it arrives for, the last one drawn
  } cases[] = {
      {"a key during the first pause", 150, 2},
      {"a key just before the 15th frame is due: white", 2799, 15},
      {"a key just after it: the 16th frame, blue", 2801, 16},
      {"a key as the 16th frame is due", 3000, 16},
      {"a key in the second cycle", 5990, 31},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryTerminal terminal;
    terminal.Delay(std::chrono::milliseconds(c.key_ms));
    terminal.Press(Key::Extended(keycode::kF1));  // taken whole by one poll
    terminal.Type("2");
    const TitleRun run = RunTitle(terminal);
    EXPECT_EQ(FramesEvery200Ms(c.frames - 1), run.shown);
    EXPECT_EQ(FrameColour(c.frames), run.last_colour);
    EXPECT_EQ(c.key_ms, run.ended_ms) << "the title ends the moment the key arrives";
    EXPECT_EQ(1, run.keys_left) << "the title screen takes exactly one key";
  }
}

TEST(TitleScreenTest, AKeyWaitingAtTheStartGivesOneFrameAtOnceInColourOne) {
  MemoryTerminal terminal;
  terminal.Type("x2");
  const TitleRun run = RunTitle(terminal);
  EXPECT_EQ(FramesEvery200Ms(1), run.shown) << "read by the first frame's poll, once it is shown";
  EXPECT_EQ(1, run.last_colour);
  EXPECT_EQ(0, run.ended_ms);
  EXPECT_EQ(1, run.keys_left);
}

TEST(TitleScreenTest, KeysTheConsoleDropsNeitherEndTheTitleNorHurryIt) {
  using std::chrono::milliseconds;
  const struct {
    const char* name;
    std::function<void(MemoryTerminal&)> script;
    int key_ms;  // when "x" arrives
    int shown;   // frames shown, every 200 ms
    int frames;  // frames drawn
  } cases[] = {
      {"a key without a code, then the break key, each during a pause",
       [](MemoryTerminal& t) {
         t.Delay(milliseconds(350));
         t.Press(Key::NoCode());
         t.Delay(milliseconds(300));
         t.Press(Key::Break());
         t.Delay(milliseconds(300));
         t.Type("x");
       },
       950, 5, 6},
      {"the break key together with a key: the key counts",
       [](MemoryTerminal& t) {
         t.Delay(milliseconds(350));
         t.Press(Key::Break());
         t.Type("x");
       },
       350, 2, 3},
      {"a key without a code together with a key: one more frame, at once",
       [](MemoryTerminal& t) {
         t.Delay(milliseconds(350));
         t.Press(Key::NoCode());
         t.Type("x");
       },
       350, 2, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryTerminal terminal;
    c.script(terminal);
    const TitleRun run = RunTitle(terminal);
    EXPECT_EQ(FramesEvery200Ms(c.shown), run.shown);
    EXPECT_EQ(FrameColour(c.frames), run.last_colour);
    EXPECT_EQ(c.key_ms, run.ended_ms);
    EXPECT_EQ(0, run.keys_left);
  }
}

TEST(TitleScreenTest, AfterAHoldUpTheFramesGoOnAtTheirPaceWithoutABurst) {
  MemoryTerminal terminal;
  terminal.Stall(std::chrono::seconds(10));  // in the first frame's poll
  terminal.Delay(std::chrono::milliseconds(300));
  terminal.Type("x");
  const TitleRun run = RunTitle(terminal);
  const std::vector<TitleRun::Shown> shown = {{0, 1}, {10000, 2}, {10200, 3}};
  EXPECT_EQ(shown, run.shown);
  EXPECT_EQ(4, run.last_colour);
  EXPECT_EQ(10300, run.ended_ms);
}

// A key source whose clock is finer than the milliseconds its waits are given
// in, and whose waits may end late, as on a loaded machine: every call takes
// `call_time`, a wait with a timeout ends `lateness` after it, and one key
// arrives at `key_at`. It counts the calls made.
class FineClockKeys : public KeySource {
 public:
  FineClockKeys(std::chrono::microseconds call_time, std::chrono::milliseconds lateness,
                std::chrono::milliseconds key_at)
      : call_time_(call_time), lateness_(lateness), key_at_(TimePoint{} + key_at) {}

  std::optional<Key> NextKey(std::chrono::milliseconds timeout) override {
    ++calls_;
    now_ += call_time_;
    if (key_given_) throw EndOfInput();
    const bool for_ever = timeout.count() < 0;
    const TimePoint end = now_ + timeout + (timeout.count() > 0 ? lateness_ : std::chrono::milliseconds(0));
    if (for_ever || key_at_ <= end) {
      now_ = std::max(now_, key_at_);
      key_given_ = true;
      return Key::Character('x');
    }
    now_ = end;
    return std::nullopt;
  }
  void Discard() override {}
  TimePoint Now() const override { return now_; }

  int calls() const { return calls_; }

 private:
  std::chrono::microseconds call_time_;
  std::chrono::milliseconds lateness_;
  TimePoint key_at_;
  TimePoint now_{};
  int calls_ = 0;
  bool key_given_ = false;
};

// Frames are timed from when each was due, not from when the wait for it
// woke, and a wait is never rounded down to a string of zero-length ones
// just short of its deadline: one wait and one poll a frame.
TEST(TitleScreenTest, FramesKeepTheirTimesOnAClockThatIsFinerOrLate) {
  using std::chrono::microseconds;
  using std::chrono::milliseconds;
  const struct {
    const char* name;
    microseconds call_time;
    milliseconds lateness;
  } cases[] = {
      {"waits that end 5 ms late", microseconds(0), milliseconds(5)},
      {"a clock in microseconds, every call taking 10 of them", microseconds(10), milliseconds(0)},
      {"both", microseconds(10), milliseconds(5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryTerminal terminal;
    Platform platform = terminal.MakePlatform();
    auto keys = std::make_unique<FineClockKeys>(c.call_time, c.lateness, milliseconds(1100));
    const FineClockKeys& source = *keys;
    platform.keys = std::move(keys);
    Console console(platform);
    Program program(console);
    std::vector<TitleRun::Shown> shown;
    terminal.OnPresent([&] {
      const int colour = terminal.shown().At(10, 3).attr;
      if (shown.empty() || shown.back().colour != colour) {
        const auto ms = std::chrono::duration_cast<milliseconds>(source.Now() - KeySource::TimePoint{});
        shown.push_back({static_cast<int>(ms.count()), colour});
      }
    });
    program.ShowTitleScreen();
    terminal.OnPresent(nullptr);
    // Frame k is due at (k - 1) * 200 ms and shown once the wait for it ends.
    std::vector<TitleRun::Shown> expected = FramesEvery200Ms(6);
    for (std::size_t k = 1; k < expected.size(); ++k) {
      expected[k].ms += static_cast<int>(c.lateness.count());
    }
    EXPECT_EQ(expected, shown);
    const int frames = static_cast<int>(shown.size()) + 1;  // the key's frame is not shown
    EXPECT_LE(source.calls(), 2 * frames);
  }
}

TEST(TitleScreenTest, RedirectedOutputGetsTheSamePace) {
  MemoryTerminal terminal;
  terminal.Delay(std::chrono::milliseconds(1000));
  terminal.Type("x");
  const TitleRun run = RunTitle(terminal, /*stream_output=*/true);
  EXPECT_EQ(1000, run.ended_ms);
  int frames = 0;
  for (std::size_t at = 0;
       (at = run.stream.find("Press a key to begin...", at)) != std::string::npos; ++at) {
    ++frames;
  }
  EXPECT_EQ(6, frames) << "frames at 0, 200, ... 1000 ms";
}

TEST_F(ProgramTest, MainMenuLinesAndColours) {
  program_.ShowMainMenu();
  const struct {
    int row, column;
    std::uint8_t attr;
    const char* text;
  } lines[] = {
      {6, 34, 0x4F, " KEYLEXICONS "},
      {7, 34, 0x4F, "   OPTIONS   "},
      {10, 15, 0x0B, "1 - Manipulate a telephone number to form a KEYLEXICON"},
      {11, 15, 0x09, "    (What word(s) could my phone number make?)"},
      {14, 15, 0x0B, "2 - Convert a KEYLEXICON to a telephone number"},
      {15, 15, 0x09, "    (What phone number would be made from 'MUFFINS'?)"},
      {18, 13, 0x0B, "Esc - Exit"},
      {19, 15, 0x09, "    (I'm done now!)"},
  };
  for (const auto& l : lines) {
    SCOPED_TRACE(l.text);
    const int length = static_cast<int>(std::string_view(l.text).size());
    EXPECT_EQ(l.text, TextAt(screen(), l.row, l.column, length));
    EXPECT_TRUE(AttrIs(screen(), l.row, l.column, length, l.attr));
  }
  EXPECT_EQ('-', screen().At(18, 17).ch);
  EXPECT_EQ('-', screen().At(10, 17).ch);
  EXPECT_TRUE(AttrIs(screen(), 1, 1, 79, 0x20));
  EXPECT_EQ("20,1", CursorAt(screen()));
  EXPECT_EQ(9, console_.foreground());
}

TEST_F(ProgramTest, MenuIgnoresEveryOtherKey) {
  terminal_.Type("a3\r");
  terminal_.Press(Key::Extended(keycode::kF1));
  terminal_.Press(Key::Break());
  terminal_.Type("2");
  EXPECT_EQ("2", program_.ReadMenuChoice());
  terminal_.Type("x\x1b");
  EXPECT_EQ("\x1b", program_.ReadMenuChoice());
}

TEST_F(ProgramTest, TheTitlesKeyDoesNothingElse) {
  // "1" only ends the title: the menu reads Esc next and the run ends there,
  // where option 1 would have taken Esc as an empty line.
  terminal_.Type("1\x1b");
  program_.Run();
  EXPECT_EQ(0, terminal_.keys_left());
  EXPECT_EQ("", testing::RowText(screen(), 1));
}

TEST_F(ProgramTest, RunEndsOnEscAtTheMenuWithABlankScreen) {
  // The title's key is dropped, Esc there only ends the title; 1 and 2 come
  // back to a freshly drawn menu until their options exist or return.
  terminal_.Type("\x1b");
  terminal_.Pause();
  terminal_.Type("q\x1b");
  program_.Run();
  EXPECT_EQ(0, terminal_.keys_left());
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ("", testing::RowText(screen(), row));
    EXPECT_TRUE(AttrIs(screen(), row, 1, 80, 0x07));
  }
  EXPECT_EQ("1,1", CursorAt(screen()));
}

// The title's version line is the documented "Version 2.0", drawn from the
// project version: a change of version that the title screen does not name
// fails here.
TEST_F(ProgramTest, TitleVersionLineAgreesWithTheProjectVersion) {
  terminal_.Type("x");
  program_.ShowTitleScreen();
  const std::string row = testing::RowText(terminal_.shown(), 15);
  EXPECT_EQ(std::string(29, ' ') + "Version " + std::string(kVersionMajorMinor), row);
  EXPECT_EQ("Version 2.0", row.substr(29)) << "the title names the version as documented";
  EXPECT_EQ(std::string(kVersionMajorMinor) + ".",
            kVersion.substr(0, kVersionMajorMinor.size() + 1));
}

}  // namespace
}  // namespace keylex
