// Line input: the editor that lets the user type and edit one line in place on
// the text screen, the meaning of each key in it, and the conversion of an
// accepted line into the value that ReadPromptedLine returns.
#ifndef KEYLEX_CONSOLE_LINE_INPUT_H_
#define KEYLEX_CONSOLE_LINE_INPUT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/key.h"

namespace keylex {

inline constexpr int kMaxLineLength = 255;
// Characters typed ahead are added to the line in groups of at most this many.
inline constexpr int kTypeAheadGroup = 16;

// What a key does in the line editor.
enum class EditAction : std::uint8_t {
  kNothing,
  kBell,
  kType,  // enters the key's character
  kAccept,
  kBackspace,
  kDelete,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kWordLeft,
  kWordRight,
  kDeleteToEnd,
  kClearLine,
  kTab,
  kToggleInsert,
  kToggleFunctionKeyLine,
  kBreak,
};

struct KeyBinding {
  EditAction action = EditAction::kNothing;
  bool ends_insert_mode = false;  // insert mode goes off before the action
};

// The editor's meaning of `key`. Ordinary characters 32-255 and the control
// characters 1, 4, 15-17, 19 and 22-26 are kType.
KeyBinding BindingFor(Key key);

// The value of an accepted line: leading blanks skipped; a value opened by a
// double quote runs to the next double quote (or the end of the line) and may
// be followed by blanks only; any other value runs to the end of the line, must
// hold no comma, and loses its trailing blanks. nullopt when the line is
// refused (a comma outside quotes, or anything after a closing quote).
std::optional<std::string> ConvertLineValue(std::string_view line);

// The state of editing one line: the line, the cursor index, insert mode and
// the rows of the screen that the line occupies. The line lies in consecutive
// cells in reading order from its start cell; when it needs a row below the
// text window, the window scrolls and the rows already shown move up.
class LineEditor {
 public:
  // Starts an empty line in overwrite mode at the console's cursor. A cursor
  // in the pending column puts the start cell in column 1 of the next row (the
  // text window scrolls first when that row lies below it).
  explicit LineEditor(Console& console);

  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  // Reads and carries out keys until Enter, then returns the whole line with
  // the console's cursor (hidden) still on the cell where it stood at Enter.
  // The cursor is shown, in the shape of the mode, only while a key is awaited.
  // Ctrl+Break and Ctrl+C move the cursor after the line's last character and
  // stop the program through Console::StopProgram (ProgramEnd is thrown); when
  // standard output is redirected the line is sent to the stream first.
  std::string Edit();

 private:
  // The screen cell of line position `index`; creates the rows up to it.
  struct CellPos {
    int row;
    int column;
  };
  CellPos CellOf(int index);
  void Put(int index, std::uint8_t ch);

  // Replaces the line with `line`, whose first change is at `from`, rewrites
  // the screen from there and blanks the cells the line no longer covers.
  void Replace(std::string line, int from);
  // Places the console's cursor on the cell of the cursor index, never in the
  // pending column: a cursor after column 80 goes to column 1 of the next row,
  // which receives the character at the index (or a blank at the end).
  void PlaceCursor();

  // Enters `text` at the cursor, overwriting or inserting; refused whole with
  // one bell when the line would grow past kMaxLineLength. Keeps the mode.
  void Enter(std::string_view text);
  // `first` and the characters typed ahead after it, up to kTypeAheadGroup;
  // the first key that is not entered is put back to be read next.
  std::string CollectGroup(Key first);
  // Carries out the action of a key other than an entered character; false
  // at Enter.
  bool Carry(EditAction action);
  [[noreturn]] void Break();

  Console& console_;
  std::string line_;
  int index_ = 0;
  bool insert_ = false;
  int start_column_ = 1;
  // Row on the screen of each screen row the line has reached, first to last.
  std::vector<int> rows_;
};

}  // namespace keylex

#endif  // KEYLEX_CONSOLE_LINE_INPUT_H_
