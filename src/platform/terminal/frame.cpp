// Frames, their differences, the blink clock and the size notice.
#include "platform/terminal/frame.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace keylex {

Frame CellsOf(const TextScreen& screen) { return screen.cells(); }

Frame RenderFrame(const Frame& cells, bool software_blink, bool blink_visible) {
  if (!software_blink) return cells;
  Frame frame = cells;
  for (auto& row : frame) {
    for (Cell& cell : row) {
      if (!Blinks(cell.attr)) continue;
      // The bit goes in both phases, so the two phases of a blinking cell differ in the character
      // alone and the background stays.
      cell.attr &= 0x7F;
      if (!blink_visible) cell.ch = ' ';
    }
  }
  return frame;
}

// Ask this of the cells before RenderFrame, which clears the blink bit under software blink.
bool HasBlinkingCell(const Frame& cells) {
  for (const auto& row : cells) {
    for (const Cell& cell : row) {
      if (Blinks(cell.attr)) return true;
    }
  }
  return false;
}

// Rows compared as bytes: std::array's == compares them cell by cell, some
// 23,000 instructions a frame, at every Present (most of which change nothing).
// A row that differs is scanned four cells (eight bytes) at a time.
static_assert(sizeof(Cell) == 2 && std::has_unique_object_representations_v<Cell>);
static_assert(kColumns % 4 == 0);

namespace {

// True when cells c..c+3 of the two rows are equal.
bool SameFour(const Cell* a, const Cell* b) {
  std::uint64_t x;
  std::uint64_t y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  return x == y;
}

}  // namespace

std::vector<CellRun> ChangedRuns(const Frame* shown, const Frame& next) {
  std::vector<CellRun> runs;
  for (int r = 0; r < kRows; ++r) {
    if (shown == nullptr) {
      runs.push_back(CellRun{r + 1, 1, kColumns});
      continue;
    }
    const auto& old_row = (*shown)[r];
    const auto& new_row = next[r];
    if (std::memcmp(old_row.data(), new_row.data(), sizeof old_row) == 0) continue;  // most rows
    int c = 0;
    while (c < kColumns) {
      if (c % 4 == 0 && SameFour(&old_row[c], &new_row[c])) {
        c += 4;
        continue;
      }
      if (old_row[c] == new_row[c]) {
        ++c;
        continue;
      }
      const int start = c;
      while (c < kColumns && old_row[c] != new_row[c]) ++c;
      runs.push_back(CellRun{r + 1, start + 1, c - start});
    }
  }
  return runs;
}

bool BlinkVisible(std::chrono::steady_clock::time_point epoch,
                  std::chrono::steady_clock::time_point now) {
  // Counts whole half periods; even ones are visible. 0 to 249 ms shows, 250 to 499 ms hides, 500
  // ms shows again.
  return ((now - epoch) / kBlinkHalfPeriod) % 2 == 0;
}

std::chrono::steady_clock::time_point NextBlinkChange(std::chrono::steady_clock::time_point epoch,
                                                      std::chrono::steady_clock::time_point now) {
  // Adding one to the whole halves gives a time strictly after now: exactly 250 ms after epoch
  // yields 500 ms, not 250 again.
  const auto elapsed_halves = (now - epoch) / kBlinkHalfPeriod;
  return epoch + (elapsed_halves + 1) * kBlinkHalfPeriod;
}

std::vector<NoticeLine> SizeNotice(int columns, int rows) {
  std::vector<NoticeLine> lines;
  if (columns <= 0 || rows <= 0) return lines;
  const std::string text = "KEYLEXICONS needs a terminal of at least " + std::to_string(kColumns) +
                           " columns and " + std::to_string(kRows) + " rows (this one is " +
                           std::to_string(columns) + "x" + std::to_string(rows) + ")";
  std::vector<std::string> wrapped;
  // Split at the spaces by hand: a string stream would bring the C++
  // locale into the terminal port for this alone.
  std::string line;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find(' ', start), text.size());
    const std::string_view word(text.data() + start, end - start);
    start = end + 1;
    if (word.empty()) continue;
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > columns) {
      wrapped.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) wrapped.push_back(line);
  if (static_cast<int>(wrapped.size()) > rows) wrapped.resize(rows);
  const int top = (rows - static_cast<int>(wrapped.size())) / 2;
  for (int i = 0; i < static_cast<int>(wrapped.size()); ++i) {
    std::string& text_line = wrapped[i];
    if (static_cast<int>(text_line.size()) > columns) text_line.resize(columns);
    const int left = (columns - static_cast<int>(text_line.size())) / 2;
    lines.push_back(NoticeLine{top + i, left, text_line});
  }
  return lines;
}

}  // namespace keylex
