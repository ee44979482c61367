// One run of the program through its screens on a pseudo-terminal, measuring
// on the way: the title's frames, the menu, option 1's key selection screen
// (with F1 pressed many times, each press timed against a round trip through
// `cat` on a second pseudo-terminal), option 2's line input, and the end.
#ifndef KEYLEX_BENCH_SCREEN_WALK_H_
#define KEYLEX_BENCH_SCREEN_WALK_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace keylex::bench {

// Processor use over an idle span, as a percentage of one core.
struct IdleCpu {
  double percent_ticks = 0;  // from utime + stime
  double percent_sched = 0;  // from schedstat
  double seconds = 0;
  std::uint64_t output_bytes = 0;  // what the program wrote while idle
};

// Bytes sent for one change of the screen, and the cells it changed.
struct Update {
  double bytes = 0;
  double cells = 0;
};

struct WalkFigures {
  // The first title frame from start-up, and one frame of the animation.
  std::optional<double> title_first_frame_bytes;
  std::optional<Update> title_frame;
  // The median time from one title frame to the next, as the terminal got them.
  std::optional<double> title_frame_ms;
  // Clear and redraw forced by shrinking the terminal and restoring it.
  std::optional<double> menu_repaint_bytes;
  std::optional<double> selection_repaint_bytes;
  std::optional<double> line_repaint_bytes;
  // From Enter after the number to the complete key selection screen.
  std::optional<double> selection_first_draw_bytes;
  std::optional<Update> f1;  // medians over the presses
  std::vector<double> f1_latency_us;
  std::vector<double> cat_latency_us;
  // Processor time used per press, from schedstat over all the presses.
  std::optional<double> f1_cpu_us;
  std::optional<double> cat_cpu_us;
  std::optional<Update> menu_after_option;
  std::optional<Update> line_char;
  std::optional<IdleCpu> cpu_title;  // the title animates meanwhile
  std::optional<IdleCpu> cpu_menu;
  std::optional<IdleCpu> cpu_line;
  std::optional<IdleCpu> cpu_selection;
  std::optional<IdleCpu> cpu_cat;
  std::optional<std::uint64_t> peak_kib;
  std::optional<int> exit_status;  // the wait status after Esc at the menu
  // Why the walk stopped early (the figures after that point are missing).
  std::string failure;
  std::vector<std::string> notes;
};

struct WalkOptions {
  std::string program;
  int presses = 500;
  int idle_ms = 2000;
};

WalkFigures WalkScreens(const WalkOptions& options);

}  // namespace keylex::bench

#endif  // KEYLEX_BENCH_SCREEN_WALK_H_
