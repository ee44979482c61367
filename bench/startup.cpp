// Starting the program and the baseline in turns.
#include "startup.h"

#include <stdexcept>

#include "proc_stats.h"
#include "program_screens.h"
#include "pty_session.h"

namespace keylex::bench {
namespace {

constexpr std::chrono::milliseconds kTimeout{5000};

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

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
        // The title animates for ever; the session's end kills the program.
        PtySession s({.argv = {program}});
        if (!s.WaitUntil([&] { return TitleComplete(s); }, kTimeout)) {
          throw std::runtime_error("the title screen did not appear:\n" + s.Dump());
        }
        figures.program_ms.push_back(Millis(s.last_read() - s.started()));
      }
    }
  } catch (const std::exception& error) {
    figures.failure = error.what();
  }
  return figures;
}

}  // namespace keylex::bench
