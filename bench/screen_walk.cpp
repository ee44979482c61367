// The walk through the program's screens, step by step in the order a user
// would take them. A screen that does not appear in time ends the walk with
// the screen's contents in WalkFigures::failure.
#include "screen_walk.h"

#include <vterm_keycodes.h>

#include <array>
#include <stdexcept>

#include "proc_stats.h"
#include "program_screens.h"
#include "pty_session.h"
#include "report.h"

namespace keylex::bench {
namespace {

using std::chrono::milliseconds;

// Drives the program by keystrokes on one pseudo-terminal and reads the effect off the emulated
// screen, with `cat` on a second one as the baseline. A typical step notes the byte counter, sends
// a key, waits until the expected screen shows, lets the output settle and stores the difference
// in the shared WalkFigures. Each step starts from the screen the one before it left, so their
// order is fixed. A failed step throws, and WalkScreens turns that into the failure text while
// keeping the figures already stored.
constexpr milliseconds kScreenTimeout{5000};
// Silence that counts as the end of the program's output for one change.
constexpr milliseconds kQuiet{100};
constexpr milliseconds kQuietLimit{3000};
// Ten digits, the same number of cells NumberEntry reads back; Selection derives the expected
// words from it.
constexpr std::string_view kNumber = "5551234567";
constexpr std::string_view kF1 = "\033OP";

// Ends the walk from any depth; WalkScreens catches it through std::exception.
struct StepFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// The wait is part of the argument `ok`, so it is over before this runs. The dump therefore shows
// the screen as it was when time ran out.
void Expect(const PtySession& s, bool ok, const std::string& what) {
  if (!ok) throw StepFailed(what + " did not appear in time; the terminal showed:\n" + s.Dump());
}

// Called before a counter or screen shot is taken, so that late output of one change is not
// charged to the next.
void Settle(PtySession& s, const std::string& what) {
  if (!s.WaitQuiet(kQuiet, kQuietLimit)) {
    throw StepFailed("the program kept writing after " + what);
  }
}

// Processor time of `s` (and of `other`, the baseline) over an idle span.
IdleCpu MeasureIdle(PtySession& s, int idle_ms, PtySession* other, IdleCpu* other_cpu) {
  const std::optional<CpuTime> before = ReadCpuTime(s.pid());
  const std::optional<CpuTime> other_before =
      other != nullptr ? ReadCpuTime(other->pid()) : std::nullopt;
  const std::uint64_t bytes_before = s.bytes_received();
  const Clock::time_point start = Clock::now();
  // The program's output is read throughout the span. The span is then timed rather than taken
  // from idle_ms, since the percentages divide by its real length.
  s.Drain(milliseconds(idle_ms));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const std::optional<CpuTime> after = ReadCpuTime(s.pid());
  const std::optional<CpuTime> other_after =
      other != nullptr ? ReadCpuTime(other->pid()) : std::nullopt;
  if (!before || !after) throw StepFailed("cannot read /proc/PID/stat of the program");
  auto percent = [&](const CpuTime& a, const CpuTime& b) {
    IdleCpu cpu;
    cpu.seconds = seconds;
    // With 100 ticks a second, 4 ticks over 2 s are 0.04 s of work, or 2 percent. The next figure
    // does the same from nanoseconds: 20,000,000 over 2 s are 1 percent.
    cpu.percent_ticks = static_cast<double>(b.ticks - a.ticks) /
                        static_cast<double>(TicksPerSecond()) / seconds * 100;
    cpu.percent_sched = static_cast<double>(b.nanoseconds - a.nanoseconds) / 1e9 / seconds * 100;
    return cpu;
  };
  IdleCpu cpu = percent(*before, *after);
  cpu.output_bytes = s.bytes_received() - bytes_before;
  // The baseline is optional: without both of its readings *other_cpu keeps its old contents,
  // whereas a missing reading of the program throws. Its output_bytes is not set here.
  if (other_cpu != nullptr && other_before && other_after) {
    *other_cpu = percent(*other_before, *other_after);
  }
  return cpu;
}

// Bytes of a clear and redraw of the whole screen, forced by shrinking the
// terminal below 80x25 (the program shows its notice) and restoring it.
// The screen must come back as it was.
std::optional<double> ForcedRepaint(PtySession& s, const std::string& where,
                                    std::vector<std::string>& notes) {
  const ScreenShot before = s.Shot();
  s.Resize(24, 80);
  Settle(s, "shrinking the terminal at " + where);
  // Taken after the shrunken screen has settled, so the bytes of the notice stay out of the
  // figure.
  const std::uint64_t bytes_before = s.bytes_received();
  s.Resize(25, 80);
  // The result is ignored on purpose: the comparison after settling decides, as more output may
  // still arrive once the cells match.
  s.WaitUntil([&] { return ChangedCells(before, s.Shot()) == 0; }, kScreenTimeout);
  Settle(s, "restoring the terminal size at " + where);
  const int differ = ChangedCells(before, s.Shot());
  // A difference costs only this figure; the walk goes on with a note.
  if (differ != 0) {
    notes.push_back("after the resize at " + where + ", " + std::to_string(differ) +
                    " cells differ from before; no repaint figure. The terminal showed:\n" +
                    s.Dump());
    return std::nullopt;
  }
  return static_cast<double>(s.bytes_received() - bytes_before);
}

// The two medians are taken separately, so they need not come from the same frame or key press.
Update MedianUpdate(const std::vector<double>& bytes, const std::vector<double>& cells) {
  return {Median(bytes), Median(cells)};
}

// Holds both sessions for the whole walk, and references to the options and figures, which must
// outlive it. Members are built in declaration order, so `cat` is set up before the program.
class Walk {
 public:
  Walk(const WalkOptions& options, WalkFigures& figures)
      : options_(options),
        figures_(figures),
        cat_({.argv = {"cat"}, .raw = true}),
        s_({.argv = {options.program}}) {}

