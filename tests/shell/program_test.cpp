// The title screen, the main menu and the main loop, on an in-memory terminal.
#include "shell/program.h"

#include <gtest/gtest.h>

#include "shell/version.h"
#include "support/screen_text.h"

namespace keylex {
namespace {

using testing::AttrIs;
using testing::CursorAt;
using testing::TextAt;

class ProgramTest : public testing::ConsoleTest {
 protected:
  Program program_{console_};
};

TEST_F(ProgramTest, TitleLogoGeometry) {
  const auto& logo = Program::TitleLogo();
  for (const std::string& row : logo) {
    ASSERT_EQ(77u, row.size());
    EXPECT_EQ("  ", row.substr(0, 2));
    for (char c : row) EXPECT_TRUE(c == ' ' || c == '\xDB');
  }
  for (int k = 1; k <= 11; ++k) {
    SCOPED_TRACE(k);
    std::string used(5, ' ');
    for (const std::string& row : logo) {
      for (int c = 0; c < 5; ++c) {
        if (row[7 * k - 5 + c] != ' ') used[c] = '#';
      }
      if (k < 11) {
        EXPECT_EQ("  ", row.substr(7 * k, 2)) << "two blank columns between letters";
      }
    }
    EXPECT_EQ("#####", used) << "every glyph uses all five of its columns";
  }
}

TEST_F(ProgramTest, TitleFrameLayoutWithAKeyAlreadyWaiting) {
  terminal_.Type("x");
  program_.ShowTitleScreen();
  const TextScreen& s = terminal_.shown();
  for (int row = 8; row <= 12; ++row) {
    EXPECT_EQ(Program::TitleLogo()[row - 8], TextAt(s, row, 1, 77));
    EXPECT_TRUE(AttrIs(s, row, 1, 77, 0x01)) << "one frame: the logo in colour 1";
    EXPECT_EQ("   ", TextAt(s, row, 78, 3));
  }
  EXPECT_EQ("TELEPHONE NUMBER/MNEMONIC CONVERSION UTILITY", TextAt(s, 18, 18, 44));
  EXPECT_TRUE(AttrIs(s, 18, 18, 44, 0x03));
  EXPECT_EQ("Press a key to begin...", TextAt(s, 24, 30, 23));
  EXPECT_TRUE(AttrIs(s, 24, 30, 23, 0x0C));
  EXPECT_NE(std::string::npos, testing::RowText(s, 15).find("2.0"));
  EXPECT_TRUE(AttrIs(s, 15, 30, 3, 0x0E));
  EXPECT_EQ("24,53", CursorAt(s));
  EXPECT_EQ(7, console_.foreground());
  EXPECT_EQ(0, terminal_.keys_left());
}

TEST_F(ProgramTest, TitleColoursCycleOneToFifteen) {
  const struct {
    int empty_polls;
    std::uint8_t logo_attr;
  } cases[] = {{14, 15}, {15, 1}, {16, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.empty_polls);
    MemoryTerminal terminal;
    for (int i = 0; i < c.empty_polls; ++i) terminal.Pause();
    terminal.Press(Key::Extended(keycode::kF1));  // taken whole by one poll
    terminal.Type("2");
    Platform platform = terminal.MakePlatform();
    Console console(platform);
    Program program(console);
    program.ShowTitleScreen();
    EXPECT_TRUE(AttrIs(terminal.shown(), 10, 3, 5, c.logo_attr));
    EXPECT_EQ(1, terminal.keys_left()) << "the title screen takes exactly one key";
  }
}

TEST_F(ProgramTest, MainMenuLinesAndColours) {
  program_.ShowMainMenu();
  const struct {
    int row, column;
    std::uint8_t attr;
    const char* text;
  } lines[] = {
      {6, 34, 0x4F, " KEYLEXICONS "},
      {7, 34, 0x4F, "   OPTIONS   "},
      {10, 15, 0x0B, "1 - Manipulate a telephone number to form a KEYLEXICON"},
      {11, 15, 0x09, "    (What word(s) could my phone number make?)"},
      {14, 15, 0x0B, "2 - Convert a KEYLEXICON to a telephone number"},
      {15, 15, 0x09, "    (What phone number would be made from 'MUFFINS'?)"},
      {18, 13, 0x0B, "Esc - Exit"},
      {19, 15, 0x09, "    (I'm done now!)"},
  };
  for (const auto& l : lines) {
    SCOPED_TRACE(l.text);
    const int length = static_cast<int>(std::string_view(l.text).size());
    EXPECT_EQ(l.text, TextAt(screen(), l.row, l.column, length));
    EXPECT_TRUE(AttrIs(screen(), l.row, l.column, length, l.attr));
  }
  EXPECT_EQ('-', screen().At(18, 17).ch);
  EXPECT_EQ('-', screen().At(10, 17).ch);
  EXPECT_TRUE(AttrIs(screen(), 1, 1, 79, 0x20));
  EXPECT_EQ("20,1", CursorAt(screen()));
  EXPECT_EQ(9, console_.foreground());
}

TEST_F(ProgramTest, MenuIgnoresEveryOtherKey) {
  terminal_.Type("a3\r");
  terminal_.Press(Key::Extended(keycode::kF1));
  terminal_.Press(Key::Break());
  terminal_.Type("2");
  EXPECT_EQ("2", program_.ReadMenuChoice());
  terminal_.Type("x\x1b");
  EXPECT_EQ("\x1b", program_.ReadMenuChoice());
}

TEST_F(ProgramTest, RunEndsOnEscAtTheMenuWithABlankScreen) {
  // The title's key is dropped, Esc there only ends the title; 1 and 2 come
  // back to a freshly drawn menu until their options exist or return.
  terminal_.Type("\x1b");
  terminal_.Pause();
  terminal_.Type("q\x1b");
  program_.Run();
  EXPECT_EQ(0, terminal_.keys_left());
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ("", testing::RowText(screen(), row));
    EXPECT_TRUE(AttrIs(screen(), row, 1, 80, 0x07));
  }
  EXPECT_EQ("1,1", CursorAt(screen()));
}

// The title's version line is the documented "Version 2.0", drawn from the
// project version: a change of version that the title screen does not name
// fails here.
TEST_F(ProgramTest, TitleVersionLineAgreesWithTheProjectVersion) {
  terminal_.Type("x");
  program_.ShowTitleScreen();
  const std::string row = testing::RowText(terminal_.shown(), 15);
  EXPECT_EQ(std::string(29, ' ') + "Version " + std::string(kVersionMajorMinor), row);
  EXPECT_EQ("Version 2.0", row.substr(29)) << "the title names the version as documented";
  EXPECT_EQ(std::string(kVersionMajorMinor) + ".",
            kVersion.substr(0, kVersionMajorMinor.size() + 1));
}

}  // namespace
}  // namespace keylex
