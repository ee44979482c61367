// Line input: ReadPromptedLine writes the prompt, lets LineEditor edit the line
// in place, ends the row and converts the line, asking again after "Redo from
// start" until a line is accepted.
#include "console/line_input.h"

#include <algorithm>
#include <array>
#include <utility>

namespace keylex {
namespace {

constexpr std::string_view kRedoFromStart = "Redo from start";
constexpr std::uint8_t kBlank = ' ';
constexpr char kQuote = '"';

constexpr KeyBinding Does(EditAction action) { return {action, false}; }
constexpr KeyBinding EndsInsert(EditAction action) { return {action, true}; }

// Ordinary characters 0 to 31; 32 to 255 are all entered.
constexpr std::array<KeyBinding, 32> kControlCharacters = {
    Does(EditAction::kNothing),                // 0: never arrives as a character
    Does(EditAction::kType),                   // 1 Ctrl+A
    EndsInsert(EditAction::kWordLeft),         // 2 Ctrl+B
    EndsInsert(EditAction::kBreak),            // 3 Ctrl+C
    Does(EditAction::kType),                   // 4 Ctrl+D
    EndsInsert(EditAction::kDeleteToEnd),      // 5 Ctrl+E
    EndsInsert(EditAction::kWordRight),        // 6 Ctrl+F
    Does(EditAction::kBell),                   // 7 Ctrl+G
    Does(EditAction::kBackspace),              // 8 Backspace, Ctrl+H
    Does(EditAction::kTab),                    // 9 Tab, Ctrl+I
    EndsInsert(EditAction::kNothing),          // 10 Ctrl+Enter, Ctrl+J
    EndsInsert(EditAction::kHome),             // 11 Ctrl+K
    Does(EditAction::kBell),                   // 12 Ctrl+L
    EndsInsert(EditAction::kAccept),           // 13 Enter, Ctrl+M
    EndsInsert(EditAction::kEnd),              // 14 Ctrl+N
    Does(EditAction::kType),                   // 15 Ctrl+O
    Does(EditAction::kType),                   // 16 Ctrl+P
    Does(EditAction::kType),                   // 17 Ctrl+Q
    Does(EditAction::kToggleInsert),           // 18 Ctrl+R
    Does(EditAction::kType),                   // 19 Ctrl+S
    Does(EditAction::kToggleFunctionKeyLine),  // 20 Ctrl+T
    EndsInsert(EditAction::kClearLine),        // 21 Ctrl+U
    Does(EditAction::kType),                   // 22 Ctrl+V
    Does(EditAction::kType),                   // 23 Ctrl+W
    Does(EditAction::kType),                   // 24 Ctrl+X
    Does(EditAction::kType),                   // 25 Ctrl+Y
    Does(EditAction::kType),                   // 26 Ctrl+Z
    EndsInsert(EditAction::kClearLine),        // 27 Esc
    EndsInsert(EditAction::kRight),            // 28 Ctrl+backslash
    EndsInsert(EditAction::kLeft),             // 29 Ctrl+]
    Does(EditAction::kBell),                   // 30 Ctrl+^
    Does(EditAction::kBell),                   // 31 Ctrl+_
};

struct ExtendedRange {
  std::uint8_t first;
  std::uint8_t last;
  KeyBinding binding;
};

// Every extended code the console delivers. Codes not listed do nothing.
constexpr ExtendedRange kExtendedRanges[] = {
    {keycode::kCtrl2, keycode::kCtrl2, Does(EditAction::kBell)},
    {keycode::kShiftTab, keycode::kShiftTab, Does(EditAction::kBell)},
    {16, 25, Does(EditAction::kBell)},                             // Alt+Q to Alt+P
    {30, 38, Does(EditAction::kBell)},                             // Alt+A to Alt+L
    {44, 50, Does(EditAction::kBell)},                             // Alt+Z to Alt+M
    {keycode::kF1, keycode::kF1 + 9, Does(EditAction::kNothing)},  // their texts are empty
    {keycode::kHome, keycode::kHome, EndsInsert(EditAction::kHome)},
    {keycode::kUp, keycode::kUp, Does(EditAction::kBell)},
    {keycode::kPgUp, keycode::kPgUp, Does(EditAction::kBell)},
    {keycode::kLeft, keycode::kLeft, EndsInsert(EditAction::kLeft)},
    {keycode::kRight, keycode::kRight, EndsInsert(EditAction::kRight)},
    {keycode::kEnd, keycode::kEnd, EndsInsert(EditAction::kEnd)},
    {keycode::kDown, keycode::kDown, Does(EditAction::kBell)},
    {keycode::kPgDn, keycode::kPgDn, Does(EditAction::kBell)},
    {keycode::kIns, keycode::kIns, Does(EditAction::kToggleInsert)},
    {keycode::kDel, keycode::kDel, Does(EditAction::kDelete)},
    {keycode::kShiftF1, keycode::kAltF1 + 9, Does(EditAction::kBell)},  // Shift, Ctrl, Alt+F1-F10
    {keycode::kCtrlPrtSc, keycode::kCtrlPrtSc, Does(EditAction::kBell)},
    {keycode::kCtrlLeft, keycode::kCtrlLeft, EndsInsert(EditAction::kWordLeft)},
    {keycode::kCtrlRight, keycode::kCtrlRight, EndsInsert(EditAction::kWordRight)},
    {keycode::kCtrlEnd, keycode::kCtrlEnd, EndsInsert(EditAction::kDeleteToEnd)},
    {keycode::kCtrlPgDn, keycode::kCtrlPgDn, Does(EditAction::kBell)},
    {keycode::kCtrlHome, keycode::kCtrlHome, Does(EditAction::kBell)},
    {keycode::kAlt1, keycode::kAlt1 + 11, Does(EditAction::kBell)},  // Alt+1 to Alt+=
    {keycode::kCtrlPgUp, keycode::kCtrlPgUp, Does(EditAction::kBell)},
    {keycode::kF11, keycode::kF12, Does(EditAction::kNothing)},
    {keycode::kShiftF11, keycode::kAltF12, Does(EditAction::kBell)},
};

constexpr std::array<KeyBinding, 256> kExtendedKeys = [] {
  std::array<KeyBinding, 256> table{};
  for (const ExtendedRange& range : kExtendedRanges) {
    for (int code = range.first; code <= range.last; ++code) table[code] = range.binding;
  }
  return table;
}();

// A word is a run of these.
bool IsWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Sends characters to redirected standard output one by one, so that the fit
// rule never moves them to a new row: a prompt or a line that runs past
// column 80 continues on the next row, as on the screen.
void StreamCharacters(Console& console, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) console.WriteStream(text.substr(i, 1), false);
}

}  // namespace

