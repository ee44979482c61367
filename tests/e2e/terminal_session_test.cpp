// Checks of the end-to-end harness itself, driven by small shell programs whose
// output is known, so that a fault in the harness is not taken for one in the
// program under test.
#include "harness/terminal_session.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "harness/key_names.h"

namespace keylex::e2e {
namespace {

// Runs short /bin/sh scripts in a terminal session and compares what the session reports with what
// the script is known to print, then checks the table of key names directly through KeyBytes. The
// program runs at its own pace, so most tests first wait with WaitForText for a marker the script
// prints last, and only then take a Snapshot or send input. Shell() builds the options for such a
// script and leaves all others at their defaults, which tests may change before the session
// starts.
SessionOptions Shell(const std::string& script) {
  SessionOptions options;
  options.argv = {"/bin/sh", "-c", script};
  return options;
}

TEST(TerminalSessionTest, ReportsTextAndColoursAsPcColours) {
  struct Case {
    const char* sgr;
    int foreground;
    int background;
  };
  // ANSI numbers colours with red as 1 and blue as 4, PC attributes the other way round, so bits 0
  // and 2 swap: yellow 3 (red and green) becomes 6, and bright cyan 8+6 becomes 8+3 = 11. -1
  // stands for a colour with no PC equivalent.
  const Case cases[] = {
      {"31;40", 4, 0},                          // ANSI red is PC red, black stays black
      {"34;43", 1, 6},                          // ANSI blue is PC blue, yellow is brown
      {"96;104", 11, 9},                        // bright forms: light cyan on light blue
      {"38;5;14;48;5;1", 11, 4},                // 256-colour indexes below 16
      {"38;2;170;85;0;48;2;85;255;85", 6, 10},  // VGA RGB values
      {"38;5;200;48;2;1;2;3", -1, -1},          // no PC colour
      {"0", -1, -1},                            // the terminal's default colours
      {"7;33;44", 1, 6},                        // reverse video swaps what is seen
  };
  // Case i fills row i + 1, so the eight cases put the final block on row 9. A new case moves that
  // row and the blank row 10 checked below. The doubled backslashes leave the escapes for the
  // shell's printf to decode.
  std::string script = "printf '";
  for (const Case& c : cases) script += std::string("\\033[") + c.sgr + "mAB\\033[0m\\r\\n";
  script += "\\033[1;5m\\342\\226\\210\\033[0m'";
  TerminalSession session(Shell(script));
  ASSERT_TRUE(session.WaitForText(9, 1, "█"));

  const Screen screen = session.Snapshot();
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    SCOPED_TRACE(cases[i].sgr);
    EXPECT_EQ("AB", screen.Text(i + 1, 1, 2));
    EXPECT_EQ(cases[i].foreground, screen.ForegroundPc(i + 1, 2));
    EXPECT_EQ(cases[i].background, screen.BackgroundPc(i + 1, 2));
    EXPECT_EQ(-1, screen.BackgroundPc(i + 1, 3)) << "the colours were reset after AB";
  }
  EXPECT_EQ(U'\u2588', screen.CharAt(9, 1));
  EXPECT_TRUE(screen.Bold(9, 1));
  EXPECT_TRUE(screen.Blink(9, 1));
  EXPECT_FALSE(screen.Bold(9, 2));
  EXPECT_EQ(std::string(80, ' '), screen.RowText(10));
  // Waits for the end first, so that the log and the byte count cover the whole output.
  ASSERT_EQ(session.WaitExit(), ExitStatus::Exited(0));
  EXPECT_NE(std::string::npos, session.OutputLog().find("\x1b[96;104mAB"));
  EXPECT_EQ(session.OutputLog().size(), session.OutputBytes());
}

TEST(TerminalSessionTest, TracksScreenModesAndTheModesTheProgramLeaves) {
  TerminalSession session(Shell(
      "printf '\\033[?1049h\\033[?25l\\033[4 q\\033[5;7Hx'; stty raw -echo; printf y; sleep 5"));
  // The y is printed after stty has run, so seeing it means that both the escapes and the raw mode
  // are in effect. x lands on column 7 and y on 8, which leaves the cursor on 9.
  ASSERT_TRUE(session.WaitForText(5, 8, "y"));
  Screen screen = session.Snapshot();
  EXPECT_TRUE(screen.alt_screen);
  EXPECT_FALSE(screen.cursor_visible);
  EXPECT_EQ(CursorShape::kUnderline, screen.cursor_shape);
  EXPECT_FALSE(screen.cursor_blink);
  EXPECT_EQ(5, screen.cursor_row);
  EXPECT_EQ(9, screen.cursor_column);
  const std::string difference =
      TermiosDifference(session.TermiosAtStart(), session.CurrentTermios());
  EXPECT_NE(std::string::npos, difference.find("ICANON")) << difference;
  EXPECT_NE(std::string::npos, difference.find("ECHO")) << difference;

  session.Kill(SIGTERM);
  EXPECT_EQ(session.WaitExit(), ExitStatus::Signalled(SIGTERM));
  EXPECT_NE("", TermiosDifference(session.TermiosAtStart(), session.CurrentTermios()))
      << "the shell was killed in raw mode and could not restore the modes";
}

// Raw mode lets dd read bytes without waiting for a newline; opost is turned back on so that each
// newline also returns to column 1, where the waits look.
TEST(TerminalSessionTest, AnswersQueriesAndDeliversKeysAsXtermBytes) {
  // The program asks where the cursor is, then shows in hex what it reads:
  // first the emulator's answer, then the keys typed.
  TerminalSession session(
      Shell("stty raw -echo opost; printf '\\033[3;4H\\033[6n\\n'; "
            "dd bs=1 count=6 2>/dev/null | od -An -tx1; "
            "dd bs=1 count=10 2>/dev/null | od -An -tx1; sleep 5"));
  // Also keeps the keys back until the first dd has taken its 6 bytes, so they cannot mix with the
  // answer.
  ASSERT_TRUE(session.WaitForText(4, 1, " 1b 5b 33 3b 34 52")) << "the answer \\e[3;4R";
  EXPECT_FALSE(session.ApplicationCursorKeys());
  // The three keys make 6 + 3 + 1 = 10 bytes, exactly what the second dd reads before od prints.
  session.SendKey("S-F1");
  session.SendKey("F1");
  session.SendKey("C-a");
  EXPECT_TRUE(session.WaitForText(5, 1, " 1b 5b 31 3b 32 50 1b 4f 50 01"));
}

TEST(TerminalSessionTest, ResizeReachesTheProgram) {
  TerminalSession session(
      Shell("trap 'stty size' WINCH; echo ready; "
            "while :; do sleep 0.02; done"));
  // The trap is set before "ready" is printed, so the resize signal cannot come too early. The
  // shell runs a trap only between commands, hence the short sleeps.
  ASSERT_TRUE(session.WaitForText(1, 1, "ready"));
  session.Resize(100, 30);
  // stty prints rows before columns, the reverse of Resize's arguments.
  ASSERT_TRUE(session.WaitForText(2, 1, "30 100"));
  EXPECT_EQ(30, session.Snapshot().rows());
  EXPECT_EQ(100, session.Snapshot().columns());
}

TEST(TerminalSessionTest, RedirectsStreamsAndSetsTheEnvironment) {
  SessionOptions options = Shell("echo \"${TERM-no TERM} $LC_ALL $GREETING\" >&2; cat; exit 3");
  // nullopt unsets TERM rather than emptying it: ${TERM-...} falls back only when the variable is
  // unset.
  options.environment = {{"TERM", std::nullopt}, {"GREETING", "hello"}};
  options.stdin_from = Redirection::Pipe();
  options.stdout_to = Redirection::Pipe();
  TerminalSession session(std::move(options));
  // Standard output is a pipe here, so only standard error reaches the screen.
  ASSERT_TRUE(session.WaitForText(1, 1, "no TERM C.UTF-8 hello"));
  session.WriteStdin("typed\n");
  // cat ends only at end of input; without this the script would never reach exit 3.
  session.CloseStdin();
  EXPECT_EQ(session.WaitExit(), ExitStatus::Exited(3));
  EXPECT_EQ("typed\n", session.CapturedStdout());
}

TEST(TerminalSessionTest, WaitingFailsSoonOnceTheProgramHasEnded) {
  TerminalSession session(Shell("echo bye"));
  const auto start = std::chrono::steady_clock::now();
  const ::testing::AssertionResult result =
      session.WaitForText(1, 1, "never", std::chrono::seconds(20));
  EXPECT_FALSE(result);
  EXPECT_NE(std::string::npos, std::string(result.message()).find("ended")) << result.message();
  // Far below the 20 seconds allowed, so passing shows that the wait ended because the program
  // did.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(TerminalSessionTest, StartFailsForAMissingProgram) {
  SessionOptions options;
  options.argv = {"/nonexistent/program"};
  EXPECT_THROW(TerminalSession{std::move(options)}, std::runtime_error);
}

TEST(KeyBytesTest, NamesGiveXtermSequences) {
  struct Case {
    const char* name;
    bool application_cursor;
    // A std::string, because the NUL that C-Space sends would read as an empty C string.
    std::string bytes;
  };
  // The modifier parameter is 1 plus 1 for Shift, 2 for Alt and 4 for Ctrl: C-S-F4 gives 6,
  // C-A-S-F10 gives 8. Application mode changes only unmodified cursor keys, so C-Left keeps its
  // form.
  const Case cases[] = {
      {"F1", false, "\x1bOP"},
      {"S-F1", false, "\x1b[1;2P"},
      {"C-S-F4", false, "\x1b[1;6S"},
      {"F5", false, "\x1b[15~"},
      {"A-F12", false, "\x1b[24;3~"},
      {"C-A-S-F10", false, "\x1b[21;8~"},
      {"Up", false, "\x1b[A"},
      {"Up", true, "\x1bOA"},
      {"C-Left", true, "\x1b[1;5D"},
      {"Home", false, "\x1b[H"},
      {"End", true, "\x1bOF"},
      {"Del", false, "\x1b[3~"},
      {"S-PgDn", false, "\x1b[6;2~"},
      {"Esc", false, "\x1b"},
      {"Enter", false, "\r"},
      {"S-Tab", false, "\x1b[Z"},
      {"Backspace", false, "\x7f"},
      {"C-Backspace", false, "\b"},
      {"C-Space", false, std::string(1, '\0')},
      {"C-2", false, std::string(1, '\0')},
      {"C-c", false, "\x03"},
      {"A-x", false, "\x1bx"},
      {"1", false, "1"},
      {"é", false, "é"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.bytes, KeyBytes(c.name, c.application_cursor));
  }
  for (const char* name : {"F13", "X-F1", "S-a", "C-é", "S-", "ab", "S-Esc"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(KeyBytes(name), std::invalid_argument);
  }
}

}  // namespace
}  // namespace keylex::e2e
