// Test helpers for the conversion screens: a console whose every shown frame is
// kept, and readers for double boxes, key columns and whole screens.
#ifndef KEYLEX_TESTS_CONVERT_CONVERT_SCREEN_H_
#define KEYLEX_TESTS_CONVERT_CONVERT_SCREEN_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "convert/conversions.h"
#include "platform/memory/memory_terminal.h"
#include "support/screen_text.h"

namespace keylex::testing {

// Keeps a copy of every screen presented, then hands it on to `inner`. The
// console presents before every key read, so frame i is the screen as it
// stood when the i-th key was read.
class FrameRecorder : public Display {
 public:
  FrameRecorder(std::unique_ptr<Display> inner, std::vector<TextScreen>& frames)
      : inner_(std::move(inner)), frames_(frames) {}
  void Present(const TextScreen& screen, const CursorView& cursor) override {
    frames_.push_back(screen);
    inner_->Present(screen, cursor);
  }
  void Bell() override { inner_->Bell(); }

 private:
  std::unique_ptr<Display> inner_;
  std::vector<TextScreen>& frames_;
};

// A fresh run: a console on an in-memory terminal, its frames recorded, and
// the options with their selections reset as at start-up.
struct Session {
  explicit Session(bool stream_output = false)
      : platform(Recorded(terminal.MakePlatform(stream_output), frames)) {
    conversions.ResetSelectionState();
  }

  static Platform Recorded(Platform platform, std::vector<TextScreen>& frames) {
    platform.display = std::make_unique<FrameRecorder>(std::move(platform.display), frames);
    return platform;
  }

  MemoryTerminal terminal;
  std::vector<TextScreen> frames;
  Platform platform;
  Console console{platform};
  Conversions conversions{console};
};

// F1 to F10, Shift+F1 to Shift+F10 (n = 1 to 10).
inline Key F(int n) { return Key::Extended(static_cast<std::uint8_t>(keycode::kF1 + n - 1)); }
inline Key ShiftF(int n) {
  return Key::Extended(static_cast<std::uint8_t>(keycode::kShiftF1 + n - 1));
}

// The frame of a double box (top, left, inner width): both corners and the
// lines between them on the top and bottom rows, the two sides of the middle
// row, every one of those cells in `attr`.
inline ::testing::AssertionResult HasDoubleBox(const TextScreen& s, int top, int left, int width,
                                               std::uint8_t attr) {
  const std::string top_row = "\xC9" + std::string(width, '\xCD') + "\xBB";
  const std::string bottom_row = "\xC8" + std::string(width, '\xCD') + "\xBC";
  const int right = left + width + 1;
  if (TextAt(s, top, left, width + 2) != top_row) {
    return ::testing::AssertionFailure() << "top row " << top << " is not a box top";
  }
  if (TextAt(s, top + 2, left, width + 2) != bottom_row) {
    return ::testing::AssertionFailure() << "bottom row " << top + 2 << " is not a box bottom";
  }
  if (s.At(top + 1, left).ch != 0xBA || s.At(top + 1, right).ch != 0xBA) {
    return ::testing::AssertionFailure() << "row " << top + 1 << " lacks its sides";
  }
  for (const auto& result :
       {AttrIs(s, top, left, width + 2, attr), AttrIs(s, top + 2, left, width + 2, attr),
        AttrIs(s, top + 1, left, 1, attr), AttrIs(s, top + 1, right, 1, attr)}) {
    if (!result) return result;
  }
  return ::testing::AssertionSuccess();
}

// Rows 8 to 14 of `column`, one character a row: "  2ABC " is the key 2 with
// its first letter on the selection row 11.
inline std::string KeyColumn(const TextScreen& s, int column) {
  std::string cells;
  for (int row = 8; row <= 14; ++row) cells += static_cast<char>(s.At(row, column).ch);
  return cells;
}

// The key column's colours: white on row 11, dark grey for the other entries.
inline ::testing::AssertionResult KeyColumnColours(const TextScreen& s, int column) {
  for (int row = 8; row <= 14; ++row) {
    if (s.At(row, column).ch == ' ') continue;
    const std::uint8_t expected = row == 11 ? 0x0F : 0x08;
    if (s.At(row, column).attr != expected) {
      return ::testing::AssertionFailure() << "row " << row << " column " << column
                                           << ": attribute " << int{s.At(row, column).attr};
    }
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult SameCells(const TextScreen& a, const TextScreen& b) {
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      if (!(a.At(row, column) == b.At(row, column))) {
        return ::testing::AssertionFailure() << "row " << row << " column " << column << " differs";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// True when rows first..last hold only blanks.
inline ::testing::AssertionResult BlankRows(const TextScreen& s, int first, int last) {
  for (int row = first; row <= last; ++row) {
    if (!RowText(s, row).empty()) {
      return ::testing::AssertionFailure() << "row " << row << ": \"" << RowText(s, row) << "\"";
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace keylex::testing

#endif  // KEYLEX_TESTS_CONVERT_CONVERT_SCREEN_H_
