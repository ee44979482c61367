// Every way the run can end hands the terminal back: the modes exactly as
// they were (metaSendsEscape and the palette included), the alternate screen
// left, the cursor shown, or where the program left it on a terminal without
// an alternate screen; and an end by a signal is an end by that signal. A
// stop (SIGTSTP) hands the terminal back for as long as the program is
// stopped, and the continue redraws its screen and its cursor's shape.
// (Esc at the menu is in tests/e2e.)
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "pty_program.h"

namespace keylex::robustness {
namespace {

using e2e::ExitStatus;
using e2e::Redirection;

// Ends its run by "Illegal function call" (error_stop_program.cpp).
constexpr char kErrorStopProgram[] = KEYLEX_ERROR_STOP_PATH;

class ExitPathsTest : public ::testing::Test {
 protected:
  // SIGQUIT and SIGSEGV would leave core files in the build folder.
  static void SetUpTestSuite() {
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
  }
};

struct ExitCase {
  const char* name;
  bool piped_input;  // standard input a pipe, standard output the terminal
  // Drives the program from its start to its end.
  std::function<::testing::AssertionResult(TerminalSession&)> drive;
  ExitStatus status;
};

// Ctrl+C (or the break key) in line input stops the program: "*Break*" after
// the line, then the closing key.
::testing::AssertionResult BreakInLineInput(TerminalSession& session, int option,
                                            const std::function<void()>& interrupt) {
  if (auto input = ReachLineInput(session, option); !input) return input;
  session.Send("12");
  interrupt();
  const int row = option == 1 ? kOption1PromptRow : kOption2PromptRow;
  if (auto shown = session.WaitUntil(
          [row](const Screen& s) { return s.RowText(row).find("12*Break*") != std::string::npos; },
          seconds(10), "*Break* after the line");
      !shown) {
    return shown;
  }
  if (auto closing = session.WaitForText(row + 1, 1, "Hit any key to return to system"); !closing) {
    return closing;
  }
  // The closing step waits a moment before it takes its key.
  std::this_thread::sleep_for(milliseconds(400));
  session.Send("x");
  return ::testing::AssertionSuccess();
}

// Reaches `where`, then sends `signal_number`.
std::function<::testing::AssertionResult(TerminalSession&)> SignalAt(
    std::function<::testing::AssertionResult(TerminalSession&)> where, int signal_number) {
  return [where, signal_number](TerminalSession& session) {
    if (auto reached = where(session); !reached) return reached;
    session.Kill(signal_number);
    return ::testing::AssertionSuccess();
  };
}

::testing::AssertionResult AtMenu(TerminalSession& session) { return ReachMenu(session); }
::testing::AssertionResult InOption2(TerminalSession& session) {
  return ReachLineInput(session, 2);
}
::testing::AssertionResult OnKeySelection(TerminalSession& session) {
  return ReachKeySelection(session);
}

TEST_F(ExitPathsTest, EveryEndHandsTheTerminalBack) {
  const ExitCase cases[] = {
      {"end of redirected input", true,
       [](TerminalSession& session) {
         session.WriteStdin("x");
         if (auto menu = session.WaitForText(19, 15, "    (I'm done now!)"); !menu) return menu;
         session.WriteStdin("2ab");
         session.CloseStdin();
         return ::testing::AssertionSuccess();
       },
       ExitStatus::Exited(0)},
      {"Ctrl+C in option 1's line input", false,
       [](TerminalSession& session) {
         return BreakInLineInput(session, 1, [&session] { session.Send("\x03"); });
       },
       ExitStatus::Exited(0)},
      {"Ctrl+C in option 2's line input", false,
       [](TerminalSession& session) {
         return BreakInLineInput(session, 2, [&session] { session.Send("\x03"); });
       },
       ExitStatus::Exited(0)},
      {"the break key (SIGINT) in option 2's line input", false,
       [](TerminalSession& session) {
         return BreakInLineInput(session, 2, [&session] { session.Kill(SIGINT); });
       },
       ExitStatus::Exited(0)},
      {"SIGTERM at the menu", false, SignalAt(AtMenu, SIGTERM), ExitStatus::Signalled(SIGTERM)},
      {"SIGHUP in line input", false, SignalAt(InOption2, SIGHUP), ExitStatus::Signalled(SIGHUP)},
      {"SIGQUIT on the key selection screen", false, SignalAt(OnKeySelection, SIGQUIT),
       ExitStatus::Signalled(SIGQUIT)},
      {"SIGSEGV at the menu", false, SignalAt(AtMenu, SIGSEGV), ExitStatus::Signalled(SIGSEGV)},
      {"SIGSEGV in line input", false, SignalAt(InOption2, SIGSEGV),
       ExitStatus::Signalled(SIGSEGV)},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.name);
    SessionOptions options = ProgramOptions();
    if (c.piped_input) options.stdin_from = Redirection::Pipe();
    // The program's own handler is under test, not the sanitizer's report of
    // a crash it did not have.
    options.environment["ASAN_OPTIONS"] = "handle_segv=0";
    TerminalSession session(options);
    ASSERT_TRUE(c.drive(session));
    EXPECT_EQ(session.WaitExit(seconds(20)), c.status);
    EXPECT_TRUE(HandedBack(session));
    EXPECT_EQ("", session.CapturedStderr());
  }
}

// A terminal that cannot move the cursor is no usable display: the run ends
// at once with status 2 and says why, leaving the terminal as it was.
TEST_F(ExitPathsTest, WithoutAUsableDisplayTheRunEndsWithStatusTwo) {
  SessionOptions options = ProgramOptions();
  options.environment["TERM"] = "dumb";
  TerminalSession session(options);
  EXPECT_EQ(session.WaitExit(seconds(20)), ExitStatus::Exited(2));
  EXPECT_TRUE(HandedBack(session));
  EXPECT_NE(std::string::npos, session.CapturedStderr().find("TERM=dumb"))
      << session.CapturedStderr();
}

// Terminals without an alternate screen keep what the program showed last:
// the run ends with the cursor where the program left it (the top left of the
// cleared screen after Esc; the row after the closing text of a break), not
// on the bottom row, where the shell's prompt would scroll the screen.
TEST_F(ExitPathsTest, WithoutAnAlternateScreenTheRunEndsWhereTheProgramLeftTheCursor) {
  const struct {
    const char* term;
    bool by_break;
  } cases[] = {{"linux", false}, {"vt100", false}, {"linux", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("TERM=") + c.term + (c.by_break ? ", Ctrl+C in line input" : ", Esc"));
    SessionOptions options = ProgramOptions();
    options.environment["TERM"] = c.term;
    TerminalSession session(options);
    if (c.by_break) {
      ASSERT_TRUE(BreakInLineInput(session, 2, [&session] { session.Send("\x03"); }));
    } else {
      ASSERT_TRUE(ReachMenu(session));
      session.SendKey("Esc");
    }
    EXPECT_EQ(session.WaitExit(seconds(10)), ExitStatus::Exited(0));
    EXPECT_TRUE(HandedBack(session));
    const Screen screen = session.Snapshot();
    if (c.by_break) {
      EXPECT_EQ(0u, screen.RowText(kOption2PromptRow + 1).find("Hit any key to return to system"))
          << screen.Dump();
      EXPECT_EQ(kOption2PromptRow + 2, screen.cursor_row) << screen.Dump();
    } else {
      for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(std::string::npos, screen.RowText(row).find_first_not_of(' ')) << screen.Dump();
      }
      EXPECT_EQ(1, screen.cursor_row) << screen.Dump();
    }
    EXPECT_EQ(1, screen.cursor_column) << screen.Dump();
  }
}

