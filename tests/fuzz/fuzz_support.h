// Helpers shared by the fuzz targets: a reader that takes the fuzzer's bytes
// from the front (so that seed files can be written by hand), and the check
// that reports a broken invariant and aborts, which the fuzzer records as a
// crash together with the input that caused it.
#ifndef KEYLEX_TESTS_FUZZ_FUZZ_SUPPORT_H_
#define KEYLEX_TESTS_FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/key.h"
#include "console/text_screen.h"

namespace keylex::fuzz {

// Reads the input from the front; past the end every read gives zeros and
// empty strings, so a target never needs to test for the end itself.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return pos_ >= size_; }
  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  // A value in [0, n) taken from one byte; n must be 1 to 256.
  int Below(int n) { return Byte() % n; }
  std::string Bytes(std::size_t count) {
    const std::size_t n = pos_ + count <= size_ ? count : size_ - pos_;
    std::string out(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

[[noreturn]] inline void Fail(const char* file, int line, const char* what,
                              const std::string& detail) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n  %s\n", file, line, what, detail.c_str());
  std::abort();
}

// Marks checking code whose branches should not guide the fuzzer: it only
// compares what the code under test did, and instrumenting it costs runs.
#define KEYLEX_FUZZ_UNGUIDED __attribute__((no_sanitize("coverage")))

// Checks `cond`; `detail` (a std::string expression) is only evaluated on failure.
#define KEYLEX_FUZZ_CHECK(cond, detail)                                                \
  do {                                                                                 \
    if (!(cond)) ::keylex::fuzz::Fail(__FILE__, __LINE__, #cond, std::string(detail)); \
  } while (false)

// The extended codes a key may carry: those the console gives a meaning to
// (the line editor's table), which is every code a terminal key can make.
inline bool IsDeliveredExtendedCode(std::uint8_t code) {
  struct Range {
    std::uint8_t first, last;
  };
  static constexpr Range kRanges[] = {
      {keycode::kCtrl2, keycode::kCtrl2},
      {keycode::kShiftTab, keycode::kShiftTab},
      {16, 25},  // Alt+Q .. Alt+P
      {30, 38},  // Alt+A .. Alt+L
      {44, 50},  // Alt+Z .. Alt+M
      {keycode::kF1, keycode::kF1 + 9},
      {keycode::kHome, keycode::kPgUp},
      {keycode::kLeft, keycode::kLeft},
      {keycode::kRight, keycode::kRight},
      {keycode::kEnd,
       keycode::kAltF12},  // End .. Del, the modified F keys, Ctrl keys, Alt+digits, F11, F12
  };
  for (const Range& r : kRanges) {
    if (code >= r.first && code <= r.last) return true;
  }
  return false;
}

// True when `key` is one the console can be handed: a kind it knows, with a
// code that fits the kind.
inline bool IsValidKey(const Key& key) {
  switch (key.kind) {
    case KeyKind::kCharacter:
      return true;  // every code 0 to 255 is a character
    case KeyKind::kExtended:
      return IsDeliveredExtendedCode(key.code);
    case KeyKind::kBreak:
    case KeyKind::kNoCode:
      return key.code == 0;
  }
  return false;
}

inline std::string DescribeCell(int row, int column, const Cell& cell) {
  char text[64];
  std::snprintf(text, sizeof text, "cell %d,%d = char %d attr 0x%02X", row, column, cell.ch,
                cell.attr);
  return text;
}

inline std::string DescribeCursor(const TextScreen& screen) {
  return "cursor at row " + std::to_string(screen.row()) + ", column " +
         std::to_string(screen.column());
}

}  // namespace keylex::fuzz

#endif  // KEYLEX_TESTS_FUZZ_FUZZ_SUPPORT_H_
