// Finding the lines of a word list a block at a time: the newline masks of both
// ways agree with a byte-by-byte look, and lines cut by block ends come whole.
#include "search/word_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace keylex {
namespace {

std::uint64_t NewlinesOneByOne(const char* block) {
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < kLineBlock; ++i) {
    if (block[i] == '\n') mask |= std::uint64_t{1} << i;
  }
  return mask;
}

TEST(WordLinesTest, NewlineMasksMarkExactlyTheNewlines) {
  // Bytes one bit away from '\n' and with the high bit set must not count.
  const char bytes[] = {'\n', '\x0b', '\x08', '\x8a', '\x00', '\xff', 'j', '\r'};
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pick(0, sizeof bytes - 1);
  for (int round = 0; round < 2000; ++round) {
    char block[kLineBlock];
    for (char& c : block) c = bytes[pick(random)];
    if (round < 64) {  // a newline alone at each position
      std::fill(std::begin(block), std::end(block), 'a');
      block[round] = '\n';
    }
    SCOPED_TRACE(round);
    ASSERT_EQ(NewlinesOneByOne(block), NewlineMaskPortable(block));
    ASSERT_EQ(NewlinesOneByOne(block), NewlineMask(block));
  }
}

TEST(WordLinesTest, LinesAcrossBlocksComeWholeWithoutTheirLineEnds) {
  // Lines of every length from 0 to 150, some with CR LF, so that line ends
  // fall at every place of a block; the last line has no newline.
  std::string text;
  std::vector<std::string> expected;
  for (std::size_t length = 0; length <= 150; ++length) {
    std::string line(length, static_cast<char>('a' + length % 26));
    expected.push_back(line);
    text += line + (length % 3 == 0 ? "\r\n" : "\n");
  }
  text += "last";
  expected.push_back("last");
  std::vector<std::string> lines;
  ForEachLine(text, [&](std::string_view line) { lines.emplace_back(line); });
  EXPECT_EQ(expected, lines);
}

}  // namespace
}  // namespace keylex
