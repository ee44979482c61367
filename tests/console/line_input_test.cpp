// The line editor driven through the in-memory terminal with scripted keys:
// what each key does to the line, the cursor and its shape, where the line and
// "Redo from start" land on the screen, type-ahead groups, break, and the
// redirected stream.
#include "console/line_input.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

// GCC 12 at -O2 warns falsely about std::variant<std::string, ...> temporaries
// in the scripts' initializer lists.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <vector>

#include "support/screen_text.h"

namespace keylex {
namespace {

using testing::RowText;
using testing::TextAt;

// A script step: characters typed, one key, or a pause (the keys after it are
// typed later, not ahead).
struct PauseHere {};
using Step = std::variant<std::string, Key, PauseHere>;
using Script = std::vector<Step>;

// Shortens the scripts: an extended key is given by its code alone, where a typed character goes
// in as text.
constexpr Key Ext(std::uint8_t code) { return Key::Extended(code); }
const Key kHome = Ext(keycode::kHome);
const Key kEnd = Ext(keycode::kEnd);
const Key kLeft = Ext(keycode::kLeft);
const Key kRight = Ext(keycode::kRight);
const Key kDel = Ext(keycode::kDel);
const Key kIns = Ext(keycode::kIns);
const Key kCtrlLeft = Ext(keycode::kCtrlLeft);
const Key kCtrlRight = Ext(keycode::kCtrlRight);
const Key kCtrlEnd = Ext(keycode::kCtrlEnd);
// Backspace is the ordinary character 8 and not an extended key, so Ctrl+H in a script is the very
// same key.
const Key kBackspace = Key::Character(8);

// The prompt is 39 characters long. Written from column 5 it puts the first typed character in
// column 44, and from column 1 in column 40; the expected positions below rest on this.
constexpr std::string_view kNumberPrompt = "would like to convert to a KEYLEXICON: ";

// Typing style: as scripted (every key typed ahead unless a pause says
// otherwise), or each key on its own, after the editor is already waiting.
enum class Typing { kAhead, kOneByOne };

// Queues the whole script before the editor runs. Text is split into single keys, so what
// separates type-ahead from slow typing is the pauses and not how the script is cut into strings.
void Play(MemoryTerminal& terminal, const Script& script, Typing typing = Typing::kAhead) {
  const auto key_done = [&] {
    // A pause after each key keeps the next one from being typed ahead, so the editor meets the
    // keys singly and cannot gather them into a group.
    if (typing == Typing::kOneByOne) terminal.Pause();
  };
  for (const Step& step : script) {
    if (const auto* text = std::get_if<std::string>(&step)) {
      for (char c : *text) {
        terminal.Type(std::string(1, c));
        key_done();
      }
    } else if (const auto* key = std::get_if<Key>(&step)) {
      terminal.Press(*key);
      key_done();
    } else {
      terminal.Pause();
    }
  }
}

// A console of its own on an in-memory terminal.
struct Session {
  explicit Session(bool stream_output = false) : platform(terminal.MakePlatform(stream_output)) {}
  // The order of these three members matters: the platform is made from the terminal and the
  // console from the platform, and members are constructed in the order they are declared.
  MemoryTerminal terminal;
  Platform platform;
  Console console{platform};

