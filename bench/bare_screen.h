// The one screen the bare curses baseline draws, shared with the benchmark
// that waits for it: every cell of 25 rows of 80 is written, in colour.
#ifndef KEYLEX_BENCH_BARE_SCREEN_H_
#define KEYLEX_BENCH_BARE_SCREEN_H_

namespace keylex::bench {

inline constexpr int kBareRows = 25;
inline constexpr int kBareColumns = 80;

// The character at (row, column), both 1-based: full blocks on odd rows,
// letters on even rows, so the screen carries wide-character output too.
constexpr char32_t BareCell(int row, int column) {
  if (row % 2 == 1) return U'\u2588';
  return static_cast<char32_t>(U'A' + (row + column) % 26);
}

// The colour pair (1 to 15) of a row.
constexpr int BarePair(int row) { return 1 + row % 15; }

}  // namespace keylex::bench

#endif  // KEYLEX_BENCH_BARE_SCREEN_H_
