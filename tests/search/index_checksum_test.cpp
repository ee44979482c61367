// The checksum of the index file's blocks: it must change with any damage a
// block can take (a flipped bit, words that change places, a block cut short
// or filled with zeros), and be the same number on every build, whichever
// instructions compute it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "search/word_index.h"

namespace keylex {
namespace {

std::vector<std::byte> Pattern(std::size_t size) {
  std::vector<std::byte> bytes(size);
  std::uint32_t x = 2463534242u;
  for (std::byte& b : bytes) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    b = static_cast<std::byte>(x);
  }
  return bytes;
}

TEST(BlockChecksumTest, EveryBitFlippedChangesIt) {
  // A whole block, and a short last one whose stripe is padded.
  for (const std::size_t size : {std::size_t{1024}, std::size_t{1000}, std::size_t{7}}) {
    SCOPED_TRACE(size);
    std::vector<std::byte> bytes = Pattern(size);
    const std::uint64_t sound = BlockChecksum(bytes);
    for (std::size_t bit = 0; bit < 8 * size; ++bit) {
      bytes[bit / 8] ^= static_cast<std::byte>(1u << bit % 8);
      ASSERT_NE(sound, BlockChecksum(bytes)) << "bit " << bit;
      bytes[bit / 8] ^= static_cast<std::byte>(1u << bit % 8);
    }
  }
}

TEST(BlockChecksumTest, MovedWordsZerosAndLengthsChangeIt) {
  const std::vector<std::byte> bytes = Pattern(1024);
  const std::uint64_t sound = BlockChecksum(bytes);
  // Two stripes of 64 bytes, and two 8-byte words of one lane in them, that
  // change places.
  for (const auto& [from, to, size] : {std::tuple{0, 64, 64}, std::tuple{128, 960, 64},
                                       std::tuple{8, 72, 8}, std::tuple{0, 8, 8}}) {
    std::vector<std::byte> moved = bytes;
    std::swap_ranges(moved.begin() + from, moved.begin() + from + size, moved.begin() + to);
    EXPECT_NE(sound, BlockChecksum(moved)) << from << " and " << to;
  }
  // What a file cut while mapped reads: zeros, of any length; and a block
  // whose end was cut off.
  std::set<std::uint64_t> sums = {sound};
  for (std::size_t size = 0; size <= 1024; ++size) {
    const std::vector<std::byte> zeros(size);
    EXPECT_TRUE(sums.insert(BlockChecksum(zeros)).second) << size << " zeros";
  }
  for (std::size_t size = 1; size < 1024; size += 37) {
    EXPECT_TRUE(sums.insert(BlockChecksum(std::span(bytes).first(size))).second) << size;
  }
}

TEST(BlockChecksumTest, TheSameOnEveryBuild) {
  // An index file written by one build is read by the others on the machine:
  // these are the values of the portable loop.
  const std::vector<std::byte> bytes = Pattern(1024);
  EXPECT_EQ(3065042043993844925u, BlockChecksum(bytes));
  EXPECT_EQ(15154916638836814185u, BlockChecksum(std::span(bytes).first(100)));
  EXPECT_EQ(1085593367845815967u, BlockChecksum({}));
}

}  // namespace
}  // namespace keylex