// What the program shows on row 25 while the function-key line is on: the
// key numbers 1 to 10, eight columns apart.
bool ShowsFunctionKeyLine(const Screen& s) {
  return s.Text(25, 1, 2) == "1 " && s.Text(25, 73, 2) == "10";
}

// `screen` with row 25 made blanks in the colours of the cell at (row,
// column): the function-key line switched off at the end of the run.
Screen WithRow25BlankedAs(Screen screen, int row, int column) {
  e2e::Cell blank = screen.At(row, column);
  blank.chars = U" ";
  blank.width = 1;
  for (int c = 1; c <= 80; ++c) screen.At(25, c) = blank;
  return screen;
}

// Every cell of a screen blank, light grey on black.
Screen ClearedScreen(Screen screen) {
  e2e::Cell blank;
  blank.chars = U" ";
  blank.foreground = {e2e::Colour::Kind::kIndexed, 7};
  blank.background = {e2e::Colour::Kind::kIndexed, 0};
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) screen.At(r, c) = blank;
  }
  return screen;
}

// From the menu: option 2's line input with the function-key line switched
// on (Ctrl+T) and `typed` after the prompt.
::testing::AssertionResult LineInputWithFunctionKeyLine(TerminalSession& session,
                                                        const std::string& typed) {
  if (auto input = ReachLineInput(session, 2); !input) return input;
  session.Send("\x14" + typed);
  return session.WaitUntil(
      [&typed](const Screen& s) {
        return ShowsFunctionKeyLine(s) &&
               s.Text(kOption2PromptRow, kOption2InputColumn, static_cast<int>(typed.size())) ==
                   typed;
      },
      seconds(10), "the function-key line and the typed text");
}

