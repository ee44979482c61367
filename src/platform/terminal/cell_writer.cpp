// The display's own writing of updates.
#include "platform/terminal/cell_writer.h"

#include <algorithm>
#include <initializer_list>

namespace keylex {
namespace {

// Where a clear to the end of the row may start for the run of `row` from
// `column` to before `end`: the first column from which the row holds, to its
// end, nothing but spaces of one attribute without reverse video (whose
// cleared cells terminals show unlike written ones), if that is within the
// run or just after it; kColumns + 1 otherwise. Looks at the cells after the
// run first, so that a run followed by text costs a look or two.
int ClearFrom(const std::array<Cell, kColumns>& cells, int column, int end, ColourDepth depth) {
  const Cell last = cells[kColumns - 1];
  if (last.ch != ' ' || StyleFor(last.attr, depth).reverse) return kColumns + 1;
  for (int at = end; at < kColumns; ++at) {
    if (cells[static_cast<std::size_t>(at - 1)] != last) return kColumns + 1;
  }
  int start = std::min(end, kColumns);
  while (start > column && cells[static_cast<std::size_t>(start - 2)] == last) --start;
  return start;
}

}  // namespace

CellWriter::CellWriter(CellStrings strings, ColourDepth depth)
    : strings_(std::move(strings)), depth_(depth) {
  if (const std::optional<PlainMove>& plain = strings_.plain_move) {
    for (int row = 1; row <= kRows; ++row) {
      cup_rows_[static_cast<std::size_t>(row - 1)] =
          plain->before + std::to_string(row - 1 + plain->origin) + plain->between;
    }
    for (int column = 1; column <= kColumns; ++column) {
      cup_columns_[static_cast<std::size_t>(column - 1)] =
          std::to_string(column - 1 + plain->origin) + plain->after;
    }
  }
  TakeCursesState(std::nullopt);
}

void CellWriter::TakeCursesState(std::optional<std::pair<int, int>> cursor) {
  at_ = cursor;
  style_ = StyleFor(0x00, depth_);
}

std::optional<PlainMove> PlainMoveOf(std::string_view cup) {
  // The literal text up to the next operator; "%%" is a literal '%'.
  const auto literal = [&cup](std::string& text) {
    while (!cup.empty()) {
      if (cup.starts_with("%%")) {
        text += '%';
        cup.remove_prefix(2);
      } else if (cup.front() == '%') {
        return;
      } else {
        text += cup.front();
        cup.remove_prefix(1);
      }
    }
  };
  const auto take = [&cup](std::string_view operators) {
    if (!cup.starts_with(operators)) return false;
    cup.remove_prefix(operators.size());
    return true;
  };
  PlainMove move;
  literal(move.before);
  if (take("%i")) {
    move.origin = 1;
    literal(move.before);
  }
  if (!take("%p1%d")) return std::nullopt;
  literal(move.between);
  if (!take("%p2%d")) return std::nullopt;
  literal(move.after);
  if (!cup.empty()) return std::nullopt;
  for (const std::string* text : {&move.before, &move.between, &move.after}) {
    if (text->find("$<") != std::string::npos) return std::nullopt;  // padding
  }
  return move;
}

bool CellWriter::AppendMove(int row, int column, std::string& out) {
  if (!AppendCup(row, column, out)) return false;
  at_.emplace(row, column);
  return true;
}

bool CellWriter::AppendCup(int row, int column, std::string& out) {
  if (strings_.plain_move) {
    if (row < 1 || row > kRows || column < 1 || column > kColumns) return false;
    out += cup_rows_[static_cast<std::size_t>(row - 1)];
    out += cup_columns_[static_cast<std::size_t>(column - 1)];
    return true;
  }
  if (!strings_.move) return false;
  std::string& move = moves_[(row - 1) * kColumns + column - 1];
  if (move.empty()) move = strings_.move(row, column);
  if (move.empty()) return false;
  out += move;
  return true;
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
  const int clear_cost = static_cast<int>(strings_.clear_to_end.size());
  for (std::size_t index = 0; index < runs.size(); ++index) {
    const CellRun& run = runs[index];
    if (run.row == cleared_row) continue;
    const auto& row = next[static_cast<std::size_t>(run.row - 1)];
    const int end = run.column + run.length;
    // A clear from within the run or just after it, only where it spares
    // more cells to write (of this run and the row's later ones) than it
    // costs in bytes. A key's few cells, one run to a row, are not looked at.
    int clear_at = kColumns + 1;
    const bool row_goes_on = index + 1 < runs.size() && runs[index + 1].row == run.row;
    if (clear_cost > 0 && (run.length > clear_cost || row_goes_on)) {
      int later_cells = 0;  // in the row's later runs
      for (std::size_t later = index + 1; later < runs.size() && runs[later].row == run.row;
           ++later) {
        later_cells += runs[later].length;
      }
      const int blank = ClearFrom(row, run.column, end, depth_);
      if (blank <= kColumns && end - blank + later_cells > clear_cost) clear_at = blank;
    }
    if (run.row == kRows && end == kColumns + 1 && clear_at > kColumns) return false;
    if (at != std::pair<int, int>(run.row, run.column) &&
        !AppendCup(run.row, run.column, bytes)) {
      return false;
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
    if (!AppendCup(cursor.row, cursor.column, bytes)) return false;
    at.emplace(cursor.row, cursor.column);
  }
  out += bytes;
  at_ = at;
  style_ = style;
  return true;
}

}  // namespace keylex