  // The screen as last presented to the terminal, which can lag behind console.screen(). Tests use
  // the first for what the user saw and the second for the state after the call.
  const TextScreen& shown() const { return terminal.shown(); }
  std::string ShownCursor() const {
    return std::to_string(terminal.cursor().row) + "," + std::to_string(terminal.cursor().column);
  }
  // Runs ReadPromptedLine on a script that ends without Enter and returns when
  // the editor waits for the next key: the terminal then shows the screen and
  // the cursor as the user sees them.
  void ReadUntilWaiting(std::string_view prompt, const Script& script) {
    Play(terminal, script);
    // The exception comes when the editor asks for a key that the script does not have. A script
    // that completes a line would make the call return, and this check fail.
    EXPECT_THROW(console.ReadPromptedLine(prompt), EndOfInput);
    EXPECT_TRUE(terminal.cursor().visible) << "the cursor shows while a key is awaited";
  }
};

// `length` cells from (row, column) in reading order, running on into the
// rows below.
std::string Cells(const TextScreen& screen, int row, int column, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) {
    // Counts cells from column 1 of the starting row, from zero. From column 71 the eleventh cell
    // has i = 10 and offset 80, which is column 1 of the next row.
    const int offset = column - 1 + i;
    text += static_cast<char>(screen.At(row + offset / kColumns, offset % kColumns + 1).ch);
  }
  return text;
}

// Turns the shape into words so that a failed comparison can be read. What is not an underline is
// reported as a half block.
const char* ShapeName(CursorShape shape) {
  return shape == CursorShape::kUnderline ? "underline" : "half block";
}

// Runs one edited line per case and compares the text on the screen, the returned value, the
// cursor, its shape and the bells. Tab goes to the next index divisible by 8: from index 5 it
// enters three blanks, while from 250 it would need six, which makes 256 and is refused whole.
TEST(LineEditorTest, EditingKeys) {
  // 255 characters are the longest line. With the prompt they take 257 cells, three full rows and
  // 17 more, so the cursor stands at 8,18. The pause before the 256th keeps it apart from the last
  // 15, which would otherwise form a group of 16 with it and be refused together.
  const std::string full(255, 'x');
  constexpr CursorShape kU = CursorShape::kUnderline;
  constexpr CursorShape kH = CursorShape::kHalfBlock;
  // Prompt "? " at row 5, column 1: line index i stands in column i + 3.
  const struct {
    const char* name;
    Script keys;  // Enter is added
    // The line as it stands on the screen after the prompt, with the blanks that Tab and Right
    // have entered.
    std::string line;
    // What the call returns: the line without its leading and trailing blanks. Blanks between
    // words stay.
    std::string value;
    std::string cursor;  // where the cursor showed while Enter was awaited
    CursorShape shape;
    // Bells over the whole script; a refused group rings once.
    int bells;
  } cases[] = {
      // clang-format off
      {"typed", {"MUFFINS"}, "MUFFINS", "MUFFINS", "5,10", kU, 0},
      {"Enter mid-line takes the whole line", {"ABC", kHome}, "ABC", "ABC", "5,3", kU, 0},
      {"Backspace at index 0 deletes the A", {"ABC", kHome, kBackspace}, "BC", "BC", "5,3", kU, 0},
      {"Backspace on an empty line", {kBackspace}, "", "", "5,3", kU, 0},
      {"Backspace deletes left of cursor", {"ABC", kLeft, kBackspace}, "AC", "AC", "5,4", kU, 0},
      {"Del under the cursor", {"ABC", kHome, kDel}, "BC", "BC", "5,3", kU, 0},
      {"Del at the end", {"ABC", kDel}, "ABC", "ABC", "5,6", kU, 0},
      {"Right at the end enters a blank", {"ABC", kRight}, "ABC ", "ABC", "5,7", kU, 0},
      {"Right inside the line", {"ABC", kHome, kRight, "X"}, "AXC", "AXC", "5,5", kU, 0},
      {"Left at index 0", {"AB", kHome, kLeft, "X"}, "XB", "XB", "5,4", kU, 0},
      {"Ctrl+] and Ctrl+backslash", {"ABC", "\x1d\x1d", "\x1c", "X"}, "ABX", "ABX", "5,6", kU, 0},
      {"Home, End, Ctrl+K, Ctrl+N", {"ABC", "\x0b", "X", "\x0e", "Y", kHome, kEnd, "Z"},
       "XBCYZ", "XBCYZ", "5,8", kU, 0},
      {"Tab at index 0", {"\t"}, "        ", "", "5,11", kU, 0},
      {"Tab at index 5", {"ABCDE", "\t"}, "ABCDE   ", "ABCDE", "5,11", kU, 0},
      {"Tab blanks are leading blanks", {"\t", "X"}, "        X", "X", "5,12", kU, 0},
      {"Tab overwrites", {"ABCDEFGHIJ", kHome, "\t"}, "        IJ", "IJ", "5,11", kU, 0},
      {"Tab inserts and keeps insert mode", {"AB", kHome, kIns, "\t"}, "        AB", "AB", "5,11",
       kH, 0},
      {"Esc clears the line", {"ABC", "\x1b"}, "", "", "5,3", kU, 0},
      {"Ctrl+U clears the line", {"ABC", "\x15", "D"}, "D", "D", "5,4", kU, 0},
      {"overwrite", {"ABC", kHome, "X"}, "XBC", "XBC", "5,4", kU, 0},
      {"insert", {"ABC", kHome, kIns, "XY"}, "XYABC", "XYABC", "5,5", kH, 0},
      {"Ctrl+R switches insert mode", {"ABC", kHome, "\x12", "X"}, "XABC", "XABC", "5,4", kH, 0},
      {"Ins twice", {"ABC", kHome, kIns, kIns, "X"}, "XBC", "XBC", "5,4", kU, 0},
      {"Ctrl+Left word by word", {"one two  three", kCtrlLeft, kCtrlLeft, "X"},
       "one Xwo  three", "one Xwo  three", "5,8", kU, 0},
      {"Ctrl+Left over leading punctuation stops at 0", {"..ab", kCtrlLeft, "\x02", "X"}, "X.ab",
       "X.ab", "5,4", kU, 0},
      {"Ctrl+Right to the next word", {"one two  three", kHome, kCtrlRight, kCtrlRight, "X"},
       "one two  Xhree", "one two  Xhree", "5,13", kU, 0},
      {"Ctrl+Right without a next word goes to the end", {"ab..", kHome, "\x06", "X"}, "ab..X",
       "ab..X", "5,8", kU, 0},
      {"Ctrl+End", {"ABCDEF", kHome, kRight, kRight, kCtrlEnd}, "AB", "AB", "5,5", kU, 0},
      {"Ctrl+E", {"ABCDEF", kHome, "\x05"}, "", "", "5,3", kU, 0},
      {"Ctrl+H is Backspace", {"ABC", "\x08"}, "AB", "AB", "5,5", kU, 0},
      {"Ctrl+Enter does nothing", {"AB", "\n"}, "AB", "AB", "5,5", kU, 0},
      {"F keys do nothing, Up and PgUp ring",
       {"AB", Ext(keycode::kF1), Ext(keycode::kF12), Ext(keycode::kUp), Ext(keycode::kPgUp), "C"},
       "ABC", "ABC", "5,6", kU, 2},
      {"Ctrl+A enters code 1", {"\x01"}, "\x01", "\x01", "5,4", kU, 0},
      {"control characters that are entered", {"\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a"},
       "\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a", "\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a",
       "5,13", kU, 0},
      {"keys take effect in the order typed", {"ab", kLeft, "X"}, "aX", "aX", "5,5", kU, 0},
      {"255 fit, the 256th rings", {full, PauseHere{}, "y"}, full, full, "8,18", kU, 1},
      {"at 255 overwriting still works", {full, kHome, "y"}, "y" + full.substr(1),
       "y" + full.substr(1), "5,4", kU, 0},
      {"at 255 inserting rings", {full, kHome, kIns, "y"}, full, full, "5,3", kH, 1},
      {"at 255 Right at the end rings", {full, kRight}, full, full, "8,18", kU, 1},
      {"Tab refused whole at the limit", {std::string(250, 'x'), "\t"}, std::string(250, 'x'),
       std::string(250, 'x'), "8,13", kU, 1},
      {"Tab overwriting within the limit", {std::string(250, 'x'), kHome, "\t"},
       std::string(8, ' ') + std::string(242, 'x'), std::string(242, 'x'), "5,11", kU, 0},
      // clang-format on
  };
  for (const auto& c : cases) {
    // The outcome must not depend on how fast the keys come, so both styles are held to the same
    // results, bells included.
    for (Typing typing : {Typing::kAhead, Typing::kOneByOne}) {
      SCOPED_TRACE(std::string(c.name) +
                   (typing == Typing::kAhead ? ", typed ahead" : ", one by one"));
      Session s;
      s.console.MoveCursor(5, 1);
      Play(s.terminal, c.keys, typing);
      s.terminal.Type("\r");
      EXPECT_EQ(c.value, s.console.ReadPromptedLine("? "));
      // The call has returned, but the terminal still shows the last presented screen, from just
      // before Enter was read. The eight extra cells catch remains of deleted text that were not
      // blanked.
      EXPECT_EQ("? " + c.line + std::string(8, ' '), Cells(s.shown(), 5, 1, 2 + c.line.size() + 8))
          << "the line as shown, blanks after it";
      EXPECT_EQ(c.cursor, s.ShownCursor());
      EXPECT_EQ(ShapeName(c.shape), ShapeName(s.terminal.cursor().shape));
      EXPECT_EQ(c.bells, s.terminal.bells());
      EXPECT_FALSE(s.console.screen().pending());
    }
  }
}

// Insert mode is read from the cursor shape. Keys that move the cursor or clear text put it off,
// and so does Ctrl+Enter, which leaves the line alone; Backspace, Del, Tab and keys that merely
// ring keep it.
TEST(LineEditorTest, WhichKeysPutInsertModeOff) {
  const struct {
    const char* name;
    Key key;
    CursorShape shape;
  } cases[] = {
      {"Left", kLeft, CursorShape::kUnderline},
      {"Right", kRight, CursorShape::kUnderline},
      {"Home", kHome, CursorShape::kUnderline},
      {"End", kEnd, CursorShape::kUnderline},
      {"Ctrl+Left", kCtrlLeft, CursorShape::kUnderline},
      {"Ctrl+Right", kCtrlRight, CursorShape::kUnderline},
      {"Ctrl+End", kCtrlEnd, CursorShape::kUnderline},
      {"Esc", Key::Character(27), CursorShape::kUnderline},
      {"Ctrl+Enter", Key::Character(10), CursorShape::kUnderline},
      // The control characters that do what an extended key does.
      {"Ctrl+B (Ctrl+Left)", Key::Character(2), CursorShape::kUnderline},
      {"Ctrl+E (Ctrl+End)", Key::Character(5), CursorShape::kUnderline},
      {"Ctrl+F (Ctrl+Right)", Key::Character(6), CursorShape::kUnderline},
      {"Ctrl+K (Home)", Key::Character(11), CursorShape::kUnderline},
      {"Ctrl+N (End)", Key::Character(14), CursorShape::kUnderline},
      {"Ctrl+U (Esc)", Key::Character(21), CursorShape::kUnderline},
      {"Ctrl+\\ (Right)", Key::Character(28), CursorShape::kUnderline},
      {"Ctrl+] (Left)", Key::Character(29), CursorShape::kUnderline},
      {"Backspace", kBackspace, CursorShape::kHalfBlock},
      {"Del", kDel, CursorShape::kHalfBlock},
      {"Tab", Key::Character(9), CursorShape::kHalfBlock},
      {"Ctrl+T", Key::Character(20), CursorShape::kHalfBlock},
      {"a typed character", Key::Character('X'), CursorShape::kHalfBlock},
      {"Up (rings)", Ext(keycode::kUp), CursorShape::kHalfBlock},
      {"F1 (nothing)", Ext(keycode::kF1), CursorShape::kHalfBlock},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    // Ins has to come after the two Lefts, since Left itself puts insert mode off. They leave the
    // cursor in the middle of the line, with characters on both sides for the tested key to act
    // on.
    s.ReadUntilWaiting("", {"ABCD", kLeft, kLeft, kIns, c.key});
    EXPECT_EQ(ShapeName(c.shape), ShapeName(s.terminal.cursor().shape));
  }
}

// Sends a long run of useless keys between Ins and a final character. The line, the bell count and
// the cursor shape then show together that none of them edited, moved or changed the mode.
TEST(LineEditorTest, KeysThatDoNotEditRingOrDoNothingAndKeepTheMode) {
  std::vector<Key> ringing = {Key::Character(7), Key::Character(12), Key::Character(30),
                              Key::Character(31)};
  for (int code : {3, 15, 72, 73, 80, 81, 114, 118, 119, 132}) ringing.push_back(Ext(code));
  const std::pair<int, int> ringing_ranges[] = {{16, 25},  {30, 38},   {44, 50},
                                                {84, 113}, {120, 131}, {135, 140}};
  for (auto [first, last] : ringing_ranges) {
    for (int code = first; code <= last; ++code) ringing.push_back(Ext(code));
  }
  Script script = {"AB", kLeft, kIns};
  for (Key key : ringing) script.push_back(key);
  // F1 to F10 have consecutive codes; F11 and F12 lie elsewhere and are added by name. They are
  // sent but kept out of the ringing list, because they must stay silent.
  for (int code = keycode::kF1; code < keycode::kF1 + 10; ++code) script.push_back(Ext(code));
  script.push_back(Ext(keycode::kF11));
  script.push_back(Ext(keycode::kF12));
  script.push_back("X");
  Session s;
  Play(s.terminal, script);
  s.terminal.Type("\r");
  // X goes in at index 1, before the B. Had a key put insert mode off, X would have replaced the B
  // and given "AX"; had one moved the cursor, X would stand elsewhere.
  EXPECT_EQ("AXB", s.console.ReadPromptedLine(""));
  EXPECT_EQ(static_cast<int>(ringing.size()), s.terminal.bells());
  EXPECT_EQ(CursorShape::kHalfBlock, s.terminal.cursor().shape);
}

// WriteText moves a text that does not fit to a new row, but a prompt is split where the row ends.
// Of its 15 characters ten fill columns 71 to 80 and five start row 4, so "x" stands in column 6.
TEST(LineEditorTest, PromptRunsOnWithoutTheFitRule) {
  Session s;
  s.console.MoveCursor(3, 71);
  s.ReadUntilWaiting("0123456789ABCDE", {"x"});
  EXPECT_EQ("0123456789", TextAt(s.shown(), 3, 71, 10)) << "not moved to a new row";
  EXPECT_EQ("ABCDEx", RowText(s.shown(), 4));
  EXPECT_EQ("4,7", s.ShownCursor());
}

// A plain write that ends in column 80 leaves the cursor pending at column 81. The editor settles
// this before it waits, so the user sees the cursor where the first character will appear.
TEST(LineEditorTest, PromptEndingInColumn80StartsTheLineOnTheNextRow) {
  {
    Session s;
    s.console.MoveCursor(3, 71);
    s.ReadUntilWaiting("0123456789", {});
    EXPECT_EQ("4,1", s.ShownCursor()) << "shown there at once";
  }
  {
    Session s;
    s.console.MoveCursor(1, 1);
    s.console.WriteText("top row");
    // Row 24 is the last row that scrolls, so going on from its column 80 moves the window up by
    // one: the prompt ends on row 23 and the top row is lost.
    s.console.MoveCursor(24, 71);
    s.ReadUntilWaiting("0123456789", {"x"});
    EXPECT_EQ("", RowText(s.shown(), 1)) << "the window scrolled at once";
    EXPECT_EQ("0123456789", TextAt(s.shown(), 23, 71, 10));
    EXPECT_EQ("x", RowText(s.shown(), 24));
    EXPECT_EQ("24,2", s.ShownCursor());
  }
}

// After the two-column prompt 78 characters fill row 5 exactly. The line then claims cells of row
// 6 one at a time: the cell under the cursor is blanked, while the text already there keeps its
// place from column 2 on.
TEST(LineEditorTest, LineRunsFromColumn80IntoColumn1OfTheNextRow) {
  const std::string a78(78, 'a');
  const struct {
    const char* name;
    Script keys;
    std::string cursor;
    char cell_6_1;
  } cases[] = {
      {"after column 80 the cursor goes to column 1, which is blanked", {a78}, "6,1", ' '},
      {"the next character lands there", {a78, "Z"}, "6,2", 'Z'},
      {"Left from column 1 goes to column 80 of the row above",
       {a78, "Z", kLeft, kLeft},
       "5,80",
       'Z'},
      {"Right from column 80 goes to column 1 of the row below",
       {a78, "Z", kLeft, kLeft, kRight},
       "6,1",
       'Z'},
      {"Backspace back to column 1 blanks it", {a78, "Z", kBackspace}, "6,1", ' '},
      {"Home then Del pulls the line back", {a78, "Z", kHome, kDel}, "5,3", ' '},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.console.MoveCursor(6, 1);
    s.console.WriteText("row six keeps the rest");
    s.console.MoveCursor(5, 1);
    s.ReadUntilWaiting("? ", c.keys);
    EXPECT_EQ(c.cursor, s.ShownCursor());
    EXPECT_EQ(c.cell_6_1, static_cast<char>(s.shown().At(6, 1).ch));
    // The old text was "row six keeps the rest"; its first letter is gone and the remaining 21
    // characters must be untouched.
    EXPECT_EQ("ow six keeps the rest", TextAt(s.shown(), 6, 2, 21));
  }
}

// Prompt and line take 102 cells, 80 on the first row and 22 on the next. Starting from row 24
// this costs one scroll, which must leave row 25 where it is.
TEST(LineEditorTest, LinePastTheBottomRowScrollsTheTextWindowOnly) {
  Session s;
  s.console.MoveCursor(1, 1);
  s.console.WriteText("top row");
  s.console.MoveCursor(2, 1);
  s.console.WriteText("second row");
  s.console.MoveCursor(25, 1);
  s.console.WriteText("row 25");
  s.console.MoveCursor(24, 1);
  Play(s.terminal, {std::string(100, 'a'), "\r"});
  EXPECT_EQ(std::string(100, 'a'), s.console.ReadPromptedLine("? "));
  // As shown while Enter was awaited: the window scrolled once.
  EXPECT_EQ("second row", RowText(s.shown(), 1));
  EXPECT_EQ("? " + std::string(78, 'a'), RowText(s.shown(), 23));
  EXPECT_EQ(std::string(22, 'a'), RowText(s.shown(), 24));
  EXPECT_EQ("row 25", RowText(s.shown(), 25));
  EXPECT_EQ("24,23", s.ShownCursor());
  // Enter's line end on the bottom row scrolls once more.
  EXPECT_EQ("? " + std::string(78, 'a'), RowText(s.console.screen(), 22));
  EXPECT_EQ("", RowText(s.console.screen(), 24));
  EXPECT_EQ("24,1", testing::CursorAt(s.console.screen()));

  // A change at the start is drawn on the row the start moved up to.
  Session e;
  e.console.MoveCursor(24, 1);
  // The extra character at the end makes the window scroll before Home and Del are read. The start
  // of the line is then on row 23, and the redraw and the cursor must follow it there; 78 and 21
  // characters remain on the two rows.
  Play(e.terminal, {"b" + std::string(99, 'a'), kHome, kDel, "\r"});
  EXPECT_EQ(std::string(99, 'a'), e.console.ReadPromptedLine("? "));
  EXPECT_EQ("? " + std::string(78, 'a'), RowText(e.shown(), 23));
  EXPECT_EQ(std::string(21, 'a'), RowText(e.shown(), 24));
  // Index 0 after the prompt, on row 23 and not on row 24 where the prompt was first written.
  EXPECT_EQ("23,3", e.ShownCursor());
}

// The line covers rows 5 and 6, and Home takes the cursor back to row 5. Enter goes to the row
// below the cursor, so later output begins on row 6, where the tail of the line still stands.
TEST(LineEditorTest, EnterEndsTheRowWhereTheCursorStood) {
  Session s;
  s.console.MoveCursor(5, 1);
  Play(s.terminal, {std::string(100, 'a'), kHome, "\r"});
  EXPECT_EQ(std::string(100, 'a'), s.console.ReadPromptedLine("? "));
  EXPECT_EQ("6,1", testing::CursorAt(s.console.screen())) << "not moved to the end first";
  // Hiding the cursor reaches the terminal with the next presented screen, so one is presented
  // before looking.
  s.console.Present();
  EXPECT_FALSE(s.terminal.cursor().visible) << "hidden after the call";
}

// A line with a comma is refused and asked for again within the same call. Enter moves to row 7,
// the message goes one row further down to row 8, and the prompt is repeated on row 9 from column
// 1, not from its first column 5.
TEST(LineEditorTest, RefusedLineRedoFromStartPlacement) {
  const auto set_up = [](Session& s) {
    s.console.MoveCursor(5, 5);
    s.console.WriteLine("Enter the telephone number (all numeric, up to 10 digits) that you");
    s.console.MoveCursor(7, 1);
    s.console.WriteText("row seven stays");
    s.console.MoveCursor(8, 1);
    s.console.WriteText("row eight is longer than the message");
    s.console.MoveCursor(6, 5);
  };
  {
    Session s;
    set_up(s);
    s.ReadUntilWaiting(kNumberPrompt, {kIns, "555,1212", "\r"});
    EXPECT_EQ("    " + std::string(kNumberPrompt) + "555,1212", RowText(s.shown(), 6));
    EXPECT_EQ("row seven stays", RowText(s.shown(), 7));
    // The message covers the first 15 characters of the row and does not clear the others.
    EXPECT_EQ("Redo from startnger than the message", RowText(s.shown(), 8))
        << "the rest of the row is left as it was";
    EXPECT_EQ(std::string(kNumberPrompt), TextAt(s.shown(), 9, 1, 39));
    EXPECT_EQ("9,40", s.ShownCursor());
    EXPECT_EQ(CursorShape::kUnderline, s.terminal.cursor().shape) << "insert mode off again";
  }
  {
    Session s;
    set_up(s);
    Play(s.terminal, {"555,1212\r", PauseHere{}, "5551212\r"});
    // The caller sees the accepted line alone; the refused one is not reported.
    EXPECT_EQ("5551212", s.console.ReadPromptedLine(kNumberPrompt));
    EXPECT_EQ("5551212", TextAt(s.console.screen(), 9, 40, 7));
    EXPECT_EQ("10,1", testing::CursorAt(s.console.screen()));
  }
}

// The first refusal takes rows 21 to 24 without scrolling. The second starts on row 24, and its
// line end, the blank row's end and the message's end scroll once each, which lifts the first
// prompt from row 21 to row 18.
TEST(LineEditorTest, RepeatedRefusalsScrollWhenTheRowsRunOut) {
  Session s;
  s.console.MoveCursor(25, 1);
  s.console.WriteText("row 25");
  s.console.MoveCursor(21, 1);
  // Both lines are typed ahead: a refusal does not discard the waiting keys, so the second line
  // answers the repeated prompt.
  s.ReadUntilWaiting("N: ", {"1,2\r", "3,4\r"});
  // The second prompt came on row 24; its refusal scrolled the window three times.
  EXPECT_EQ("N: 1,2", RowText(s.shown(), 18));
  EXPECT_EQ("Redo from start", RowText(s.shown(), 20));
  EXPECT_EQ("N: 3,4", RowText(s.shown(), 21));
  EXPECT_EQ("", RowText(s.shown(), 22));
  EXPECT_EQ("Redo from start", RowText(s.shown(), 23));
  EXPECT_EQ("N:", RowText(s.shown(), 24));
  EXPECT_EQ("row 25", RowText(s.shown(), 25));
  EXPECT_EQ("24,4", s.ShownCursor());
}

// Ctrl+T acts in the middle of editing and must leave the line and the cursor as they are. The
// setting belongs to the screen and outlives the call, so a later call can switch it off.
TEST(LineEditorTest, CtrlTSwitchesTheFunctionKeyLineOnRow25) {
  std::string key_line;
  for (int key = 1; key <= 10; ++key) {
    std::string label = std::to_string(key);
    // Ten labels padded to eight columns fill the 80 columns of the row exactly.
    label.resize(8, ' ');
    key_line += label;
  }
  Session s;
  s.console.MoveCursor(5, 1);
  Play(s.terminal, {"AB", kLeft, "\x14", "\r"});
  EXPECT_EQ("AB", s.console.ReadPromptedLine("? "));
  EXPECT_EQ(key_line, TextAt(s.shown(), 25, 1, 80));
  EXPECT_EQ("? AB", RowText(s.shown(), 5));
  EXPECT_EQ("5,4", s.ShownCursor());
  EXPECT_TRUE(s.console.screen().function_key_line());
  // The clear must not wipe row 25 while the key line is on.
  s.console.ClearScreen();
  EXPECT_EQ(key_line, TextAt(s.console.screen(), 25, 1, 80)) << "later screens keep it";

  Play(s.terminal, {"\x14", "\r"});
  EXPECT_EQ("", s.console.ReadPromptedLine(""));
  EXPECT_EQ("", RowText(s.console.screen(), 25));
  EXPECT_FALSE(s.console.screen().function_key_line());
}

// A control character that is entered goes into the cell under its own code, here 1, and the value
// returned holds the same code.
TEST(LineEditorTest, CtrlAIsShownAsItsGlyphCode) {
  Session s;
  s.console.MoveCursor(5, 1);
  s.console.SetColour(14, 1);
  Play(s.terminal, {"\x01", "\r"});
  EXPECT_EQ("\x01", s.console.ReadPromptedLine("? "));
  EXPECT_EQ((Cell{1, 0x1E}), s.console.screen().At(5, 3)) << "in the current colours";
}

// The cursor is sent Home first in two cases, to show that "*Break*" goes after the end of the
// line and not over it. "def", typed after the break, is neither shown nor used.
TEST(LineEditorTest, BreakAndCtrlCPutBreakRightAfterTheText) {
  const struct {
    const char* name;
    Script keys;
    std::string row6;
  } cases[] = {
      {"Ctrl+C", {"555", kHome, "\x03"}, "555*Break*"},
      {"Ctrl+Break", {"555", kHome, Key::Break()}, "555*Break*"},
      {"Ctrl+Break typed ahead after characters", {"abc", Key::Break(), "def"}, "abc*Break*"},
      {"Ctrl+C on an empty line", {"\x03"}, "*Break*"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.console.MoveCursor(6, 5);
    Play(s.terminal, c.keys);
    // Without the pause the closing key would count as typed ahead and be discarded, and nothing
    // would be left to end the wait.
    s.terminal.Pause();
    s.terminal.Type("k");  // the key that "Hit any key" waits for
    try {
      s.console.ReadPromptedLine(kNumberPrompt);
      ADD_FAILURE() << "returned";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(0, end.status);
    }
    EXPECT_EQ("    " + std::string(kNumberPrompt) + c.row6, RowText(s.console.screen(), 6));
    EXPECT_EQ("Hit any key to return to system", RowText(s.console.screen(), 7));
    // Zero keys left means both that "def" was discarded and that the closing key was read.
    EXPECT_EQ(0, s.terminal.keys_left());
    EXPECT_FALSE(s.terminal.cursor().visible) << "hidden while the break is handled";
  }
}

// From column 44, 37 characters end exactly in column 80. The break text then starts in column 1
// of the next row, although Home had put the cursor back on row 6.
TEST(LineEditorTest, BreakAfterColumn80GoesToTheNextRow) {
  Session s;
  s.console.MoveCursor(6, 5);
  Play(s.terminal, {std::string(37, '5'), kHome, "\x03", PauseHere{}, "k"});
  EXPECT_THROW(s.console.ReadPromptedLine(kNumberPrompt), ProgramEnd);
  EXPECT_EQ(std::string(37, '5'), TextAt(s.console.screen(), 6, 44, 37));
  EXPECT_EQ("*Break*", RowText(s.console.screen(), 7));
}

// A group is taken or refused as a unit, so the 16 that do not fit ring once and not once per
// character. The single character after them makes 241 and is accepted.
TEST(LineEditorTest, TypeAheadGroupOverflowIsRefusedWholeWithOneBell) {
  // 240 characters in fifteen groups of 16; then 17 typed ahead: a group of
  // 16 that would make 256 (refused) and a group of one that fits.
  Session s;
  Play(s.terminal, {std::string(240, 'x'), PauseHere{}, std::string(17, 'y'), "\r"});
  EXPECT_EQ(std::string(240, 'x') + "y", s.console.ReadPromptedLine(""));
  EXPECT_EQ(1, s.terminal.bells());
}

// An editing key closes the group before it and is carried out before later characters are
// counted. One "z" would still have fitted at 254, but the pair is refused together.
TEST(LineEditorTest, TypeAheadGroupEndsBeforeAnEditingKey) {
  // 15 fit (255), Backspace makes 254, then "zz" would make 256.
  Session s;
  Play(s.terminal,
       {std::string(240, 'x'), PauseHere{}, std::string(15, 'y'), kBackspace, "zz", "\r"});
  EXPECT_EQ(std::string(240, 'x') + std::string(14, 'y'), s.console.ReadPromptedLine(""));
  EXPECT_EQ(1, s.terminal.bells());
}

// The screen is presented once before each read, and type-ahead is read in groups of at most 16.
// Twenty characters and Enter thus take three reads when typed ahead, and 21 when they come one by
// one.
TEST(LineEditorTest, TypeAheadIsEchoedInOneStepPerGroup) {
  Session s;
  Play(s.terminal, {std::string(20, 'a'), "\r"});
  // The count is taken just before the call, so the difference holds the editor's own presents and
  // nothing else.
  const int before = s.terminal.presents();
  EXPECT_EQ(std::string(20, 'a'), s.console.ReadPromptedLine(""));
  EXPECT_EQ(3, s.terminal.presents() - before) << "16, then 4, then Enter";

  Session slow;
  Play(slow.terminal, {std::string(20, 'a'), "\r"}, Typing::kOneByOne);
  const int slow_before = slow.terminal.presents();
  EXPECT_EQ(std::string(20, 'a'), slow.console.ReadPromptedLine(""));
  EXPECT_EQ(21, slow.terminal.presents() - slow_before);
}

// The stream gets a line as it stands when it is finished, so deleted characters do not appear:
// "555,12" less its last character and then "12" comes out as "555,112". The cursor move before
// the prompt leaves no blanks in the stream.
TEST(LineEditorRedirectedTest, StreamReadsLikeATranscript) {
  Session s(/*stream_output=*/true);
  s.console.MoveCursor(6, 5);
  Play(s.terminal, {"555,12", kBackspace, "12\r", "55X", kBackspace, "51212\r"});
  EXPECT_EQ("5551212", s.console.ReadPromptedLine(kNumberPrompt));
  const std::string prompt(kNumberPrompt);
  EXPECT_EQ(prompt + "555,112\r\n\r\nRedo from start\r\n" + prompt + "5551212\r\n",
            s.terminal.stream());
  // The repeated prompt starts in column 1 of row 9 and is 39 long, so the answer stands at column
  // 40, the same place as without redirection.
  EXPECT_EQ("5551212", TextAt(s.console.screen(), 9, 40, 7)) << "the screen model kept in step";

  Session b(/*stream_output=*/true);
  // The break text follows the end of the line here too, in spite of Home. No closing key is
  // scripted, because redirected output has no closing steps.
  Play(b.terminal, {"12", kHome, "\x03"});
  EXPECT_THROW(b.console.ReadPromptedLine("N: "), ProgramEnd);
  EXPECT_EQ("N: 12*Break*", b.terminal.stream());
}

}  // namespace
}  // namespace keylex
