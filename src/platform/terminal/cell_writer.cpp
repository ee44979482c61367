// The display's own writing of updates.
#include "platform/terminal/cell_writer.h"

#include <algorithm>

namespace keylex {
namespace {

const std::string kNoString;

// The column from which row `row` of `frame` holds, to its end, nothing but
// spaces of one attribute without reverse video (whose cleared cells
// terminals show unlike written ones); kColumns + 1 when its last cell is not
// such.
int BlankFrom(const Frame& frame, int row, ColourDepth depth) {
  const auto& cells = frame[static_cast<std::size_t>(row - 1)];
  const Cell last = cells[kColumns - 1];
  if (last.ch != ' ' || StyleFor(last.attr, depth).reverse) return kColumns + 1;
  int column = kColumns;
  while (column > 1) {
    const Cell cell = cells[static_cast<std::size_t>(column - 2)];
    if (cell.ch != ' ' || cell.attr != last.attr) break;
    --column;
  }
  return column;
}

}  // namespace

CellWriter::CellWriter(CellStrings strings, ColourDepth depth)
    : strings_(std::move(strings)), depth_(depth) {
  TakeCursesState(std::nullopt);
}

void CellWriter::TakeCursesState(std::optional<std::pair<int, int>> cursor) {
  at_ = cursor;
  style_ = StyleFor(0x00, depth_);
}

bool CellWriter::AppendMove(int row, int column, std::string& out) {
  const std::string& move = Move(row, column);
  if (move.empty()) return false;
  out += move;
  at_.emplace(row, column);
  return true;
}

const std::string& CellWriter::Move(int row, int column) {
  if (!strings_.move) return kNoString;
  std::string& move = moves_[(row - 1) * kColumns + column - 1];
  if (move.empty()) move = strings_.move(row, column);
  return move;
}

bool CellWriter::AppendStyle(const CellStyle& from, const CellStyle& to, std::string& out) const {
  if (from == to) return true;
  // An attribute is only taken away by sgr0, which also gives the terminal
  // its own colours: both colours are then sent again.
  const bool reset =
      (from.bold && !to.bold) || (from.blink && !to.blink) || (from.reverse && !to.reverse);
  const auto append = [&out](const std::string& part) {
    if (part.empty()) return false;
    out += part;
    return true;
  };
  if (reset && !append(strings_.reset)) return false;
  const bool bold_on = to.bold && (reset || !from.bold);
  const bool blink_on = to.blink && (reset || !from.blink);
  const bool reverse_on = to.reverse && (reset || !from.reverse);
  if (bold_on && !append(strings_.bold)) return false;
  if (blink_on && !append(strings_.blink)) return false;
  if (reverse_on && !append(strings_.reverse)) return false;
  if (depth_ == ColourDepth::kMonochrome) return true;
  if (!reset && from.pair == to.pair) return true;
  // Both colours of the pair, as curses sends a change of pair.
  const PairColours colours = ColoursOfPair(to.pair, depth_);
  return append(strings_.foreground[static_cast<std::size_t>(colours.foreground)]) &&
         append(strings_.background[static_cast<std::size_t>(colours.background)]);
}

bool CellWriter::Write(const Frame& next, const std::vector<CellRun>& runs,
                       const CursorView& cursor, std::string& out) {
  std::string bytes;
  bytes.reserve(256);
  std::optional<std::pair<int, int>> at = at_;
  CellStyle style = style_;
  int cleared_row = 0;  // a row cleared to its end: its later runs are done
  for (std::size_t index = 0; index < runs.size(); ++index) {
    const CellRun& run = runs[index];
    if (run.row == cleared_row) continue;
    const auto& row = next[static_cast<std::size_t>(run.row - 1)];
    const int end = run.column + run.length;
    // Where the clear would start: within the run or just after it, and only
    // where it spares more cells to write (of this run and the row's later
    // ones) than the clear costs in bytes.
    int clear_at = kColumns + 1;
    const int clear_cost = static_cast<int>(strings_.clear_to_end.size());
    int later_cells = 0;  // in the row's later runs
    for (std::size_t later = index + 1; later < runs.size() && runs[later].row == run.row;
         ++later) {
      later_cells += runs[later].length;
    }
    // The row's blank end is only looked for where a clear could pay (not
    // for a key's few cells).
    if (clear_cost > 0 && run.length + later_cells > clear_cost) {
      const int blank = std::max(BlankFrom(next, run.row, depth_), run.column);
      if (blank <= std::min(end, kColumns) && end - blank + later_cells > clear_cost) {
        clear_at = blank;
      }
    }
    if (run.row == kRows && end == kColumns + 1 && clear_at > kColumns) return false;
    if (at != std::pair<int, int>(run.row, run.column)) {
      const std::string& move = Move(run.row, run.column);
      if (move.empty()) return false;
      bytes += move;
    }
    int styled_attr = -1;  // the attribute `style` was last made from in this run
    for (int column = run.column; column < std::min(end, clear_at); ++column) {
      const Cell cell = row[static_cast<std::size_t>(column - 1)];
      const std::string& glyph = strings_.glyphs[cell.ch];
      if (glyph.empty()) return false;
      if (cell.attr != styled_attr) {
        const CellStyle wanted = StyleFor(cell.attr, depth_);
        if (wanted != style) {
          if (!AppendStyle(style, wanted, bytes)) return false;
          style = wanted;
        }
        styled_attr = cell.attr;
      }
      bytes += glyph;
    }
    if (clear_at <= kColumns) {
      const CellStyle wanted = StyleFor(row[static_cast<std::size_t>(clear_at - 1)].attr, depth_);
      if (wanted != style) {
        if (!AppendStyle(style, wanted, bytes)) return false;
        style = wanted;
      }
      bytes += strings_.clear_to_end;
      cleared_row = run.row;
      at.emplace(run.row, clear_at);  // a clear leaves the cursor where it is
      continue;
    }
    // After column 80 the terminal's cursor waits to wrap: not a place to
    // write from without a move.
    if (end <= kColumns) {
      at.emplace(run.row, end);
    } else {
      at.reset();
    }
  }
  // Every update ends in the attributes curses ends its own in (none, the
  // colours of pair 0), so that nothing written to the terminal between
  // updates, and no update of curses', finds others in effect.
  if (!AppendStyle(style, StyleFor(0x00, depth_), bytes)) return false;
  style = StyleFor(0x00, depth_);
  if (cursor.visible && at != std::pair<int, int>(cursor.row, cursor.column)) {
    const std::string& move = Move(cursor.row, cursor.column);
    if (move.empty()) return false;
    bytes += move;
    at.emplace(cursor.row, cursor.column);
  }
  out += bytes;
  at_ = at;
  style_ = style;
  return true;
}

}  // namespace keylex