// Without an alternate screen the shell goes on below the program's last
// screen, so each of the 80x25 cells is left as the program shows it at its
// end, in the program's colours, never the terminal's default ones: the
// screen cleared in light grey on black after Esc; the last texts after a
// break or the end of input, with a function-key line that was on blanked in
// the current colours; the screen as it was when a signal ended the run.
TEST_F(ExitPathsTest, WithoutAnAlternateScreenEveryCellIsLeftAsTheProgramShowsIt) {
  struct Case {
    const char* name;
    bool piped_input;
    // Brings the program to the moment before its end and returns the
    // screen that it must leave; then ends the run.
    std::function<::testing::AssertionResult(TerminalSession&, Screen&)> run;
    ExitStatus status;
    const char* program = kProgram;
  };
  const Case cases[] = {
      {"an error stop, the function-key line on", false,
       [](TerminalSession& session, Screen& expected) {
         // Its text on row 1, the stop's message on row 3, the closing text on 5.
         if (auto closing = session.WaitForText(5, 1, "Hit any key to return to system");
             !closing) {
           return closing;
         }
         if (!ShowsFunctionKeyLine(session.Snapshot())) {
           return ::testing::AssertionFailure() << "no function-key line";
         }
         if (auto settled = session.WaitSettled(); !settled) return settled;
         expected = WithRow25BlankedAs(session.Snapshot(), 5, 1);
         std::this_thread::sleep_for(milliseconds(400));
         session.Send("x");
         return ::testing::AssertionSuccess();
       },
       ExitStatus::Exited(1), kErrorStopProgram},
      {"Esc at the menu", false,
       [](TerminalSession& session, Screen& expected) {
         if (auto menu = ReachMenu(session); !menu) return menu;
         expected = ClearedScreen(session.Snapshot());
         session.SendKey("Esc");
         return ::testing::AssertionSuccess();
       },
       ExitStatus::Exited(0)},
      {"end of redirected input in line input, the function-key line on", true,
       [](TerminalSession& session, Screen& expected) {
         session.WriteStdin("x");
         if (auto menu = session.WaitForText(19, 15, "    (I'm done now!)"); !menu) return menu;
         session.WriteStdin("2\x14" "ab");
         if (auto shown = session.WaitUntil(
                 [](const Screen& s) {
                   return ShowsFunctionKeyLine(s) &&
                          s.Text(kOption2PromptRow, kOption2InputColumn, 2) == "ab";
                 },
                 seconds(10), "the function-key line and the typed text");
             !shown) {
           return shown;
         }
         if (auto settled = session.WaitSettled(); !settled) return settled;
         expected =
             WithRow25BlankedAs(session.Snapshot(), kOption2PromptRow, kOption2InputColumn);
         session.CloseStdin();
         return ::testing::AssertionSuccess();
       },
       ExitStatus::Exited(0)},
      {"Ctrl+C in line input, the function-key line on", false,
       [](TerminalSession& session, Screen& expected) {
         if (auto input = LineInputWithFunctionKeyLine(session, "12"); !input) return input;
         session.Send("\x03");
         if (auto closing =
                 session.WaitForText(kOption2PromptRow + 1, 1, "Hit any key to return to system");
             !closing) {
           return closing;
         }
         if (auto settled = session.WaitSettled(); !settled) return settled;
         expected = WithRow25BlankedAs(session.Snapshot(), kOption2PromptRow + 1, 1);
         // The closing step waits a moment before it takes its key.
         std::this_thread::sleep_for(milliseconds(400));
         session.Send("x");
         return ::testing::AssertionSuccess();
       },
       ExitStatus::Exited(0)},
      {"SIGTERM at the menu", false,
       [](TerminalSession& session, Screen& expected) {
         if (auto menu = ReachMenu(session); !menu) return menu;
         if (auto settled = session.WaitSettled(); !settled) return settled;
         expected = session.Snapshot();
         session.Kill(SIGTERM);
         return ::testing::AssertionSuccess();
       },
       ExitStatus::Signalled(SIGTERM)},
      {"SIGHUP in line input, the function-key line on", false,
       [](TerminalSession& session, Screen& expected) {
         if (auto input = LineInputWithFunctionKeyLine(session, "ab"); !input) return input;
         if (auto settled = session.WaitSettled(); !settled) return settled;
         expected = session.Snapshot();
         session.Kill(SIGHUP);
         return ::testing::AssertionSuccess();
       },
       ExitStatus::Signalled(SIGHUP)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionOptions options = ProgramOptions();
    options.argv = {c.program};
    options.environment["TERM"] = "linux";
    if (c.piped_input) options.stdin_from = Redirection::Pipe();
    TerminalSession session(options);
    Screen expected;
    ASSERT_TRUE(c.run(session, expected));
    EXPECT_EQ(session.WaitExit(seconds(20)), c.status);
    EXPECT_TRUE(HandedBack(session));
    EXPECT_TRUE(SameCells(expected, session.Snapshot(), 25, 80));
    if (c.status == ExitStatus::Exited(1)) {
      EXPECT_EQ(0u, session.CapturedStderr().find("keylexicons: Illegal function call"));
    } else {
      EXPECT_EQ("", session.CapturedStderr());
    }
  }
}

// The pid that job_shell wrote, once it has.
pid_t ReadPid(const std::string& path) {
  for (int i = 0; i < 1000; ++i) {
    std::ifstream file(path);
    pid_t pid = 0;
    if (file >> pid && pid > 0) return pid;
    std::this_thread::sleep_for(milliseconds(10));
  }
  return -1;
}

// The state letter of /proc/PID/stat: R, S, T (stopped) ...
char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t paren = text.rfind(')');
  return paren != std::string::npos && paren + 2 < text.size() ? text[paren + 2] : '?';
}

