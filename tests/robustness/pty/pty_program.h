// Helpers for the robustness tests that run the real program in the emulated
// terminal: starting it with standard error captured (so that a sanitizer
// report fails the test), reaching its screens, and the checks that the
// terminal was handed back and that two screens show the same cells.
#ifndef KEYLEX_TESTS_ROBUSTNESS_PTY_PROGRAM_H_
#define KEYLEX_TESTS_ROBUSTNESS_PTY_PROGRAM_H_

#include <gtest/gtest.h>
#include <termios.h>

#include <chrono>
#include <cstring>
#include <string>
#include <string_view>

#include "harness/terminal_session.h"

namespace keylex::robustness {

using e2e::Screen;
using e2e::SessionOptions;
using e2e::TerminalSession;
using std::chrono::milliseconds;
using std::chrono::seconds;

inline constexpr char kProgram[] = KEYLEX_PROGRAM_PATH;

// The program on an 80x25 xterm, standard error into a pipe.
inline SessionOptions ProgramOptions() {
  SessionOptions options;
  options.argv = {kProgram};
  options.stderr_to = e2e::Redirection::Pipe();
  return options;
}

// The prompts of the two options' line input, and where they end.
inline constexpr std::string_view kOption1Prompt = "would like to convert to a KEYLEXICON: ";
inline constexpr std::string_view kOption2Prompt = "     telephone number (max. 10 characters): ";
inline constexpr int kOption1PromptRow = 6;
inline constexpr int kOption1PromptColumn = 5;
inline constexpr int kOption2PromptRow = 6;
inline constexpr int kOption1InputColumn =
    kOption1PromptColumn + static_cast<int>(kOption1Prompt.size());
inline constexpr int kOption2InputColumn = 1 + static_cast<int>(kOption2Prompt.size());

inline ::testing::AssertionResult ReachTitle(TerminalSession& session) {
  return session.WaitForText(24, 30, "Press a key to begin...");
}

inline ::testing::AssertionResult ReachMenu(TerminalSession& session) {
  if (auto title = ReachTitle(session); !title) return title;
  session.SendKey("Enter");
  return session.WaitForText(19, 15, "    (I'm done now!)");
}

// From the menu: option 1 or 2, up to its line input waiting for keys.
inline ::testing::AssertionResult ReachLineInput(TerminalSession& session, int option) {
  if (auto menu = ReachMenu(session); !menu) return menu;
  session.Send(option == 1 ? "1" : "2");
  if (option == 1) {
    return session.WaitForText(kOption1PromptRow, kOption1PromptColumn, kOption1Prompt);
  }
  return session.WaitForText(kOption2PromptRow, 1, kOption2Prompt);
}

// Option 1 with a seven-digit number, up to the key selection screen.
inline ::testing::AssertionResult ReachKeySelection(TerminalSession& session) {
  if (auto input = ReachLineInput(session, 1); !input) return input;
  session.Send("5551234\r");
  return session.WaitForText(23, 8, "Press ENTER or ESC when finished.");
}

// "" when the two mode sets are the same in every field tcgetattr fills in;
// else what differs.
inline std::string ExactTermiosDifference(const termios& before, const termios& after) {
  const bool same = before.c_iflag == after.c_iflag && before.c_oflag == after.c_oflag &&
                    before.c_cflag == after.c_cflag && before.c_lflag == after.c_lflag &&
                    before.c_line == after.c_line &&
                    std::memcmp(before.c_cc, after.c_cc, sizeof before.c_cc) == 0 &&
                    cfgetispeed(&before) == cfgetispeed(&after) &&
                    cfgetospeed(&before) == cfgetospeed(&after);
  if (same) return "";
  const std::string named = e2e::TermiosDifference(before, after);
  return named.empty() ? "a field that has no name (an unnamed c_cc slot or c_line) changed"
                       : named;
}

// The terminal modes that the emulator cannot show, from the bytes written:
// metaSendsEscape only ever saved, switched on and restored (each "\e[?1036h"
// after a "\e[?1036s" and followed by a "\e[?1036r", never "\e[?1036l"), and
// no palette reset ("\e]104").
inline ::testing::AssertionResult ModesHandedBack(const std::string& output) {
  if (output.find("\x1b]104") != std::string::npos) {
    return ::testing::AssertionFailure() << "the palette was reset";
  }
  constexpr std::string_view kMeta = "\x1b[?1036";
  std::string changes;
  for (std::size_t at = output.find(kMeta); at != std::string::npos;
       at = output.find(kMeta, at + 1)) {
    if (at + kMeta.size() < output.size()) changes += output[at + kMeta.size()];
  }
  for (std::size_t i = 0; i < changes.size(); i += 3) {
    if (changes.compare(i, 3, "shr") != 0) {
      return ::testing::AssertionFailure()
             << "metaSendsEscape changed as \"" << changes
             << "\" (s save, h on, r restore, l off), not as saved, on and restored";
    }
  }
  return ::testing::AssertionSuccess();
}

// The terminal after the program has ended: modes as at the start, the
// alternate screen left, the cursor shown, the cursor keys in normal mode (the
// harness starts the terminal so).
inline ::testing::AssertionResult HandedBack(TerminalSession& session) {
  if (auto modes = ModesHandedBack(session.OutputLog()); !modes) return modes;
  const Screen screen = session.Snapshot();
  const std::string modes =
      ExactTermiosDifference(session.TermiosAtStart(), session.CurrentTermios());
  if (!modes.empty()) return ::testing::AssertionFailure() << "terminal modes differ:\n" << modes;
  if (screen.alt_screen) return ::testing::AssertionFailure() << "still on the alternate screen";
  if (!screen.cursor_visible) return ::testing::AssertionFailure() << "the cursor is hidden";
  if (session.ApplicationCursorKeys()) {
    return ::testing::AssertionFailure() << "the cursor keys are left in application mode";
  }
  return ::testing::AssertionSuccess();
}

// True when the cells in rows 1..rows, columns 1..columns show the same
// characters, colours and blink on both screens; `colours_from_row` ..
// `colours_to_row` may differ in colour (the title's logo, which cycles).
inline ::testing::AssertionResult SameCells(const Screen& expected, const Screen& actual, int rows,
                                            int columns, int colours_from_row = 0,
                                            int colours_to_row = -1) {
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      const bool colours = r < colours_from_row || r > colours_to_row;
      if (expected.CharAt(r, c) != actual.CharAt(r, c) ||
          (colours && (expected.ForegroundPc(r, c) != actual.ForegroundPc(r, c) ||
                       expected.BackgroundPc(r, c) != actual.BackgroundPc(r, c) ||
                       expected.Blink(r, c) != actual.Blink(r, c)))) {
        return ::testing::AssertionFailure()
               << "first difference at row " << r << ", column " << c << " (colours "
               << expected.ForegroundPc(r, c) << " on " << expected.BackgroundPc(r, c)
               << " expected, " << actual.ForegroundPc(r, c) << " on "
               << actual.BackgroundPc(r, c) << " shown; -1 the terminal's default)\nexpected:\n"
               << expected.Dump() << "\nactual:\n"
               << actual.Dump();
      }
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace keylex::robustness

#endif  // KEYLEX_TESTS_ROBUSTNESS_PTY_PROGRAM_H_
