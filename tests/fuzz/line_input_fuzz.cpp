// Fuzz target for line input. The input places the cursor, chooses the
// colours and whether standard output is redirected, then gives a stream of
// keys, which go through Console::ReadPromptedLine (every line it accepts) or
// through one LineEditor::Edit(), on a MemoryTerminal.
//
// Invariants, at every key the editor awaits: the cursor is shown inside the
// screen, on the model's cursor, and never in the pending column. At the end
// of a line: it is at most 255 characters; the text window has scrolled by
// whole rows (every cell left from before the edit stands in its own column,
// all of them moved up by the same number of rows) and never so far that the
// line's first row left the screen; the line stands on the screen, in the
// console's colours, in reading order from its start cell, with no character
// left behind outside it; and the cursor stands in it or just after it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "console/console.h"
#include "console/line_input.h"
#include "fuzz_support.h"
#include "platform/memory/memory_terminal.h"

namespace keylex::fuzz {
namespace {

// The attribute of the cells drawn before the edit; the editor draws in the
// console's colours, which are never these (bright white on blue, blinking).
constexpr std::uint8_t kBackdropAttr = 0x9F;
// Backdrop cells carry their row number, so a scrolled row can be recognised.
constexpr std::uint8_t BackdropChar(int row) { return static_cast<std::uint8_t>(0xC0 + row); }

// Forwards to the memory terminal's display and checks each frame that is
// shown while the editor waits for a key.
class CheckingDisplay : public Display {
 public:
  explicit CheckingDisplay(std::unique_ptr<Display> inner) : inner_(std::move(inner)) {}
  void Present(const TextScreen& screen, const CursorView& cursor) override {
    const std::string where = DescribeCursor(screen);
    KEYLEX_FUZZ_CHECK(screen.row() >= 1 && screen.row() <= kRows, where);
    KEYLEX_FUZZ_CHECK(screen.column() >= 1 && screen.column() <= kPendingColumn, where);
    if (cursor.visible) {
      KEYLEX_FUZZ_CHECK(!screen.pending(), "the editor shows the cursor while pending; " + where);
      KEYLEX_FUZZ_CHECK(cursor.row == screen.row() && cursor.column == screen.column(),
                        "cursor shown at " + std::to_string(cursor.row) + "," +
                            std::to_string(cursor.column) + " but the model's " + where);
    }
    inner_->Present(screen, cursor);
  }
  void Bell() override { inner_->Bell(); }

 private:
  std::unique_ptr<Display> inner_;
};

// Key stream encoding: 0xFF c = extended code c, 0xFE c = character c,
// 0xFD = break, 0xFC = a pause in the typing, 0xFB = a key without a code,
// any other byte = that character.
void ScriptKeys(FuzzInput& in, MemoryTerminal& terminal) {
  while (!in.empty()) {
    const std::uint8_t b = in.Byte();
    switch (b) {
      case 0xFF:
        terminal.Press(Key::Extended(in.Byte()));
        break;
      case 0xFE:
        terminal.Press(Key::Character(in.Byte()));
        break;
      case 0xFD:
        terminal.Press(Key::Break());
        break;
      case 0xFC:
        terminal.Pause();
        break;
      case 0xFB:
        terminal.Press(Key::NoCode());
        break;
      default:
        terminal.Press(Key::Character(b));
    }
  }
}

void DrawBackdrop(TextScreen& screen) {
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      screen.Put(row, column, Cell{BackdropChar(row), kBackdropAttr});
    }
  }
}

// Where the rows of a line stand once editing is over: the line's first row
// moved up with every scroll of the text window, the others below it; a line
// begun on row 25 keeps its first row there and goes on in the rows that the
// scrolls brought into the bottom of the window.
class LineLayout {
 public:
  LineLayout(int row, int column, int scrolled) : row_(row), column_(column), scrolled_(scrolled) {}

  // The screen row of row `j` (0 = the first) of the line.
  int Row(int j) const {
    if (row_ != kRows) return row_ - scrolled_ + j;
    return j == 0 ? kRows : kRows - scrolled_ + j - 1;
  }
  // The line position of cell (`r`, `c`) of the text window, or -1.
  int PositionAt(int r, int c) const {
    const int j = row_ != kRows ? r - (row_ - scrolled_) : r - (kRows - scrolled_) + 1;
    if (j < (row_ != kRows ? 0 : 1)) return -1;
    const int position = j * kColumns + (c - 1) - (column_ - 1);
    return position >= 0 ? position : -1;
  }

 private:
  int row_;
  int column_;
  int scrolled_;
};