  void Run() {
    Title();
    MenuFirst();
    NumberEntry();
    Selection();
    MenuAfterOption();
    LineInput();
    End();
  }

 private:
  void Title() {
    // Byte by byte, so that the first frame is cut off exactly where it completes.
    const bool complete = s_.FeedBytewise(
        [&] {
          return s_.Row(24).find("Press a key to begin...") != std::string::npos &&
                 TitleComplete(s_);
        },
        kScreenTimeout);
    Expect(s_, complete, "the first complete title frame");
    // Nothing has been subtracted: this is all output since the program started.
    figures_.title_first_frame_bytes = static_cast<double>(s_.bytes_received());

    // The frames of the animation differ in the logo's colour. The logo's last
    // block is the last cell a frame changes, so its change of colour marks
    // the end of each frame.
    const auto [row, column] = LogoBlocks(s_).back();
    std::uint32_t colour = s_.Cell(row, column).fg;
    std::vector<std::uint64_t> ends;
    std::vector<Clock::time_point> times;
    std::vector<ScreenShot> shots;
    constexpr std::size_t kFrames = 11;  // five a second
    const bool enough = s_.FeedBytewise(
        [&] {
          const std::uint32_t now = s_.Cell(row, column).fg;
          // The predicate also does the recording, as only here is the byte count exact. Updating
          // `colour` makes each change count once; the walk through the bytes stops at the
          // eleventh.
          if (now == colour) return false;
          colour = now;
          ends.push_back(s_.bytes_received());
          times.push_back(Clock::now());
          shots.push_back(s_.Shot());
          return ends.size() >= kFrames;
        },
        kScreenTimeout);
    Expect(s_, enough, std::to_string(kFrames) + " frames of the title animation");
    std::vector<double> bytes;
    std::vector<double> cells;
    std::vector<double> intervals;
    // Each frame is measured from the end of the one before, so 11 ends give 10 samples and the
    // unfinished stretch before the first end is left out.
    for (std::size_t i = 1; i < ends.size(); ++i) {
      bytes.push_back(static_cast<double>(ends[i] - ends[i - 1]));
      cells.push_back(ChangedCells(shots[i - 1], shots[i]));
      intervals.push_back(Micros(times[i] - times[i - 1]) / 1000);
    }
    figures_.title_frame = MedianUpdate(bytes, cells);
    figures_.title_frame_ms = Median(intervals);
    // No Settle first: the animation keeps writing, so the title has no end of output to wait for.
    figures_.cpu_title = MeasureIdle(s_, options_.idle_ms, nullptr, nullptr);
  }