::testing::AssertionResult WaitForState(pid_t pid, char state) {
  for (int i = 0; i < 1000; ++i) {
    if (ProcessState(pid) == state) return ::testing::AssertionSuccess();
    std::this_thread::sleep_for(milliseconds(10));
  }
  return ::testing::AssertionFailure()
         << "process " << pid << " is in state " << ProcessState(pid) << ", not " << state;
}

// Under a job-control shell, as from an interactive shell: SIGTSTP stops the
// program with the terminal handed back; "fg" brings back the screen it had.
TEST_F(ExitPathsTest, AStopHandsTheTerminalBackAndTheContinueRedraws) {
  const std::string pid_file = testing::TempDir() + "keylex_job_" + std::to_string(getpid());
  std::remove(pid_file.c_str());
  SessionOptions options = ProgramOptions();
  options.argv = {KEYLEX_JOB_SHELL_PATH, pid_file, kProgram};
  TerminalSession session(options);
  const pid_t program = ReadPid(pid_file);
  ASSERT_GT(program, 0) << "job_shell wrote no pid";
  std::remove(pid_file.c_str());

  struct Stop {
    const char* where;
    std::function<::testing::AssertionResult(TerminalSession&)> reach;
  };
  const Stop stops[] = {
      {"the menu", ReachMenu},
      {"line input",
       [](TerminalSession& s) {
         s.Send("2");
         if (auto prompt = s.WaitForText(kOption2PromptRow, 1, kOption2Prompt); !prompt)
           return prompt;
         s.Send("MUF");
         return s.WaitForText(kOption2PromptRow, kOption2InputColumn, "MUF");
       }},
      {"line input in insert mode (the half-block cursor)",
       [](TerminalSession& s) {
         s.SendKey("Ins");
         return s.WaitUntil(
             [](const Screen& screen) { return screen.cursor_shape == e2e::CursorShape::kBlock; },
             seconds(10), "the half-block cursor");
       }},
  };
  for (const Stop& stop : stops) {
    SCOPED_TRACE(stop.where);
    ASSERT_TRUE(stop.reach(session));
    ASSERT_TRUE(session.WaitSettled());
    const Screen before = session.Snapshot();
    ASSERT_TRUE(before.alt_screen);

    kill(program, SIGTSTP);
    ASSERT_TRUE(WaitForState(program, 'T'));
    // The hand-back was written before the stop, but the harness may not have
    // read it yet, and a settled wait can end before it does.
    ASSERT_TRUE(session.WaitUntil([](const Screen& s) { return !s.alt_screen; }, seconds(10),
                                  "the alternate screen left"));
    ASSERT_TRUE(session.WaitSettled());
    EXPECT_TRUE(HandedBack(session)) << "while stopped";

    kill(session.pid(), SIGUSR1);  // the shell's "fg"
    ASSERT_TRUE(session.WaitUntil([](const Screen& s) { return s.alt_screen; }, seconds(10),
                                  "the alternate screen again"));
    ASSERT_TRUE(session.WaitSettled());
    const Screen after = session.Snapshot();
    EXPECT_TRUE(SameCells(before, after, 25, 80));
    EXPECT_EQ(before.cursor_visible, after.cursor_visible);
    if (before.cursor_visible) {
      EXPECT_EQ(before.cursor_row, after.cursor_row);
      EXPECT_EQ(before.cursor_column, after.cursor_column);
      // Its shape too: the stop gave the terminal its own.
      EXPECT_EQ(before.cursor_shape, after.cursor_shape);
      EXPECT_EQ(before.cursor_blink, after.cursor_blink);
    }
    EXPECT_NE("", ExactTermiosDifference(session.TermiosAtStart(), session.CurrentTermios()))
        << "the run modes are not back";
  }
  // The program still takes keys: Esc in line input clears the line, Enter
  // accepts it empty and goes back to the menu, Esc there ends the run.
  session.SendKey("Esc");
  // Apart, or the two would be read as Alt+Enter.
  std::this_thread::sleep_for(milliseconds(200));
  session.SendKey("Enter");
  ASSERT_TRUE(session.WaitForText(19, 15, "    (I'm done now!)"));
  session.SendKey("Esc");
  EXPECT_EQ(session.WaitExit(seconds(10)), ExitStatus::Exited(0));
  EXPECT_TRUE(HandedBack(session));
  EXPECT_EQ("", session.CapturedStderr());
}

}  // namespace
}  // namespace keylex::robustness
