// The key selection screen: its layout for 10 positions and for none, the key
// columns that slide with F1-F10 and Shift+F1-F10, the slots 11 and 12 that no
// number shows, and the keys that change nothing.
#include "convert/selection_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/convert_screen.h"

namespace keylex {
namespace {

using testing::AttrIs;
using testing::BlankRows;
using testing::CursorAt;
using testing::F;
using testing::HasDoubleBox;
using testing::KeyColumn;
using testing::KeyColumnColours;
using testing::RowText;
using testing::SameCells;
using testing::Session;
using testing::ShiftF;
using testing::TextAt;

// A row of the instructions frame (columns 6 to 58) with `text` from column 8.
std::string FrameRow(std::string_view text) {
  // Five blanks put the left border in column 6, and the 51 inner cells fill columns 7 to 57.
  // After the leading blank there is room for 50 characters, which the longest instruction uses
  // exactly; resize would silently cut a longer one.
  std::string inner = " " + std::string(text);
  inner.resize(51, ' ');
  return "     \xB3" + inner + "\xB3";
}

// Drives a selection screen of its own on the session's console, apart from the one inside the
// session's conversions. Its slots last as long as the fixture, so a second Run in the same test
// starts from the selections the first one left.
class SelectionScreenTest : public ::testing::Test {
 protected:
  // The session resets the selections of its own conversions, not those of this object.
  SelectionScreenTest() { selection_.ResetSelectionState(); }

  // Runs the screen on `number` with `keys`, then Enter. frames() holds the
  // screen as it stood at each key read: frame 0 before the first key.
  void Run(std::string number, const std::vector<Key>& keys) {
    // The screen was built on this string, so assigning to it is how a run gets its number.
    number_ = std::move(number);
    for (const Key& key : keys) s_.terminal.Press(key);
    // Enter has to come after the keys under test, because it ends the screen.
    s_.terminal.Type("\r");
    // Frames of an earlier run are dropped so that frame 0 belongs to this one.
    s_.frames.clear();
    selection_.RunSelectionScreen();
  }
  const std::vector<TextScreen>& frames() const { return s_.frames; }
  const TextScreen& screen() const { return s_.console.screen(); }
  // Slots count from 1, so slot p is element p - 1 of the result.
  std::vector<int> Slots() const {
    std::vector<int> slots;
    for (int p = 1; p <= SelectionScreen::kSlots; ++p) slots.push_back(selection_.slot(p));
    return slots;
  }

