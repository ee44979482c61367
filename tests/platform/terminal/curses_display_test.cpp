// Tests for the curses display on a pty: what reaches the terminal when the
// display opens, on each Present (only what changed), for the cursor, blink
// and the bell, on a terminal that is too small, and when it is handed back.
// The cells a terminal shows are checked end to end elsewhere; these tests
// read the bytes.
#include "platform/terminal/curses_display.h"

#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <string>
#include <vector>

#include "platform/platform_factory.h"
#include "platform/terminal/pty_pair.h"

namespace keylex {
namespace {

using testing::PtyPair;

bool Has(const std::string& output, const std::string& part) {
  return output.find(part) != std::string::npos;
}

// Makes the escapes of a failure message readable.
std::string Visible(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      out += "\\e";
    } else if (c < 0x20 || c == 0x7f) {
      out += "^" + std::string(1, static_cast<char>(c ^ 0x40));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::size_t Count(const std::string& output, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = output.find(part); at != std::string::npos;
       at = output.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

// The last absolute cursor move ("\e[row;columnH") in `output`, "" if none.
std::string LastCursorMove(const std::string& output) {
  std::string last;
  for (std::size_t at = output.find("\x1b["); at != std::string::npos;
       at = output.find("\x1b[", at + 1)) {
    const std::size_t end = output.find_first_not_of("0123456789;", at + 2);
    if (end != std::string::npos && output[end] == 'H') last = output.substr(at, end - at + 1);
  }
  return last;
}

// What the bytes print, each byte with the SGR state it is printed in: a
// stand-in for a terminal that only knows colours and attributes.
struct Printed {
  std::string text;
  std::vector<std::string> styles;  // one per byte of text: "fg=37 bg=40 bold blink"

  // The style of the first byte of `part`, "" when `part` is not printed.
  std::string StyleOf(const std::string& part) const {
    const std::size_t at = text.find(part);
    return at == std::string::npos ? "" : styles[at];
  }
};

Printed Print(const std::string& bytes) {
  Printed printed;
  std::string fg = "39";
  std::string bg = "49";
  bool bold = false;
  bool blink = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e)) ++end;
      if (end < bytes.size() && bytes[end] == 'm') {
        std::vector<std::string> params;
        std::string param;
        for (std::size_t k = i + 2; k <= end; ++k) {
          if (bytes[k] == ';' || k == end) {
            params.push_back(param);
            param.clear();
          } else {
            param += bytes[k];
          }
        }
        for (std::size_t k = 0; k < params.size(); ++k) {
          const std::string& p = params[k];
          const int n = p.empty() ? 0 : std::stoi(p);
          if (n == 0) {
            fg = "39", bg = "49", bold = false, blink = false;
          } else if (n == 1) {
            bold = true;
          } else if (n == 5) {
            blink = true;
          } else if (n == 22) {
            bold = false;
          } else if (n == 25) {
            blink = false;
          } else if ((n == 38 || n == 48) && k + 2 < params.size()) {
            (n == 38 ? fg : bg) = std::to_string(n) + ";5;" + params[k + 2];
            k += 2;
          } else if ((n >= 30 && n <= 39) || (n >= 90 && n <= 97)) {
            fg = p;
          } else if ((n >= 40 && n <= 49) || (n >= 100 && n <= 107)) {
            bg = p;
          }
        }
      }
      i = end;
    } else if (c == 0x1b) {
      if (i + 1 < bytes.size() && (bytes[i + 1] == '(' || bytes[i + 1] == ')')) ++i;
      ++i;
    } else if (c >= 0x20 && c != 0x7f) {
      printed.text += static_cast<char>(c);
      printed.styles.push_back("fg=" + fg + " bg=" + bg + (bold ? " bold" : "") +
                               (blink ? " blink" : ""));
    }
  }
  return printed;
}

// Sets the locale for the lifetime of the object.
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* name) : old_(setlocale(LC_ALL, nullptr)) {
    ok_ = setlocale(LC_ALL, name) != nullptr;
  }
  ~ScopedLocale() { setlocale(LC_ALL, old_.c_str()); }
  bool ok() const { return ok_; }

 private:
  std::string old_;
  bool ok_ = false;
};