  void MenuFirst() {
    s_.Send("x");
    Expect(s_, s_.WaitUntil([&] { return MenuComplete(s_); }, kScreenTimeout), "the main menu");
    Settle(s_, "the menu");
    IdleCpu cat_cpu;
    // `cat` is measured over the same span as the program, so both figures come from the same
    // machine load.
    figures_.cpu_menu = MeasureIdle(s_, options_.idle_ms, &cat_, &cat_cpu);
    figures_.cpu_cat = cat_cpu;
    figures_.menu_repaint_bytes = ForcedRepaint(s_, "the menu", figures_.notes);
  }

  void NumberEntry() {
    s_.Send("1");
    Expect(s_, s_.WaitUntil([&] { return NumberPromptShown(s_); }, kScreenTimeout),
           "option 1's prompt");
    Settle(s_, "option 1's prompt");
    s_.Send(kNumber);
    Expect(s_,
           s_.WaitUntil([&] { return s_.TextUtf8(6, 44, 10) == kNumber; }, kScreenTimeout),
           "the typed number");
    Settle(s_, "the typed number");
  }

  void Selection() {
    // The test's own copy of the chosen entry for each position, from which FormedWord works out
    // what the screen must show.
    std::array<int, 12> slots;
    slots.fill(1);
    std::string word = FormedWord(kNumber, slots);
    // Read before Enter is sent, so the count covers the whole change from prompt to selection
    // screen.
    std::uint64_t bytes_before = s_.bytes_received();
    s_.Send("\r");
    Expect(s_, s_.WaitUntil([&] { return SelectionComplete(s_, word); }, kScreenTimeout),
           "the key selection screen showing " + word);
    Settle(s_, "the key selection screen");
    figures_.selection_first_draw_bytes = static_cast<double>(s_.bytes_received() - bytes_before);
    figures_.selection_repaint_bytes =
        ForcedRepaint(s_, "the key selection screen", figures_.notes);

    // F1 steps position 1 to its next entry: the word changes on every press.
    ScreenShot shot = s_.Shot();
    const std::optional<CpuTime> cpu_before = ReadCpuTime(s_.pid());
    const std::optional<CpuTime> cat_cpu_before = ReadCpuTime(cat_.pid());
    std::vector<double> bytes;
    std::vector<double> cells;
    for (int press = 0; press < options_.presses; ++press) {
      // Must stay in step with the program: the first slot runs 1, 2, 3, 0, 1 and so on, one step
      // a press.
      slots[0] = (slots[0] + 1) % 4;
      word = FormedWord(kNumber, slots);
      bytes_before = s_.bytes_received();
      const Clock::time_point sent = s_.Send(kF1);
      const bool shown = s_.WaitUntil([&] { return FormedWordIs(s_, word); }, kScreenTimeout);
      // Taken before the check and the bookkeeping, so that neither adds to the latency.
      const Clock::time_point seen = Clock::now();
      Expect(s_, shown, "the word " + word + " after F1 press " + std::to_string(press + 1));
      figures_.f1_latency_us.push_back(Micros(seen - sent));
      // Gathers the rest of this press's output, after the latency is fixed. The short silence
      // keeps hundreds of presses quick, and a timeout here is not an error.
      s_.WaitQuiet(milliseconds(5), kQuietLimit);
      bytes.push_back(static_cast<double>(s_.bytes_received() - bytes_before));
      ScreenShot next = s_.Shot();
      cells.push_back(ChangedCells(shot, next));
      // The new shot becomes the base for the next press, so each cell count covers one press
      // only.
      shot = std::move(next);

      // The floor: the same path through a pseudo-terminal and libvterm, with
      // `cat` in place of the program.
      const char mark = static_cast<char>('A' + press % 26);
      const Clock::time_point cat_sent = cat_.Send(std::string{'\r', mark, mark});
      const bool echoed = cat_.WaitUntil(
          [&] {
            return cat_.Cell(1, 1).ch == static_cast<char32_t>(mark) &&
                   cat_.Cell(1, 2).ch == static_cast<char32_t>(mark);
          },
          kScreenTimeout);
      const Clock::time_point cat_seen = Clock::now();
      Expect(cat_, echoed, "cat's echo");
      figures_.cat_latency_us.push_back(Micros(cat_seen - cat_sent));
      cat_.WaitQuiet(milliseconds(5), kQuietLimit);
    }
    figures_.f1 = MedianUpdate(bytes, cells);
    const std::optional<CpuTime> cpu_after = ReadCpuTime(s_.pid());
    const std::optional<CpuTime> cat_cpu_after = ReadCpuTime(cat_.pid());
    // Dereferences both readings, so callers check them first. 100,000,000 ns over 500 presses are
    // 200 us each.
    const auto per_press = [&](const std::optional<CpuTime>& a, const std::optional<CpuTime>& b) {
      return static_cast<double>(b->nanoseconds - a->nanoseconds) / 1e3 / options_.presses;
    };
    // A count of 0 is taken as no reading, which leaves the figure empty instead of reporting 0.
    if (cpu_before && cpu_after && cpu_after->nanoseconds != 0) {
      figures_.f1_cpu_us = per_press(cpu_before, cpu_after);
    }
    if (cat_cpu_before && cat_cpu_after && cat_cpu_after->nanoseconds != 0) {
      figures_.cat_cpu_us = per_press(cat_cpu_before, cat_cpu_after);
    }
    // The loop ignored whether its short waits succeeded, so quiet is made certain before the idle
    // span.
    Settle(s_, "the last F1");
    figures_.cpu_selection = MeasureIdle(s_, options_.idle_ms, nullptr, nullptr);
  }