  // The order of these members matters: selection_ is initialised from the two above it, and
  // members are constructed in the order they are declared.
  Session s_;
  std::string number_;
  SelectionScreen selection_{s_.console, number_};
};

// Position p stands in column 4p + 10. For a number of L digits the arrow starts in column 4L + 12
// and the box in column 4L + 18, which gives 52 and 58 for ten digits.
TEST_F(SelectionScreenTest, TenPositionsLayout) {
  Run("2345678901", {});
  ASSERT_EQ(1u, frames().size());
  const TextScreen& f = frames()[0];
  const std::string indent(13, ' ');

  EXPECT_EQ(indent + "2   3   4   5   6   7   8   9   0   1  ===> \xBA" + "ADGJMPTW01" + "\xBA",
            RowText(f, 6));
  EXPECT_TRUE(HasDoubleBox(f, 5, 58, 10, 0x0E));
  EXPECT_TRUE(AttrIs(f, 6, 52, 5, 0x08));
  EXPECT_TRUE(AttrIs(f, 6, 59, 10, 0x8C));

  EXPECT_EQ(std::string(57, ' ') + "\xC9" + std::string(10, '\xCD') + "\xBB", RowText(f, 5));
  EXPECT_EQ(std::string(57, ' ') + "\xC8" + std::string(10, '\xCD') + "\xBC", RowText(f, 7));
  EXPECT_TRUE(BlankRows(f, 8, 9));
  EXPECT_EQ(indent + "2   3   4   5   6   7   8   9   0   1", RowText(f, 10));
  // With every slot at 1, row 11 shows each key's first letter and the digit stands one row above.
  // Keys 0 and 1 have no letters, so their digit fills all four entries.
  EXPECT_EQ(indent + "A   D   G   J   M   P   T   W   0   1", RowText(f, 11));
  EXPECT_EQ(indent + "B   E   H   K   N   R   U   X   0   1", RowText(f, 12));
  EXPECT_EQ(indent + "C   F   I   L   O   S   V   Y   0   1", RowText(f, 13));
  EXPECT_TRUE(BlankRows(f, 14, 15));
  for (int p = 1; p <= 10; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(number_[p - 1], f.At(6, 4 * p + 10).ch);
    EXPECT_TRUE(AttrIs(f, 6, 4 * p + 10, 1, 0x09));
    EXPECT_TRUE(KeyColumnColours(f, 4 * p + 10));
    // A label is three cells wide starting one column left of its position: " F1" covers columns
    // 13 to 15 and "F10" columns 49 to 51.
    EXPECT_TRUE(AttrIs(f, 16, 4 * p + 9, 3, 0x30));
  }

  EXPECT_EQ(" MODIFY -->  F1  F2  F3  F4  F5  F6  F7  F8  F9 F10", RowText(f, 16));
  EXPECT_TRUE(AttrIs(f, 16, 2, 10, 0x0E));
  EXPECT_TRUE(BlankRows(f, 17, 18));

  const std::string dashes51(51, '\xC4');
  std::string top = "     \xDA" + dashes51 + "\xBF";
  // Index 7 is column 8, so one dash stays between the corner and the title. The colour checks on
  // row 19 split at the same columns.
  top.replace(7, 12, "Instructions");
  EXPECT_EQ(top, RowText(f, 19));
  EXPECT_EQ(FrameRow("Use function keys F1 through F10 to manipulate the"), RowText(f, 20));
  EXPECT_EQ(FrameRow("values assigned to each telephone number key to"), RowText(f, 21));
  EXPECT_EQ(FrameRow("form a KEYLEXICON that can represent the number."), RowText(f, 22));
  EXPECT_EQ(FrameRow("Press ENTER or ESC when finished."), RowText(f, 23));
  EXPECT_EQ("     \xC0" + dashes51 + "\xD9", RowText(f, 24));
  EXPECT_TRUE(BlankRows(f, 25, 25));
  EXPECT_TRUE(AttrIs(f, 19, 6, 2, 0x09));
  EXPECT_TRUE(AttrIs(f, 19, 8, 12, 0x0B));
  EXPECT_TRUE(AttrIs(f, 19, 20, 39, 0x09));
  for (int row = 20; row <= 23; ++row) {
    EXPECT_TRUE(AttrIs(f, row, 6, 1, 0x09));
    // The shortest instruction has 33 characters, so this span holds text on all four rows.
    EXPECT_TRUE(AttrIs(f, row, 8, 33, 0x07));
    EXPECT_TRUE(AttrIs(f, row, 58, 1, 0x09));
  }
  EXPECT_TRUE(AttrIs(f, 24, 6, 53, 0x09));
}

TEST_F(SelectionScreenTest, EmptyNumberShowsNoPositionsAndStillStoresSelections) {
  // Three keys and the closing Enter make four frames. F1 raises slot 1 to 2, Shift+F3 lowers slot
  // 3 to 0 and F11 raises slot 11 to 2, although no position is on show.
  Run("", {F(1), ShiftF(3), Key::Extended(keycode::kF11)});
  ASSERT_EQ(4u, frames().size());
  const TextScreen& f = frames()[0];
  EXPECT_EQ(std::string(17, ' ') + "\xC9\xBB", RowText(f, 5));
  EXPECT_EQ(std::string(11, ' ') + " ===> \xBA\xBA", RowText(f, 6));
  EXPECT_EQ(std::string(17, ' ') + "\xC8\xBC", RowText(f, 7));
  EXPECT_TRUE(HasDoubleBox(f, 5, 18, 0, 0x0E));
  EXPECT_TRUE(AttrIs(f, 6, 12, 5, 0x08));
  EXPECT_TRUE(BlankRows(f, 8, 15));
  EXPECT_EQ(" MODIFY -->", RowText(f, 16));
  // The upper key follows the number's length: F10 for ten digits above, F0 for none here.
  EXPECT_EQ(FrameRow("Use function keys F1 through F0 to manipulate the"), RowText(f, 20));
  for (const TextScreen& later : frames()) EXPECT_TRUE(SameCells(f, later));
  EXPECT_EQ((std::vector<int>{2, 1, 0, 1, 1, 1, 1, 1, 1, 1, 2, 1}), Slots());
}

TEST_F(SelectionScreenTest, EveryPassBlanksTheColumnAreaOnly) {
  const struct {
    const char* number;
    int last_column;  // 4L + 10
    const char* row11;
  } cases[] = {
      {"", 10, "# #"},
      {"234", 22, "#    A   D   G#"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    // Rows 8 to 14 are filled with a marker first, so any '#' left afterwards is a cell the screen
    // did not touch. The blanked area runs from column 10 to 4L + 10.
    for (int row = 8; row <= 14; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        s_.console.screen().Put(row, column, Cell{'#', 0x07});
      }
    }
    Run(c.number, {});
    const TextScreen& f = frames()[0];
    // One untouched column is read on each side. For "234" the span is columns 9 to 23, 15 cells
    // with 13 blanks between the markers; for the empty number it is 3 cells with one blank.
    const int width = c.last_column - 10 + 3;  // columns 9 to last + 1
    // With the slots at 1 the entries take rows 10 to 13, so these three rows hold nothing but
    // blanks inside the area.
    for (int row : {8, 9, 14}) {
      EXPECT_EQ("#" + std::string(width - 2, ' ') + "#", TextAt(f, row, 9, width));
    }
    EXPECT_EQ(c.row11, TextAt(f, 11, 9, width));
  }
}

TEST_F(SelectionScreenTest, FunctionKeysStepThroughTheEntriesAndWrap) {
  // Slot 1 goes 1, 2, 3, 0, 1, 0, 3 over the seven frames. Slot value s puts the digit on row 11 -
  // s, so the whole column slides while row 11 stays the chosen row.
  Run("2", {F(1), F(1), F(1), F(1), ShiftF(1), ShiftF(1)});
  const struct {
    const char* column;
    const char* word;
  } expected[] = {
      {"  2ABC ", "A"},                                      // first use: the first letter
      {" 2ABC  ", "B"}, {"2ABC   ", "C"}, {"   2ABC", "2"},  // F1: 3 wraps to the digit
      {"  2ABC ", "A"}, {"   2ABC", "2"},                    // Shift+F1 from A
      {"2ABC   ", "C"},                                      // Shift+F1 from the digit
  };
  // This must stop the test on a mismatch, since the loop uses the frame index on expected too.
  ASSERT_EQ(std::size(expected), frames().size());
  for (std::size_t i = 0; i < frames().size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i].column, KeyColumn(frames()[i], 14));
    EXPECT_TRUE(KeyColumnColours(frames()[i], 14));
    // With one position the box starts in column 22, so its single inner cell is column 23.
    EXPECT_EQ(expected[i].word, TextAt(frames()[i], 6, 23, 1));
    EXPECT_TRUE(AttrIs(frames()[i], 6, 23, 1, 0x8C));
  }
  EXPECT_EQ(3, selection_.slot(1));
}

