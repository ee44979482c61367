// The benchmarks of the program on a real terminal (`make bench`): key-to-screen
// latency, bytes sent per change, processor use while waiting, start-up time
// and peak memory, each beside a baseline measured in the same run, printed
// as a table with PASS or MISS for every goal.
//
// Usage: keylex_bench [--program PATH] [--bare PATH] [--presses N]
//                     [--startup-runs N] [--idle-ms N]
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "report.h"
#include "screen_walk.h"
#include "startup.h"

namespace keylex::bench {
namespace {

// Turns two sets of measurements into one table of goals. The flags fill a Config, then main runs
// the start-up timings to their end before the walk through the screens, and hands both results to
// AddFigures. That function builds one Report, where a figure that is missing becomes an error row
// or a blank baseline instead of ending the run, so a walk that stopped halfway still yields a
// table. Rows appear in the order they are added, and the reasons for early stops follow as notes.
struct Config {
  std::string program = KEYLEX_BENCH_PROGRAM;
  std::string bare = KEYLEX_BENCH_BARE;
  int presses = 500;
  int startup_runs = 15;
  int idle_ms = 2000;
};

// Flags come strictly in pairs with their values, and a repeated flag keeps its last value. On
// false, `config` may already be partly changed, so the caller must not go on with it.
bool ParseArguments(int argc, char** argv, Config& config) {
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    // Tested before the flag's name is looked at, so a lone last argument of any kind is refused
    // and the read of argv[++i] stays in range.
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    if (flag == "--program") {
      config.program = value;
    } else if (flag == "--bare") {
      config.bare = value;
    } else if (flag == "--presses") {
      config.presses = std::atoi(value);
    } else if (flag == "--startup-runs") {
      config.startup_runs = std::atoi(value);
    } else if (flag == "--idle-ms") {
      config.idle_ms = std::atoi(value);
    } else {
      return false;
    }
  }
  // atoi gives 0 for text without a leading number, so "--presses abc" is refused here together
  // with zero and negative counts; "20x" still counts as 20.
  return config.presses > 0 && config.startup_runs > 0 && config.idle_ms > 0;
}

Verdict Judge(bool met) { return met ? Verdict::kPass : Verdict::kMiss; }

std::string Bytes(double bytes) { return Fixed(bytes, 0) + " B"; }

// Shows both clocks, but AddCpu judges by the tick figure alone.
std::string Percent(const IdleCpu& cpu) {
  return Fixed(cpu.percent_ticks, 2) + "% (sched " + Fixed(cpu.percent_sched, 3) + "%)";
}

void AddLatency(Report& report, const WalkFigures& walk, const Config& config) {
  const std::string name = "F1 key-to-screen latency, median";
  // A partial set of presses is not judged: it gives a single error row, and the CPU time and p99
  // rows below are left out too.
  if (walk.f1_latency_us.size() < static_cast<std::size_t>(config.presses)) {
    // When the walk stopped early, the reason is left blank here because AddFigures prints
    // walk.failure as a note.
    report.Error(name, walk.failure.empty() ? "fewer F1 presses were measured than asked for" : "",
                 walk.cat_latency_us.empty() ? "" : "cat " + Fixed(Median(walk.cat_latency_us), 0) + " us");
    return;
  }
  const double median = Median(walk.f1_latency_us);
  const double floor = Median(walk.cat_latency_us);
  // With a cat median of 200 us the limit is 300 us: a median of 290 us prints 1.45x and passes,
  // 310 us misses.
  report.Add({name, Fixed(median, 0) + " us", "cat " + Fixed(floor, 0) + " us",
              Ratio(median, floor), "<= 1.5x cat", Judge(median <= 1.5 * floor)});
  const double p99 = Percentile(walk.f1_latency_us, 99);
  const double floor_p99 = Percentile(walk.cat_latency_us, 99);
  // Without both CPU figures this row is dropped silently, with no error row.
  if (walk.f1_cpu_us && walk.cat_cpu_us) {
    report.Add({"CPU time per F1 press", Fixed(*walk.f1_cpu_us, 0) + " us",
                "cat " + Fixed(*walk.cat_cpu_us, 0) + " us", Ratio(*walk.f1_cpu_us, *walk.cat_cpu_us),
                "<= 2x cat", Judge(*walk.f1_cpu_us <= 2 * *walk.cat_cpu_us)});
  }
  // For information only, so a few slow presses cannot cause a MISS.
  report.Add({"F1 key-to-screen latency, p99", Fixed(p99, 0) + " us",
              "cat " + Fixed(floor_p99, 0) + " us", Ratio(p99, floor_p99), "", Verdict::kInfo});
}

// One row of bytes per change: the bytes, the cells changed, and the bytes of
// the full repaint it is compared with.
void AddBytes(Report& report, const std::string& name, const std::optional<Update>& update,
              const std::optional<double>& repaint, const std::string& repaint_name,
              const std::string& goal, std::optional<bool> met) {
  if (!update) {
    report.Error(name, "");
    return;
  }
  const std::string measured =
      Bytes(update->bytes) + ", " + Fixed(update->cells, 0) +
      (update->cells == 1 ? " cell changed" : " cells changed");
  // A missing repaint figure costs only the baseline and the ratio; the measured bytes are still
  // reported.
  const std::string baseline = repaint ? repaint_name + " " + Bytes(*repaint) : repaint_name + " n/a";
  // An empty `met` means that no verdict can be or is meant to be given, which is different from
  // false.
  report.Add({name, measured, baseline, repaint ? Ratio(update->bytes, *repaint) : "-", goal,
              met ? Judge(*met) : Verdict::kInfo});
}

// `animated`: the screen keeps drawing while it waits, so output is no fault.
void AddCpu(Report& report, const std::string& name, const std::optional<IdleCpu>& cpu,
            const std::optional<IdleCpu>& cat, bool animated = false) {
  if (!cpu) {
    report.Error(name, "");
    return;
  }
  // The goal is absolute, so cat is shown only for comparison. The limit is strict: at 100 ticks a
  // second, one tick in 2 seconds is 0.50% and passes, while two are 1.00% and miss.
  report.Add({name, Percent(*cpu), cat ? "cat " + Fixed(cat->percent_ticks, 2) + "%" : "",
              "-", "< 1% of a core", Judge(cpu->percent_ticks < 1.0)});
  if (animated) {
    report.Note(name + ": the title wrote " +
                Fixed(static_cast<double>(cpu->output_bytes) / cpu->seconds, 0) +
                " bytes a second meanwhile");
  } else if (cpu->output_bytes != 0) {
    report.Note(name + ": the program wrote " + std::to_string(cpu->output_bytes) +
                " bytes while waiting for a key");
  }
}

// The title's key to the menu, against the median F1 key-to-screen latency.
void AddTitleKey(Report& report, const WalkFigures& walk, const StartupFigures& startup) {
  // The count is that of the samples really taken, which is below --startup-runs when those runs
  // stopped early.
  const std::string name =
      "Title key-to-menu latency, median of " + std::to_string(startup.title_key_us.size());
  // Any non-empty set of F1 presses will do as the baseline here, unlike in AddLatency, which
  // wants the full number.
  if (startup.title_key_us.empty() || walk.f1_latency_us.empty()) {
    report.Error(
        name, "",
        walk.f1_latency_us.empty() ? "" : "F1 " + Fixed(Median(walk.f1_latency_us), 0) + " us");
    return;
  }
  const double median = Median(startup.title_key_us);
  const double f1 = Median(walk.f1_latency_us);
  report.Add({name, Fixed(median, 0) + " us", "F1 " + Fixed(f1, 0) + " us", Ratio(median, f1),
              "<= 2x F1", Judge(median <= 2 * f1)});
  // The 100th percentile is the largest sample.
  report.Add({"Title key-to-menu latency, max",
              Fixed(Percentile(startup.title_key_us, 100), 0) + " us", "", "-", "",
              Verdict::kInfo});
}

// Each block checks its own optional or vector before reading it, so a new figure needs the same
// guard: any of them may be absent after an early stop.
void AddFigures(Report& report, const WalkFigures& walk, const StartupFigures& startup,
                const Config& config) {
  AddLatency(report, walk, config);

  std::optional<bool> f1_met;
  if (walk.f1 && walk.selection_first_draw_bytes) {
    // Both limits must hold. With a first draw of 3000 B the tenth is 300 B, so 350 B misses
    // although it is under 400; from 4000 B upwards the fixed limit decides.
    f1_met = walk.f1->bytes <= 400 && walk.f1->bytes <= *walk.selection_first_draw_bytes / 10;
  }
  AddBytes(report, "Bytes per F1 (median)", walk.f1, walk.selection_first_draw_bytes,
           "first draw", "<= 400 B and <= 0.1x", f1_met);
  // The same F1 figure again, beside a different baseline and without a goal.
  AddBytes(report, "Bytes per F1 (median), vs forced repaint", walk.f1,
           walk.selection_repaint_bytes, "repaint", "", std::nullopt);
  AddBytes(report, "Bytes, 1 char typed mid-line of 200", walk.line_char,
           walk.line_repaint_bytes, "repaint", "", std::nullopt);
  AddBytes(report, "Bytes, menu drawn after option 1", walk.menu_after_option,
           walk.menu_repaint_bytes, "repaint", "", std::nullopt);
  AddBytes(report, "Bytes, one title frame (median)", walk.title_frame,
           walk.title_first_frame_bytes, "first frame", "", std::nullopt);
  if (walk.title_frame_ms) {
    report.Add({"Title frame to frame, median", Fixed(*walk.title_frame_ms, 1) + " ms", "", "-",
                "200 ms", Verdict::kInfo});
  } else {
    report.Error("Title frame to frame, median", "");
  }
  AddTitleKey(report, walk, startup);

  // No cat baseline is passed, and the steady output of the animation is reported as a rate
  // instead of being noted as unexpected.
  AddCpu(report, "CPU waiting on the title", walk.cpu_title, std::nullopt, /*animated=*/true);

  AddCpu(report, "CPU waiting at the menu", walk.cpu_menu, walk.cpu_cat);
  AddCpu(report, "CPU waiting in line input", walk.cpu_line, walk.cpu_cat);
  AddCpu(report, "CPU waiting on key selection", walk.cpu_selection, walk.cpu_cat);

  // MeasureStartup times the baseline first in each run, so a baseline can exist with no program
  // sample; it is then still shown.
  if (startup.program_ms.empty() || startup.bare_ms.empty()) {
    report.Error("Start-up to first title frame", "",
                 startup.bare_ms.empty() ? "" : "bare curses " + Fixed(Median(startup.bare_ms), 1) + " ms");
  } else {
    const double program = Median(startup.program_ms);
    const double bare = Median(startup.bare_ms);
    report.Add({"Start-up to first title frame, median of " +
                    std::to_string(startup.program_ms.size()),
                Fixed(program, 1) + " ms", "bare curses " + Fixed(bare, 1) + " ms",
                Ratio(program, bare), "<= 2x bare", Judge(program <= 2 * bare)});
  }
  // The program's peak is a single reading from the walk, while the baseline is a median over the
  // start-up runs.
  if (!walk.peak_kib || startup.bare_peak_kib.empty()) {
    report.Error("Peak memory (VmHWM)", "",
                 startup.bare_peak_kib.empty()
                     ? ""
                     : "bare curses " + Fixed(Median(startup.bare_peak_kib), 0) + " KiB");
  } else {
    const double program = static_cast<double>(*walk.peak_kib);
    const double bare = Median(startup.bare_peak_kib);
    report.Add({"Peak memory (VmHWM)", Fixed(program, 0) + " KiB",
                "bare curses " + Fixed(bare, 0) + " KiB", Ratio(program, bare), "<= 2x bare",
                Judge(program <= 2 * bare)});
  }

  if (!walk.failure.empty()) report.Note("the walk through the screens stopped: " + walk.failure);
  if (!startup.failure.empty()) report.Note("start-up runs stopped: " + startup.failure);
  // exit_status is a raw wait status, so WIFEXITED must hold before WEXITSTATUS means anything;
  // death by a signal is noted too. The note prints the raw value, which on Linux is 256 for exit
  // code 1.
  if (walk.exit_status && !(WIFEXITED(*walk.exit_status) && WEXITSTATUS(*walk.exit_status) == 0)) {
    report.Note("the program did not end with status 0 after Esc (wait status " +
                std::to_string(*walk.exit_status) + ")");
  }
  for (const std::string& note : walk.notes) report.Note(note);
}

}  // namespace
}  // namespace keylex::bench

int main(int argc, char** argv) {
  using namespace keylex::bench;
  Config config;
  // Bad usage ends with 2, apart from the 1 that main returns for a report with errors.
  if (!ParseArguments(argc, argv, config)) {
    std::fprintf(stderr,
                 "usage: %s [--program PATH] [--bare PATH] [--presses N] [--startup-runs N] "
                 "[--idle-ms N]\n",
                 argv[0]);
    return 2;
  }
  std::printf("keylexicons benchmarks: %s, %d F1 presses, %d start-ups, %d ms idle spans\n\n",
              config.program.c_str(), config.presses, config.startup_runs, config.idle_ms);
  // Standard output is fully buffered when it goes to a pipe or file, so without this the heading
  // would not show until after the long measurements.
  std::fflush(stdout);
  // A failure in these runs comes back in startup.failure along with the samples taken so far, so
  // the walk goes ahead regardless.
  const StartupFigures startup = MeasureStartup(config.program, config.bare, config.startup_runs);
  const WalkFigures walk = WalkScreens({config.program, config.presses, config.idle_ms});
  Report report;
  AddFigures(report, walk, startup, config);
  report.Print();
  return report.any_error() ? 1 : 0;
}