class CursesDisplayTest : public ::testing::Test {
 protected:
  void Open(const std::string& term = "xterm-256color", int columns = 80, int rows = 25) {
    pty_ = std::make_unique<PtyPair>(columns, rows);
    ASSERT_TRUE(pty_->ok());
    modes_before_ = pty_->Modes();
    session_ = std::make_shared<TtySession>(pty_->terminal(), pty_->terminal(), false);
    display_ = std::make_unique<CursesDisplay>(session_, term);
  }
  std::string Present() {
    display_->Present(screen_, cursor_);
    return pty_->Output(std::chrono::milliseconds(30));
  }
  void Write(int row, int column, const std::string& text, std::uint8_t attr = 0x07) {
    screen_.SetCursor(row, column);
    screen_.WriteFitted(text, attr);
  }
  std::string Close() {
    display_.reset();
    session_.reset();
    return pty_->Output(std::chrono::milliseconds(30));
  }

  std::unique_ptr<PtyPair> pty_;
  std::string modes_before_;
  std::shared_ptr<TtySession> session_;
  std::unique_ptr<CursesDisplay> display_;
  TextScreen screen_;
  CursorView cursor_;
};

TEST_F(CursesDisplayTest, OpensOnTheAlternateScreenInBlack) {
  Open();
  const std::string opening = pty_->Output();
  EXPECT_TRUE(Has(opening, "\x1b[?1049h")) << Visible(opening);
  EXPECT_TRUE(Has(opening, "\x1b[?1036s\x1b[?1036h")) << "metaSendsEscape saved, then on";
  EXPECT_TRUE(Has(opening, "\x1b[?25l")) << "the cursor is hidden";
  EXPECT_TRUE(Has(opening, "\x1b[30m\x1b[40m\x1b[H\x1b[2J")) << Visible(opening);
  EXPECT_NE(pty_->Modes(), modes_before_) << "run modes";
}

TEST_F(CursesDisplayTest, PutsTheCursorKeysInNormalModeAtTheStartAndOnResuming) {
  // The key table reads `\eOD` as PuTTY's Ctrl+Left; plain Left must not send
  // it, whatever mode an earlier program left. The terminal's rmkx is also
  // what curses sends when it hands the terminal back.
  for (const char* term : {"xterm", "xterm-256color", "no-such-terminal-type"}) {
    SCOPED_TRACE(term);
    Open(term);
    const std::string opening = pty_->Output();
    EXPECT_TRUE(Has(opening, "\x1b[?1l\x1b>")) << Visible(opening);
    display_->Resumed();
    const std::string resumed = pty_->Output();
    EXPECT_TRUE(Has(resumed, "\x1b[?1l\x1b>")) << Visible(resumed);
    EXPECT_TRUE(Has(Close(), "\x1b[?1l\x1b>"));
  }
}

TEST_F(CursesDisplayTest, OnlyWhatChangedIsSent) {
  Open();
  pty_->Output();
  Write(3, 10, "HELLO WORLD", 0x0E);
  const std::string first = Present();
  EXPECT_EQ(Print(first).StyleOf("HELLO WORLD"), "fg=93 bg=40") << Visible(first);
  EXPECT_EQ(Present(), "") << "nothing changed, nothing sent";

  Write(3, 16, "T");
  const std::string one_cell = Present();
  EXPECT_EQ(Print(one_cell).text, "T") << Visible(one_cell);
  EXPECT_EQ(LastCursorMove(one_cell), "\x1b[3;16H") << Visible(one_cell);
}

TEST_F(CursesDisplayTest, ColoursAreAlwaysExplicit) {
  Open("xterm");  // 8 colours: bright foregrounds are bold
  pty_->Output();
  Write(1, 1, "GREY");
  Write(2, 1, "WHITE", 0x4F);
  const std::string output = Present();
  const Printed printed = Print(output);
  EXPECT_EQ(printed.StyleOf("GREY"), "fg=37 bg=40") << Visible(output);
  EXPECT_EQ(printed.StyleOf("WHITE"), "fg=37 bg=41 bold") << Visible(output);
}

