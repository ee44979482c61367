// What the 80x25 area of the terminal is to show, cell by cell: the frame that
// a Present draws (software blink already applied), the runs of cells in which
// two frames differ, and the notice shown on a terminal that is too small.
// Pure, so the display's "send only what changed" can be tested cell by cell.
#ifndef KEYLEX_PLATFORM_TERMINAL_FRAME_H_
#define KEYLEX_PLATFORM_TERMINAL_FRAME_H_

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "console/text_screen.h"

namespace keylex {

using Frame = std::array<std::array<Cell, kColumns>, kRows>;  // [row - 1][column - 1]

// The cells of `screen`.
Frame CellsOf(const TextScreen& screen);

// The frame that shows `cells`. With `software_blink` the terminal cannot
// blink: blinking cells lose the blink bit and, while `blink_visible` is false,
// show a blank in their background colour.
Frame RenderFrame(const Frame& cells, bool software_blink, bool blink_visible);

bool HasBlinkingCell(const Frame& cells);

// A run of changed cells on one row; row and column count from 1.
struct CellRun {
  int row;
  int column;
  int length;
  friend bool operator==(const CellRun&, const CellRun&) = default;
};

// The runs of cells, row by row from the left, where `next` differs from
// `shown`; every cell when nothing is shown yet (`shown` null).
std::vector<CellRun> ChangedRuns(const Frame* shown, const Frame& next);

// The software blink: a cycle of 2 * kBlinkHalfPeriod, visible first, counted
// from `epoch`.
inline constexpr std::chrono::milliseconds kBlinkHalfPeriod{250};
bool BlinkVisible(std::chrono::steady_clock::time_point epoch,
                  std::chrono::steady_clock::time_point now);
// The next time after `now` at which the blink phase changes.
std::chrono::steady_clock::time_point NextBlinkChange(std::chrono::steady_clock::time_point epoch,
                                                      std::chrono::steady_clock::time_point now);

// The notice on a terminal of `columns` x `rows` that cannot hold the screen:
// its lines word-wrapped to the width and centred both ways. Rows and columns
// count from 0 here, as curses does; text that still does not fit is cut.
struct NoticeLine {
  int row;
  int column;
  std::string text;
  friend bool operator==(const NoticeLine&, const NoticeLine&) = default;
};
std::vector<NoticeLine> SizeNotice(int columns, int rows);

}  // namespace keylex

#endif  // KEYLEX_PLATFORM_TERMINAL_FRAME_H_
