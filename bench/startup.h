// Start-up time to the first complete screen, and the baseline's peak memory:
// the program and the bare curses baseline started in turns, so that both see
// the same machine. Each start of the program also times a key on its title
// screen, which it shows once per run.
#ifndef KEYLEX_BENCH_STARTUP_H_
#define KEYLEX_BENCH_STARTUP_H_

#include <cstdint>
#include <string>
#include <vector>

namespace keylex::bench {

struct StartupFigures {
  std::vector<double> program_ms;  // start to the first complete title frame
  // From a key written during a title frame's pause to the complete menu.
  std::vector<double> title_key_us;
  std::vector<double> bare_ms;     // start to the bare baseline's complete screen
  std::vector<double> bare_peak_kib;
  std::string failure;
};

// `runs` starts of each. The bare baseline is run with --hold and ended by a
// key once its peak memory has been read.
StartupFigures MeasureStartup(const std::string& program, const std::string& bare, int runs);

}  // namespace keylex::bench

#endif  // KEYLEX_BENCH_STARTUP_H_
