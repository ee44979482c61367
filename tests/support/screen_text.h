// Test helpers that read a text screen the way a person does: as rows of text,
// with the colours of each cell.
#ifndef KEYLEX_TESTS_SUPPORT_SCREEN_TEXT_H_
#define KEYLEX_TESTS_SUPPORT_SCREEN_TEXT_H_

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "platform/memory/memory_terminal.h"

namespace keylex::testing {

// The characters of `length` cells from (row, column), as code page 437 bytes.
std::string TextAt(const TextScreen& screen, int row, int column, int length);
// The whole row, trailing blanks removed.
std::string RowText(const TextScreen& screen, int row);
// True when every cell of the range has attribute `attr`.
::testing::AssertionResult AttrIs(const TextScreen& screen, int row, int column, int length,
                                  std::uint8_t attr);
// The cursor as "row,column".
std::string CursorAt(const TextScreen& screen);

// A console on an in-memory terminal, fresh for every test.
class ConsoleTest : public ::testing::Test {
 protected:
  MemoryTerminal terminal_;
  Platform platform_ = terminal_.MakePlatform();
  Console console_{platform_};

  const TextScreen& screen() const { return console_.screen(); }
  std::string Row(int row) const { return RowText(screen(), row); }
};

}  // namespace keylex::testing

#endif  // KEYLEX_TESTS_SUPPORT_SCREEN_TEXT_H_
