// Steps that bring the real program to one of its screens in a terminal
// session, shared by the end-to-end checks of the options and the terminal
// families: start it under a TERM, pass the title, open an option.
#ifndef KEYLEX_TESTS_E2E_PROGRAM_STEPS_H_
#define KEYLEX_TESTS_E2E_PROGRAM_STEPS_H_

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <string_view>

#include "harness/terminal_session.h"

namespace keylex::e2e {

// Generous: the sanitizer builds and a loaded machine running ctest -j are
// much slower than a quiet release build.
inline constexpr Millis kScreenTimeout{20000};

// The prompts of options 1 and 2, and the cells where typing starts after them.
inline constexpr std::string_view kNumberPrompt = "would like to convert to a KEYLEXICON: ";
inline constexpr int kNumberTypingColumn = 44;  // row 6, after the prompt from column 5
inline constexpr std::string_view kWordPrompt = "     telephone number (max. 10 characters): ";
inline constexpr int kWordTypingColumn = 45;  // row 6, after the prompt from column 1

// The terminal families every end-to-end check runs under, and a test name
// for each (gtest names take no '-').
inline constexpr std::array<std::string_view, 7> kTerminalFamilies = {
    "xterm-256color",        "screen", "tmux-256color", "linux",
    "rxvt-unicode-256color", "xterm",  "putty"};

inline std::string FamilyTestName(const ::testing::TestParamInfo<std::string_view>& info) {
  std::string name;
  for (char c : info.param) name += (c == '-') ? '_' : c;
  return name;
}

inline SessionOptions ProgramUnder(const std::string& term) {
  SessionOptions options;
  options.argv = {KEYLEX_BINARY};
  options.environment["TERM"] = term;
  return options;
}

// True once the cursor is shown at (row, column), that is once the line editor
// waits for a key there.
inline ::testing::AssertionResult WaitForCursor(TerminalSession& session, int row, int column,
                                                std::string_view what) {
  return session.WaitUntil(
      [row, column](const Screen& s) {
        return s.cursor_visible && s.cursor_row == row && s.cursor_column == column;
      },
      kScreenTimeout, what);
}

inline ::testing::AssertionResult WaitForMenu(TerminalSession& session) {
  return session.WaitForText(19, 15, "    (I'm done now!)", kScreenTimeout);
}

// Passes the title screen with a key and waits for the whole menu.
inline ::testing::AssertionResult ReachMenu(TerminalSession& session) {
  if (auto title = session.WaitForText(24, 30, "Press a key to begin...", kScreenTimeout); !title) {
    return title;
  }
  session.Send("x");
  return WaitForMenu(session);
}

// From the menu: option 1's prompt, waiting for the telephone number.
inline ::testing::AssertionResult OpenNumberEntry(TerminalSession& session) {
  session.Send("1");
  if (auto prompt = session.WaitForText(6, 5, kNumberPrompt, kScreenTimeout); !prompt) {
    return prompt;
  }
  return WaitForCursor(session, 6, kNumberTypingColumn, "the cursor after option 1's prompt");
}

// From the menu: option 2's prompt, waiting for the word.
inline ::testing::AssertionResult OpenWordEntry(TerminalSession& session) {
  session.Send("2");
  if (auto prompt = session.WaitForText(6, 1, kWordPrompt, kScreenTimeout); !prompt) {
    return prompt;
  }
  return WaitForCursor(session, 6, kWordTypingColumn, "the cursor after option 2's prompt");
}

// From the menu: option 1 with `number` typed and accepted, up to the key
// selection screen showing `word`, the formed word the test expects (one
// character for each digit of the number).
inline ::testing::AssertionResult OpenSelectionScreen(TerminalSession& session,
                                                      std::string_view number,
                                                      std::string_view word) {
  if (auto entry = OpenNumberEntry(session); !entry) return entry;
  session.Send(number);
  session.Send("\r");
  const int length = static_cast<int>(word.size());
  return session.WaitForText(6, 4 * length + 19, word, kScreenTimeout);
}

}  // namespace keylex::e2e

#endif  // KEYLEX_TESTS_E2E_PROGRAM_STEPS_H_
