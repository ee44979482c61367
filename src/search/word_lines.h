// The lines of a word list, found 64 bytes at a time: the newlines of a block
// (or any one byte value) become one bit mask, with vector instructions where
// the processor has them, so that finding a line costs no branch per byte.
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

// Bit i is set where block[i] is `byte`, for the kLineBlock bytes at `block`,
// eight bytes at a time in ordinary registers: any processor.
inline std::uint64_t ByteMaskPortable(const char* block, char byte) {
  constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fULL;
  const std::uint64_t bytes_of = 0x0101010101010101ULL * static_cast<unsigned char>(byte);
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < kLineBlock; i += 8) {
    std::uint64_t bytes;
    std::memcpy(&bytes, block + i, 8);
    if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap64(bytes);
    const std::uint64_t t = bytes ^ bytes_of;  // a zero byte where `byte` was
    const std::uint64_t high = ~(((t & kLow7) + kLow7) | t | kLow7);  // its high bit, exactly
    // The eight high bits gathered into the top byte, byte 0's lowest.
    mask |= (((high >> 7) * 0x0102040810204080ULL) >> 56) << i;
  }
  return mask;
}

// The same mask, as fast as the processor allows.
inline std::uint64_t ByteMask(const char* block, char byte) {
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(byte);
  const auto bits = [&](std::size_t at) -> std::uint64_t {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + at));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
  };
  static_assert(kLineBlock == 64);
  return bits(0) | bits(16) << 16 | bits(32) << 32 | bits(48) << 48;
#else
  return ByteMaskPortable(block, byte);
#endif
}

// True when every line after a newline among the kLineBlock bytes at `block`
// begins with `first` and `second`; reads block[0, kLineBlock + 2). Eight
// bytes at a time in ordinary registers: any processor.
inline bool AllLinesBeginWithPortable(const char* block, char first, char second) {
  return (ByteMaskPortable(block, '\n') &
          ~(ByteMaskPortable(block + 1, first) & ByteMaskPortable(block + 2, second))) == 0;
}

// The same answer, as fast as the processor allows.
inline bool AllLinesBeginWith(const char* block, char first, char second) {
#if defined(__SSE2__)
  const __m128i newline = _mm_set1_epi8('\n');
  const __m128i wanted_first = _mm_set1_epi8(first), wanted_second = _mm_set1_epi8(second);
  const auto load = [block](std::size_t at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + at));
  };
  // A set byte of `other` where a newline is followed by other bytes.
  const auto other = [&](std::size_t at) {
    const __m128i same = _mm_and_si128(_mm_cmpeq_epi8(load(at + 1), wanted_first),
                                       _mm_cmpeq_epi8(load(at + 2), wanted_second));
    return _mm_andnot_si128(same, _mm_cmpeq_epi8(load(at), newline));
  };
  static_assert(kLineBlock == 64);
  const __m128i any =
      _mm_or_si128(_mm_or_si128(other(0), other(16)), _mm_or_si128(other(32), other(48)));
  return _mm_movemask_epi8(any) == 0;
#else
  return AllLinesBeginWithPortable(block, first, second);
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
    for (std::uint64_t found = ByteMask(data + i, '\n'); found != 0; found &= found - 1) {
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