// Checks the screen after LineEditor::Edit() returned `line`, which began at
// (`row`, `column`) on a screen that held only the backdrop. In the text
// window every cell is the backdrop, moved up by whole rows, or a cell the
// editor drew: a blank, or the character of the line at that position.
KEYLEX_FUZZ_UNGUIDED void CheckLineOnScreen(const TextScreen& screen, int row, int column,
                                            const std::string& line, std::uint8_t attr) {
  KEYLEX_FUZZ_CHECK(line.size() <= static_cast<std::size_t>(kMaxLineLength),
                    "line of " + std::to_string(line.size()) + " characters");
  // How far the text window scrolled, told by the backdrop cells left in it.
  int scrolled = -1;
  for (int r = 1; r <= kTextWindowBottom; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      const Cell& cell = screen.At(r, c);
      if (cell.attr != kBackdropAttr) {
        KEYLEX_FUZZ_CHECK(cell.attr == attr, DescribeCell(r, c, cell));
        continue;
      }
      const int from = cell.ch - BackdropChar(0);
      KEYLEX_FUZZ_CHECK(from >= r && from <= kTextWindowBottom, DescribeCell(r, c, cell));
      if (scrolled < 0) scrolled = from - r;
      KEYLEX_FUZZ_CHECK(from - r == scrolled, "rows moved unevenly; " + DescribeCell(r, c, cell));
    }
  }
  KEYLEX_FUZZ_CHECK(scrolled >= 0, "no row of the backdrop is left");
  const LineLayout layout(row, column, scrolled);
  KEYLEX_FUZZ_CHECK(layout.Row(0) >= 1, "the line's first row scrolled off the screen");
  const int length = static_cast<int>(line.size());
  for (int i = 0; i < length; ++i) {
    const int offset = column - 1 + i;
    const int r = layout.Row(offset / kColumns);
    const int c = offset % kColumns + 1;
    KEYLEX_FUZZ_CHECK(r <= kRows, "line runs below the screen");
    if (r == kRows) continue;  // the function-key line may have been drawn over it
    const Cell& cell = screen.At(r, c);
    KEYLEX_FUZZ_CHECK(cell == (Cell{static_cast<std::uint8_t>(line[i]), attr}),
                      "line position " + std::to_string(i) + ": " + DescribeCell(r, c, cell));
  }
  for (int r = 1; r <= kTextWindowBottom; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      const Cell& cell = screen.At(r, c);
      if (cell.attr != attr || cell.ch == ' ') continue;
      const int position = layout.PositionAt(r, c);
      KEYLEX_FUZZ_CHECK(position >= 0 && position < length,
                        "a character left outside the line (" + std::to_string(length) +
                            " long); " + DescribeCell(r, c, cell));
    }
  }
  // The cursor stands in the line or just after it; in column 1 of a row of
  // its own that cell was blanked for it.
  const int at = layout.PositionAt(screen.row(), screen.column());
  if (screen.row() <= kTextWindowBottom && (screen.row() != row || screen.column() != column)) {
    KEYLEX_FUZZ_CHECK(at >= 0 && at <= length,
                      "the cursor is not on the line; " + DescribeCursor(screen));
    if (at == length && screen.column() == 1) {
      KEYLEX_FUZZ_CHECK(
          screen.At(screen.row(), 1) == (Cell{' ', attr}),
          "the cell after the line " + DescribeCell(screen.row(), 1, screen.At(screen.row(), 1)));
    }
  }
}

}  // namespace
}  // namespace keylex::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace keylex;
  using namespace keylex::fuzz;
  FuzzInput in(data, size);

  // Byte 0: bit 0 one LineEditor instead of ReadPromptedLine, bit 1 output
  // redirected to the stream, bit 2 the function-key line on, bits 3-7 the
  // prompt's length. Then row, column (81 is the pending column), colours.
  const std::uint8_t config = in.Byte();
  const bool editor_only = (config & 1) != 0;
  const bool stream_output = (config & 2) != 0;
  const bool function_key_line = (config & 4) != 0;
  const std::string prompt(static_cast<std::size_t>(config >> 3), '?');
  const int last_row = function_key_line ? kTextWindowBottom : kRows;
  const int row = 1 + in.Below(last_row);
  const int column = 1 + in.Below(kPendingColumn);
  const int foreground = in.Below(32);
  int background = in.Below(8);
  if (foreground == 31 && background == 1) background = 0;  // that is the backdrop's

  MemoryTerminal terminal;
  ScriptKeys(in, terminal);
  // Redirected, so that a stop skips its closing pause and key.
  Platform platform = terminal.MakePlatform(stream_output, /*redirected=*/true);
  platform.display = std::make_unique<CheckingDisplay>(std::move(platform.display));
  Console console(platform);
  TextScreen& screen = console.screen();
  if (function_key_line) screen.SetFunctionKeyLine(true, kLightGreyOnBlack);
  DrawBackdrop(screen);
  console.SetColour(foreground, background);
  screen.SetCursor(row, column);

  try {
    if (editor_only) {
      LineEditor editor(console);
      // Starting from the pending column may have scrolled already: the
      // backdrop is drawn again so that only the editing's scrolls count.
      DrawBackdrop(screen);
      const int start_row = screen.row();
      const int start_column = screen.column();
      const std::string line = editor.Edit();
      CheckLineOnScreen(screen, start_row, start_column, line, console.attribute());
    } else {
      for (;;) {
        const std::string value = console.ReadPromptedLine(prompt);
        KEYLEX_FUZZ_CHECK(value.size() <= static_cast<std::size_t>(kMaxLineLength),
                          "value of " + std::to_string(value.size()) + " characters");
      }
    }
  } catch (const ProgramEnd& end) {
    KEYLEX_FUZZ_CHECK(end.status == 0, "line input stopped with status " +
                                           std::to_string(end.status) + ": " + end.message);
  } catch (const EndOfInput&) {
    // The script ran out.
  }
  const std::string where = DescribeCursor(screen);
  KEYLEX_FUZZ_CHECK(screen.row() >= 1 && screen.row() <= kRows, where);
  KEYLEX_FUZZ_CHECK(screen.column() >= 1 && screen.column() <= kPendingColumn, where);
  return 0;
}
