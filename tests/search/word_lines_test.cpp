// Finding the lines of a word list a block at a time: the byte masks of both
// ways agree with a byte-by-byte look, and lines cut by block ends come whole.
#include "search/word_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace keylex {
namespace {

std::uint64_t OneByOne(const char* block, char byte) {
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < kLineBlock; ++i) {
    if (block[i] == byte) mask |= std::uint64_t{1} << i;
  }
  return mask;
}

TEST(WordLinesTest, ByteMasksMarkExactlyThatByte) {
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
    for (const char byte : {'\n', '\x8a', 'j'}) {
      SCOPED_TRACE(std::to_string(round) + ", byte " + std::to_string(byte));
      ASSERT_EQ(OneByOne(block, byte), ByteMaskPortable(block, byte));
      ASSERT_EQ(OneByOne(block, byte), ByteMask(block, byte));
    }
  }
}

TEST(WordLinesTest, AllLinesBeginWithLooksAtEveryLineOfTheBlock) {
  // Blocks of lines beginning "ab", and of others; the two bytes after the
  // block count for a newline at its end.
  std::mt19937 random(11);
  std::uniform_int_distribution<int> pick(0, 5);
  const char bytes[] = {'\n', 'a', 'b', 'c', '\n', 'a'};
  for (int round = 0; round < 3000; ++round) {
    char block[kLineBlock + 2];
    for (char& c : block) c = bytes[pick(random)];
    bool expected = true;
    for (std::size_t i = 0; i < kLineBlock; ++i) {
      if (block[i] == '\n' && (block[i + 1] != 'a' || block[i + 2] != 'b')) expected = false;
    }
    SCOPED_TRACE(round);
    ASSERT_EQ(expected, AllLinesBeginWithPortable(block, 'a', 'b'));
    ASSERT_EQ(expected, AllLinesBeginWith(block, 'a', 'b'));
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