TEST_F(CursesDisplayTest, CursorShapesAndBlink) {
  Open();
  pty_->Output();
  cursor_ = CursorView{true, 5, 12, CursorShape::kUnderline};
  std::string output = Present();
  EXPECT_TRUE(Has(output, "\x1b[5;12H")) << Visible(output);
  EXPECT_TRUE(Has(output, "\x1b[?25h\x1b[4 q")) << Visible(output);
  cursor_.shape = CursorShape::kHalfBlock;
  output = Present();
  EXPECT_EQ(output, "\x1b[2 q");
  cursor_.visible = false;
  EXPECT_EQ(Present(), "\x1b[?25l");

  Write(10, 1, "683467", 0x8C);
  output = Present();
  EXPECT_EQ(Print(output).StyleOf("683467"), "fg=91 bg=40 blink") << Visible(output);
  display_->Bell();
  EXPECT_EQ(pty_->Output(), "\a");
}

TEST_F(CursesDisplayTest, TheLinuxConsoleShapesItsCursorItsOwnWay) {
  Open("linux");
  pty_->Output();
  cursor_ = CursorView{true, 1, 1, CursorShape::kHalfBlock};
  const std::string output = Present();
  EXPECT_TRUE(Has(output, "\x1b[?4c")) << Visible(output);
  EXPECT_FALSE(Has(output, " q")) << Visible(output);
  EXPECT_TRUE(Has(Close(), "\x1b[?0c"));
}

TEST_F(CursesDisplayTest, GlyphsFollowTheLocale) {
  Write(1, 1, "\xc9\xcd\xbb\xdb");  // ╔═╗█
  {
    ScopedLocale utf8("C.UTF-8");
    ASSERT_TRUE(utf8.ok());
    Open();
    pty_->Output();
    const std::string output = Present();
    EXPECT_TRUE(Has(output, "\u2554\u2550\u2557\u2588")) << Visible(output);
    Close();
  }
  {
    ScopedLocale ascii("C");
    Open();
    pty_->Output();
    const std::string output = Present();
    EXPECT_TRUE(Has(output, "\x1b(0")) << Visible(output);  // line drawing
    EXPECT_TRUE(Has(Print(output).text, "lqk")) << Visible(output);
    EXPECT_TRUE(Has(output, "#")) << "xterm has no block glyph: curses' own stand-in";
    for (unsigned char c : output) EXPECT_LT(c, 0x80) << Visible(output);
  }
}

TEST_F(CursesDisplayTest, ASmallTerminalShowsANoticeUntilItIsResized) {
  Open("xterm-256color", 70, 20);
  pty_->Output();
  Write(1, 1, "TITLE");
  std::string output = Present();
  EXPECT_TRUE(Has(output, "KEYLEXICONS needs a terminal of at least 80 columns and 25 rows (this"))
      << Visible(output);
  EXPECT_TRUE(Has(output, "one is 70x20)")) << Visible(output);
  EXPECT_FALSE(Has(output, "TITLE"));
  EXPECT_EQ(Present(), "") << "the notice is drawn once";

  pty_->Resize(100, 30);
  raise(SIGWINCH);
  ASSERT_TRUE(session_->TakeEvents().resized);
  display_->Resized();  // as the key source relays it
  output = pty_->Output();
  EXPECT_TRUE(Has(output, "TITLE")) << Visible(output);
  EXPECT_TRUE(Has(output, "\x1b[2J")) << "a full redraw";
}

TEST_F(CursesDisplayTest, HandedBackExactly) {
  Open();
  cursor_ = CursorView{true, 1, 1, CursorShape::kUnderline};
  Present();
  const std::string closing = Close();
  EXPECT_TRUE(Has(closing, "\x1b[?1049l")) << Visible(closing);
  EXPECT_TRUE(Has(closing, "\x1b[0 q\x1b[?1036r")) << Visible(closing);
  EXPECT_FALSE(Has(closing, "\x1b[?1036l")) << "metaSendsEscape as found, never forced off";
  EXPECT_EQ(pty_->Modes(), modes_before_);
}