KeyBinding BindingFor(Key key) {
  switch (key.kind) {
    case KeyKind::kCharacter:
      return key.code < kControlCharacters.size() ? kControlCharacters[key.code]
                                                  : Does(EditAction::kType);
    case KeyKind::kExtended:
      return kExtendedKeys[key.code];
    case KeyKind::kBreak:
      return EndsInsert(EditAction::kBreak);
    case KeyKind::kNoCode:
      break;
  }
  return Does(EditAction::kNothing);
}

std::optional<std::string> ConvertLineValue(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string();
  line.remove_prefix(first);
  if (line.front() == kQuote) {
    line.remove_prefix(1);
    const std::size_t closing = line.find(kQuote);
    if (closing == std::string_view::npos) return std::string(line);
    if (line.find_first_not_of(' ', closing + 1) != std::string_view::npos) return std::nullopt;
    return std::string(line.substr(0, closing));
  }
  if (line.find(',') != std::string_view::npos) return std::nullopt;
  return std::string(line.substr(0, line.find_last_not_of(' ') + 1));
}

LineEditor::LineEditor(Console& console) : console_(console) {
  TextScreen& screen = console_.screen();
  if (screen.pending()) screen.LineEnd(console_.attribute());
  start_column_ = screen.column();
  rows_.push_back(screen.row());
}

LineEditor::CellPos LineEditor::CellOf(int index) {
  const int offset = start_column_ - 1 + index;
  const std::size_t row = static_cast<std::size_t>(offset / kColumns);
  while (rows_.size() <= row) {
    // The next row, as a line end would reach it: from the bottom of the text
    // window (or row 25) the window scrolls and the line's rows move up with it.
    const int last = rows_.back();
    if (last >= kTextWindowBottom) {
      console_.screen().ScrollTextWindow(console_.attribute());
      for (int& r : rows_) {
        if (r <= kTextWindowBottom) --r;
      }
      rows_.push_back(kTextWindowBottom);
    } else {
      rows_.push_back(last + 1);
    }
  }
  // The line covers at most five rows, all of them inside the window after a
  // scroll, so no row of it is ever scrolled off the top.
  return {rows_[row], offset % kColumns + 1};
}

void LineEditor::Put(int index, std::uint8_t ch) {
  const CellPos cell = CellOf(index);
  console_.screen().Put(cell.row, cell.column, Cell{ch, console_.attribute()});
}

void LineEditor::Replace(std::string line, int from) {
  const int old_length = static_cast<int>(line_.size());
  line_ = std::move(line);
  const int length = static_cast<int>(line_.size());
  for (int i = from; i < length; ++i) Put(i, static_cast<std::uint8_t>(line_[i]));
  for (int i = std::max(from, length); i < old_length; ++i) Put(i, kBlank);
}

void LineEditor::PlaceCursor() {
  const CellPos cell = CellOf(index_);
  if (cell.column == 1 && index_ > 0) {
    const int length = static_cast<int>(line_.size());
    Put(index_, index_ < length ? static_cast<std::uint8_t>(line_[index_]) : kBlank);
  }
  console_.screen().SetCursor(cell.row, cell.column);
}

void LineEditor::Enter(std::string_view text) {
  const int length = static_cast<int>(line_.size());
  const int count = static_cast<int>(text.size());
  const int new_length = insert_ ? length + count : std::max(length, index_ + count);
  if (new_length > kMaxLineLength) {
    console_.Bell();
    return;
  }
  std::string line = line_;
  if (insert_) {
    line.insert(static_cast<std::size_t>(index_), text);
  } else {
    line.replace(static_cast<std::size_t>(index_),
                 static_cast<std::size_t>(std::min(count, length - index_)), text);
  }
  Replace(std::move(line), index_);
  index_ += count;
}