  void MenuAfterOption() {
    // The base is the selection screen with its last word, so the cells count what differs between
    // the two screens.
    const ScreenShot before = s_.Shot();
    const std::uint64_t bytes_before = s_.bytes_received();
    s_.Send("\r");
    Expect(s_, s_.WaitUntil([&] { return MenuComplete(s_); }, kScreenTimeout),
           "the menu after the key selection screen");
    Settle(s_, "the menu after the key selection screen");
    figures_.menu_after_option = Update{static_cast<double>(s_.bytes_received() - bytes_before),
                                        static_cast<double>(ChangedCells(before, s_.Shot()))};
  }

  // The line's text as shown, `length` cells from (row, column) in reading order.
  std::string LineShown(int row, int column, int length) {
    // Read cell by cell because 200 characters don't fit on one 80-column row; Advance finds the
    // cell for each index.
    std::string text;
    for (int i = 0; i < length; ++i) {
      const auto [r, c] = Advance(row, column, i);
      text += s_.TextUtf8(r, c, 1);
    }
    return text;
  }

  bool CursorAt(std::pair<int, int> cell) {
    return s_.cursor_row() == cell.first && s_.cursor_column() == cell.second;
  }

  void LineInput() {
    s_.Send("2");
    Expect(s_, s_.WaitUntil([&] { return WordPromptShown(s_); }, kScreenTimeout),
           "option 2's prompt");
    Settle(s_, "option 2's prompt");
    // The settled cursor marks the line's first cell, the origin for every position checked below.
    const int row = s_.cursor_row();
    const int column = s_.cursor_column();
    std::string line;
    for (int i = 0; i < 200; ++i) line += static_cast<char>('a' + i % 26);
    s_.Send(line);
    // The cursor is waited for; the text is then compared once, and only if the cursor arrived.
    Expect(s_,
           s_.WaitUntil([&] { return CursorAt(Advance(row, column, 200)); }, kScreenTimeout) &&
               LineShown(row, column, 200) == line,
           "the 200 typed characters");
    Settle(s_, "the 200 typed characters");
    s_.SendKey(VTERM_KEY_HOME);
    Expect(s_, s_.WaitUntil([&] { return CursorAt({row, column}); }, kScreenTimeout),
           "the cursor at the line's start after Home");
    // Sent without waiting in between: the cursor reaches index 100 only when all the presses have
    // been handled.
    for (int i = 0; i < 100; ++i) s_.SendKey(VTERM_KEY_RIGHT);
    const std::pair<int, int> middle = Advance(row, column, 100);
    Expect(s_, s_.WaitUntil([&] { return CursorAt(middle); }, kScreenTimeout),
           "the cursor at index 100 after Right x100");
    Settle(s_, "Right x100");

    const ScreenShot before = s_.Shot();
    const std::uint64_t bytes_before = s_.bytes_received();
    s_.Send("Z");
    Expect(s_,
           s_.WaitUntil(
               [&] {
                 // Index 100 held 'w' (100 % 26 is 22) and the line has no capitals, so a Z there
                 // can only be the new one. The cursor at 101 shows that it has moved on too.
                 return s_.Cell(middle.first, middle.second).ch == U'Z' &&
                        CursorAt(Advance(row, column, 101));
               },
               kScreenTimeout),
           "Z typed over index 100");
    Settle(s_, "the typed Z");
    figures_.line_char = Update{static_cast<double>(s_.bytes_received() - bytes_before),
                                static_cast<double>(ChangedCells(before, s_.Shot()))};
    figures_.cpu_line = MeasureIdle(s_, options_.idle_ms, nullptr, nullptr);
    figures_.line_repaint_bytes = ForcedRepaint(s_, "line input", figures_.notes);

    // Esc empties the line; Enter on the empty line goes back to the menu.
    s_.Send("\033");
    // Emptied cells must read as spaces, across all the rows the line covered.
    Expect(s_,
           s_.WaitUntil([&] { return LineShown(row, column, 200) == std::string(200, ' '); },
                        kScreenTimeout),
           "the emptied line after Esc");
    Settle(s_, "Esc in line input");
    s_.Send("\r");
    Expect(s_, s_.WaitUntil([&] { return MenuComplete(s_); }, kScreenTimeout),
           "the menu after option 2");
    Settle(s_, "the menu after option 2");
  }

  void End() {
    // Read while the program still runs, since its process is gone after the exit below.
    figures_.peak_kib = ReadPeakResidentKib(s_.pid());
    s_.Send("\033");
    const int status = s_.WaitExit(kScreenTimeout);
    // -1 is the wait's own failure; other values are stored as they come, without judging them.
    if (status == -1) throw StepFailed("the program did not end after Esc at the menu");
    figures_.exit_status = status;
  }

  const WalkOptions& options_;
  WalkFigures& figures_;
  PtySession cat_;
  PtySession s_;
};

}  // namespace

WalkFigures WalkScreens(const WalkOptions& options) {
  // Declared outside the try block, so the figures survive a failed step. The sessions live inside
  // it and are gone before the return.
  WalkFigures figures;
  try {
    Walk walk(options, figures);
    walk.Run();
  } catch (const std::exception& error) {
    figures.failure = error.what();
  }
  return figures;
}

}  // namespace keylex::bench
