// Starting the program and the baseline in turns.
#include "startup.h"

#include <algorithm>
#include <stdexcept>

#include "proc_stats.h"
#include "program_screens.h"
#include "pty_session.h"

namespace keylex::bench {
namespace {

constexpr std::chrono::milliseconds kTimeout{5000};

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Times a key on the title screen of `s`: from just before its write to the
// complete menu. The key is written at a point of a frame's pause that differs
// from run to run (from 10 to 190 ms after the frame over `runs` runs), so
// that the figure covers the whole pause.
double TitleKeyToMenu(PtySession& s, int run, int runs) {
  const auto [row, column] = LogoBlocks(s).back();
  const std::uint32_t colour = s.Cell(row, column).fg;
  if (!s.WaitUntil([&] { return s.Cell(row, column).fg != colour; }, kTimeout)) {
    throw std::runtime_error("the title's next frame did not come:\n" + s.Dump());
  }
  s.Drain(std::chrono::milliseconds(10 + 180 * run / std::max(1, runs - 1)));
  const Clock::time_point sent = s.Send("x");
  if (!s.WaitUntil([&] { return MenuComplete(s); }, kTimeout)) {
    throw std::runtime_error("the menu did not follow the title's key:\n" + s.Dump());
  }
  return std::chrono::duration<double, std::micro>(Clock::now() - sent).count();
}

}  // namespace

StartupFigures MeasureStartup(const std::string& program, const std::string& bare, int runs) {
  StartupFigures figures;
  try {
    for (int run = 0; run < runs; ++run) {
      {
        PtySession s({.argv = {bare, "--hold"}});
        if (!s.WaitUntil([&] { return BareComplete(s); }, kTimeout)) {
          throw std::runtime_error("the bare curses screen did not appear:\n" + s.Dump());
        }
        figures.bare_ms.push_back(Millis(s.last_read() - s.started()));
        if (const auto kib = ReadPeakResidentKib(s.pid())) {
          figures.bare_peak_kib.push_back(static_cast<double>(*kib));
        }
        s.Send("x");
        if (s.WaitExit(kTimeout) == -1) throw std::runtime_error("bare_curses did not end");
      }
      {
        // The session's end kills the program.
        PtySession s({.argv = {program}});
        if (!s.WaitUntil([&] { return TitleComplete(s); }, kTimeout)) {
          throw std::runtime_error("the title screen did not appear:\n" + s.Dump());
        }
        figures.program_ms.push_back(Millis(s.last_read() - s.started()));
        figures.title_key_us.push_back(TitleKeyToMenu(s, run, runs));
      }
    }
  } catch (const std::exception& error) {
    figures.failure = error.what();
  }
  return figures;
}

}  // namespace keylex::bench
