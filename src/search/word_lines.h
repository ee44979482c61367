// The lines of a word list, found eight bytes at a time: the newlines of a
// whole list are located with word-wide bit operations instead of a search per
// line, since most lines are short and most are rejected at once.
#ifndef KEYLEX_SEARCH_WORD_LINES_H_
#define KEYLEX_SEARCH_WORD_LINES_H_

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace keylex {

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
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fULL;
    constexpr std::uint64_t kNewlines = 0x0a0a0a0a0a0a0a0aULL;
    for (; i + 8 <= size; i += 8) {
      std::uint64_t bytes;
      std::memcpy(&bytes, data + i, 8);
      const std::uint64_t t = bytes ^ kNewlines;  // a zero byte where a newline was
      std::uint64_t found = ~(((t & kLow7) + kLow7) | t | kLow7);  // its high bit, exactly
      while (found != 0) {
        emit(i + static_cast<std::size_t>(std::countr_zero(found) >> 3));
        found &= found - 1;
      }
    }
  }
  for (; i < size; ++i) {
    if (data[i] == '\n') emit(i);
  }
  if (line < size) emit(size);
}

}  // namespace keylex

#endif  // KEYLEX_SEARCH_WORD_LINES_H_
