// The lines of a word list, found 64 bytes at a time: the newlines of a block
// become one bit mask, with vector instructions where the processor has them,
// so that finding a line costs no search and no branch per byte.
#ifndef KEYLEX_SEARCH_WORD_LINES_H_
#define KEYLEX_SEARCH_WORD_LINES_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace keylex {

inline constexpr std::size_t kLineBlock = 64;

// Bit i is set where block[i] is '\n', for the kLineBlock bytes at `block`,
// eight bytes at a time in ordinary registers: any processor.
inline std::uint64_t NewlineMaskPortable(const char* block) {
  constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fULL;
  constexpr std::uint64_t kNewlines = 0x0a0a0a0a0a0a0a0aULL;
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < kLineBlock; i += 8) {
    std::uint64_t bytes;
    std::memcpy(&bytes, block + i, 8);
    if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap64(bytes);
    const std::uint64_t t = bytes ^ kNewlines;  // a zero byte where a newline was
    const std::uint64_t high = ~(((t & kLow7) + kLow7) | t | kLow7);  // its high bit, exactly
    // The eight high bits gathered into the top byte, byte 0's lowest.
    mask |= (((high >> 7) * 0x0102040810204080ULL) >> 56) << i;
  }
  return mask;
}

// The same mask, as fast as the processor allows.
inline std::uint64_t NewlineMask(const char* block) {
#if defined(__SSE2__)
  const __m128i newline = _mm_set1_epi8('\n');
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < kLineBlock; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i));
    const auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, newline)));
    mask |= static_cast<std::uint64_t>(bits) << i;
  }
  return mask;
#else
  return NewlineMaskPortable(block);
#endif
}

// Calls visit(line) for each line of `text`, without its '\n' and without one
// '\r' before it (lists written with CR LF). A last line without '\n' counts.
template <typename Visit>
void ForEachLine(std::string_view text, Visit&& visit) {
  const char* const data = text.data();
  const std::size_t size = text.size();
  std::size_t line = 0;
  const auto emit = [&](std::size_t newline) __attribute__((always_inline)) {
    std::size_t end = newline;
    if (end > line && data[end - 1] == '\r') --end;
    visit(std::string_view(data + line, end - line));
    line = newline + 1;
  };
  std::size_t i = 0;
  for (; i + kLineBlock <= size; i += kLineBlock) {
    for (std::uint64_t found = NewlineMask(data + i); found != 0; found &= found - 1) {
      emit(i + static_cast<std::size_t>(std::countr_zero(found)));
    }
  }
  for (; i < size; ++i) {
    if (data[i] == '\n') emit(i);
  }
  if (line < size) emit(size);
}

}  // namespace keylex

#endif  // KEYLEX_SEARCH_WORD_LINES_H_