// metaSendsEscape is switched on where the terminal honours it, saved first
// and restored at the end, also around a stop.
TEST_F(CursesDisplayTest, MetaSendsEscapeIsSavedSwitchedOnAndRestored) {
  const struct {
    const char* term;
    bool honoured;
  } cases[] = {{"xterm-256color", true}, {"xterm", true},  {"mlterm", true},
               {"screen", false},        {"linux", false}, {"rxvt-unicode", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    Open(c.term);
    std::string output = pty_->Output();
    display_->Resumed();
    output += pty_->Output(std::chrono::milliseconds(30));
    output += Close();
    if (c.honoured) {
      EXPECT_EQ(2u, Count(output, "\x1b[?1036s\x1b[?1036h")) << Visible(output);
      EXPECT_EQ(1u, Count(output, "\x1b[?1036r")) << Visible(output);
      EXPECT_FALSE(Has(output, "\x1b[?1036l")) << Visible(output);
    } else {
      EXPECT_FALSE(Has(output, "\x1b[?1036")) << Visible(output);
    }
  }
}

// The display changes no palette entry, so it never resets the palette (oc,
// "\e]104"), which would lose one the user has set: not at the start, not on
// a resume, not at the end.
TEST_F(CursesDisplayTest, ThePaletteIsNeverReset) {
  for (const char* term : {"xterm-256color", "xterm", "linux"}) {
    SCOPED_TRACE(term);
    Open(term);
    std::string output = pty_->Output();
    Write(1, 1, "COLOURS", 0x1E);
    output += Present();
    display_->Resumed();
    output += pty_->Output(std::chrono::milliseconds(30));
    output += Close();
    EXPECT_FALSE(Has(output, "\x1b]104")) << Visible(output);
    EXPECT_FALSE(Has(output, "\x1b]R")) << Visible(output);  // the Linux console's reset
  }
}

// Without an alternate screen the program's last screen stays: the cursor
// ends where the program's cursor was (the top left of a cleared screen, the
// row after the closing text of a break), not on the bottom row where curses
// leaves it; the top left after a size notice.
TEST_F(CursesDisplayTest, WithoutAnAlternateScreenTheCursorEndsWhereTheProgramLeftIt) {
  const struct {
    const char* term;
    int columns, rows;
    CursorView cursor;
    const char* last_move;
  } cases[] = {
      {"linux", 80, 25, {true, 1, 1, CursorShape::kUnderline}, "\x1b[1;1H"},
      {"vt100", 80, 25, {true, 1, 1, CursorShape::kUnderline}, "\x1b[1;1H"},
      {"linux", 80, 25, {true, 8, 1, CursorShape::kUnderline}, "\x1b[8;1H"},
      {"vt100", 80, 25, {true, 7, 80, CursorShape::kUnderline}, "\x1b[7;80H"},
      {"linux", 70, 20, {true, 8, 1, CursorShape::kUnderline}, "\x1b[1;1H"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.term) + ", cursor at " + std::to_string(c.cursor.row) + "," +
                 std::to_string(c.cursor.column) + " on " + std::to_string(c.columns) + "x" +
                 std::to_string(c.rows));
    Open(c.term, c.columns, c.rows);
    cursor_ = c.cursor;
    Present();
    const std::string closing = Close();
    EXPECT_EQ(LastCursorMove(closing), c.last_move) << Visible(closing);
    EXPECT_FALSE(Has(closing, "$<")) << "padding is not sent: " << Visible(closing);
  }
  Open("xterm-256color");  // the alternate screen is left: the cursor is the main screen's
  cursor_ = CursorView{true, 8, 1, CursorShape::kUnderline};
  Present();
  const std::string closing = Close();
  EXPECT_EQ(closing.substr(closing.find("\x1b[?1049l")).find("H"), std::string::npos)
      << Visible(closing);
}

TEST_F(CursesDisplayTest, TermWithoutAnEntryFallsBackToAnXterm) {
  Open("no-such-terminal-type");
  EXPECT_TRUE(Has(pty_->Output(), "\x1b[?1049h"));
}

TEST(CursesDisplayOpenTest, DumbTerminalIsRefusedWithoutTouchingIt) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  const std::string before = pty.Modes();
  auto session = std::make_shared<TtySession>(pty.terminal(), pty.terminal(), false);
  try {
    CursesDisplay display(session, "dumb");
    ADD_FAILURE() << "opened on TERM=dumb";
  } catch (const PlatformError& error) {
    EXPECT_TRUE(Has(error.what(), "dumb")) << error.what();
    EXPECT_TRUE(Has(error.what(), "cursor")) << error.what();
  }
  EXPECT_EQ(pty.Output(), "");
  EXPECT_EQ(pty.Modes(), before);
}

}  // namespace
}  // namespace keylex