TEST_F(SelectionScreenTest, EachSelectionKeyMovesOnlyItsSlot) {
  const struct {
    Key key;
    int position;  // 0: no slot moves
    int value;
  } cases[] = {
      {F(1), 1, 2},
      {F(10), 10, 2},
      {ShiftF(1), 1, 0},
      {ShiftF(10), 10, 0},
      {Key::Extended(keycode::kF11), 11, 2},
      {Key::Extended(keycode::kF12), 12, 2},
      {Key::Extended(keycode::kShiftF11), 11, 0},
      {Key::Extended(keycode::kShiftF12), 12, 0},
      {Key::Extended(keycode::kCtrlF1), 0, 0},
      {Key::Extended(keycode::kAltF1 + 9), 0, 0},
      {Key::Extended(keycode::kCtrlF11), 0, 0},
      {Key::Extended(keycode::kAltF12), 0, 0},
      {Key::Extended(keycode::kDel), 0, 0},
      {Key::Extended(keycode::kCtrl2), 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(DescribeKey(c.key));
    // Slots carry over between runs, so without this reset the F10 case would still find slot 1 at
    // 2 from the case before.
    selection_.ResetSelectionState();
    Run("2222222222", {c.key});
    std::vector<int> expected(SelectionScreen::kSlots, 1);
    if (c.position > 0) expected[c.position - 1] = c.value;
    EXPECT_EQ(expected, Slots());
  }
}

TEST_F(SelectionScreenTest, OtherKeysChangeNothingAndTheScreenIsDrawnAgain) {
  const std::vector<Key> keys = {
      Key::Character('a'),
      Key::Character('5'),
      Key::Character(' '),
      Key::Character(8),
      Key::Character(3),
      Key::Character(9),
      // Ordinary characters with the codes of selection keys: ";" is F1's
      // 59, "A" F7's 65, "U" Shift+F2's 85.
      Key::Character(';'),
      Key::Character('A'),
      Key::Character('U'),
      Key::Break(),  // dropped by the poll: no pass of its own
      Key::Extended(keycode::kUp),
      Key::Extended(keycode::kDown),
      Key::Extended(keycode::kLeft),
      Key::Extended(keycode::kRight),
      Key::Extended(keycode::kShiftTab),
  };
  Run("29", keys);
  // The sizes agree because two differences cancel out: the break gives no frame, and the Enter
  // that Run adds gives one.
  EXPECT_EQ(keys.size(), frames().size()) << "one pass for each key but the break";
  for (const TextScreen& f : frames()) EXPECT_TRUE(SameCells(frames()[0], f));
  EXPECT_EQ("AW", TextAt(frames()[0], 6, 27, 2));
  EXPECT_EQ(std::vector<int>(SelectionScreen::kSlots, 1), Slots()) << "shown or not, no slot moved";
}

TEST_F(SelectionScreenTest, EnterOrEscEndsOnAClearedScreen) {
  for (char exit_key : {'\r', '\x1b'}) {
    SCOPED_TRACE(int{exit_key});
    // Run is not used here because it adds an Enter of its own, while this test needs to choose
    // the exit key and leave a key behind it.
    number_ = "25";
    s_.terminal.Press(F(2));
    s_.terminal.Press(Key::Character(static_cast<std::uint8_t>(exit_key)));
    s_.terminal.Type("x");  // must stay unread
    s_.frames.clear();
    selection_.RunSelectionScreen();
    // One frame for F2 and one for the exit key: the cleared screen is left in the console without
    // being presented, so it is checked there.
    EXPECT_EQ(2u, frames().size());
    EXPECT_TRUE(BlankRows(screen(), 1, 25));
    for (int row = 1; row <= kRows; ++row) EXPECT_TRUE(AttrIs(screen(), row, 1, kColumns, 0x07));
    EXPECT_EQ("1,1", CursorAt(screen()));
    EXPECT_EQ(1, s_.terminal.keys_left());
    // Takes the leftover "x", which the next round would otherwise read before its own keys. The
    // frame this records is dropped by the clear at the top of that round.
    s_.console.WaitKey();
  }
}

TEST_F(SelectionScreenTest, ASlotBeyondTheNumberMovesUnseenAndShowsNextTime) {
  Run("22222", {F(7)});
  ASSERT_EQ(2u, frames().size());
  EXPECT_TRUE(SameCells(frames()[0], frames()[1]));
  EXPECT_EQ(2, selection_.slot(7));
  // No reset happens in between, so position 7 now shows the second letter of key 2 while the
  // other six still show the first.
  Run("2222222", {});
  EXPECT_EQ("AAAAAAB", TextAt(frames()[0], 6, 47, 7));
}

}  // namespace
}  // namespace keylex