std::string LineEditor::CollectGroup(Key first) {
  std::string group(1, static_cast<char>(first.code));
  while (static_cast<int>(group.size()) < kTypeAheadGroup) {
    const std::optional<Key> key = console_.ReadWaitingKey();
    if (!key) break;
    if (BindingFor(*key).action != EditAction::kType) {
      console_.UnreadKey(*key);
      break;
    }
    group += static_cast<char>(key->code);
  }
  return group;
}

std::string LineEditor::Edit() {
  for (;;) {
    PlaceCursor();
    console_.ShowCursor(insert_ ? CursorShape::kHalfBlock : CursorShape::kUnderline);
    const Key key = console_.ReadKey();
    console_.HideCursor();
    const KeyBinding binding = BindingFor(key);
    if (binding.action == EditAction::kType) {
      Enter(CollectGroup(key));
      continue;
    }
    if (binding.ends_insert_mode) insert_ = false;
    if (!Carry(binding.action)) return line_;
  }
}

bool LineEditor::Carry(EditAction action) {
  const int length = static_cast<int>(line_.size());
  switch (action) {
    case EditAction::kNothing:
    case EditAction::kType:
      break;
    case EditAction::kBell:
      console_.Bell();
      break;
    case EditAction::kAccept:
      return false;
    case EditAction::kBackspace:
      if (length > 0) {
        const int at = index_ > 0 ? index_ - 1 : 0;
        std::string line = line_;
        line.erase(static_cast<std::size_t>(at), 1);
        Replace(std::move(line), at);
        index_ = at;
      }
      break;
    case EditAction::kDelete:
      if (index_ < length) {
        std::string line = line_;
        line.erase(static_cast<std::size_t>(index_), 1);
        Replace(std::move(line), index_);
      }
      break;
    case EditAction::kLeft:
      if (index_ > 0) --index_;
      break;
    case EditAction::kRight:
      if (index_ < length) {
        ++index_;
      } else {
        Enter(" ");
      }
      break;
    case EditAction::kHome:
      index_ = 0;
      break;
    case EditAction::kEnd:
      index_ = length;
      break;
    case EditAction::kWordLeft:
      while (index_ > 0 && !IsWordCharacter(line_[index_ - 1])) --index_;
      while (index_ > 0 && IsWordCharacter(line_[index_ - 1])) --index_;
      break;
    case EditAction::kWordRight:
      while (index_ < length && IsWordCharacter(line_[index_])) ++index_;
      while (index_ < length && !IsWordCharacter(line_[index_])) ++index_;
      break;
    case EditAction::kDeleteToEnd:
      Replace(line_.substr(0, static_cast<std::size_t>(index_)), index_);
      break;
    case EditAction::kClearLine:
      Replace(std::string(), 0);
      index_ = 0;
      break;
    case EditAction::kTab:
      Enter(std::string(static_cast<std::size_t>(8 - index_ % 8), ' '));
      break;
    case EditAction::kToggleInsert:
      insert_ = !insert_;
      break;
    case EditAction::kToggleFunctionKeyLine: {
      TextScreen& screen = console_.screen();
      screen.SetFunctionKeyLine(!screen.function_key_line(), console_.attribute());
      break;
    }
    case EditAction::kBreak:
      Break();
  }
  return true;
}

void LineEditor::Break() {
  index_ = static_cast<int>(line_.size());
  PlaceCursor();
  if (console_.writes_to_stream()) StreamCharacters(console_, line_);
  console_.StopProgram();
}

// When standard output is redirected, the prompt, the line as it stood at
// Enter (or at a break) and "Redo from start" with its line ends also go to
// the stream, so that the output of a scripted run reads like the transcript
// of a teletype: "prompt: typed line" CR LF. The editing itself is not sent;
// the screen model is kept exactly as without the redirection.
std::string Console::ReadPromptedLine(std::string_view prompt) {
  for (;;) {
    // The prompt is written without the fit rule: it is never moved to a new
    // row, it just runs on.
    for (char c : prompt) screen_.PutCharacter(static_cast<std::uint8_t>(c), attribute_);
    if (writes_to_stream()) StreamCharacters(*this, prompt);

    std::string line = LineEditor(*this).Edit();
    screen_.LineEnd(attribute_);
    if (writes_to_stream()) {
      StreamCharacters(*this, line);
      WriteStream("", true);
    }
    if (std::optional<std::string> value = ConvertLineValue(line)) return *std::move(value);

    // Refused: the row below the one of Enter is skipped, the message stands in
    // column 1 of the next, and the prompt comes again below it.
    screen_.LineEnd(attribute_);
    for (char c : kRedoFromStart) screen_.PutCharacter(static_cast<std::uint8_t>(c), attribute_);
    screen_.LineEnd(attribute_);
    if (writes_to_stream()) {
      WriteStream("", true);
      WriteStream(kRedoFromStart, true);
    }
  }
}

}  // namespace keylex
