// The console's screen and key operations, and the stop of the program.
#include "console/console.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace keylex {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kWaitForever{-1};
constexpr milliseconds kNoWait{0};
// How long an empty poll may wait when nothing was drawn since the last one.
constexpr milliseconds kIdlePollWait{20};
// The pause before "Hit any key to return to system" takes its key.
constexpr milliseconds kClosingPause{300};

// The address reported by the error entry: a segment from the source file and
// an offset from the line of the failing call.
std::string DescribeAddress(const SourceLocation& where) {
  // A rolling hash of the path, kept to 16 bits at each step so that it prints as four hex digits.
  // For "a.c": 97, then 97*31+46 = 3053, then 3053*31+99 = 94742, masked to 29206, printed as
  // 7216.
  unsigned segment = 0;
  for (const char* p = where.file_name(); *p != '\0'; ++p) {
    segment = (segment * 31 + static_cast<unsigned char>(*p)) & 0xFFFF;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", segment, where.line() & 0xFFFF);
  return text;
}

// Keys that PollKey returns rather than drops.
bool PollReports(const Key& key) {
  return key.kind == KeyKind::kCharacter || key.kind == KeyKind::kExtended;
}

}  // namespace

Console::Console(Platform& platform) : platform_(platform) {}

void Console::ClearScreen() { screen_.Clear(attribute_); }

void Console::SetColour(int foreground, int background, SourceLocation where) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
    // Does not return, so a bad argument leaves the colours and the attribute as they were.
    StopWithError(where);
  }
  foreground_ = foreground;
  background_ = background;
  // Foregrounds 16 to 31 set the top bit and keep their low four bits; the background gives only
  // its low three. Foreground 20 on background 1 makes 128 + 16 + 4 = 148. Background 9 gives the
  // same byte, though background_ still holds 9.
  attribute_ = static_cast<std::uint8_t>((foreground >= 16 ? 0x80 : 0) + 16 * (background % 8) +
                                         foreground % 16);
}

void Console::MoveCursor(int row, int column, SourceLocation where) {
  // The rows open to the cursor shrink while the function-key line is shown.
  const int last_row = screen_.function_key_line() ? kTextWindowBottom : kRows;
  if (row < 1 || row > last_row || column < 1 || column > kColumns) StopWithError(where);
  screen_.SetCursor(row, column);
}

void Console::MoveCursor(int row, SourceLocation where) {
  const int last_row = screen_.function_key_line() ? kTextWindowBottom : kRows;
  if (row < 1 || row > last_row) StopWithError(where);
  screen_.SetCursor(row, screen_.column());
}

void Console::WriteText(std::string_view text) {
  if (writes_to_stream()) {
    WriteStream(text, false);
  } else {
    screen_.WriteFitted(text, attribute_);
  }
}

void Console::WriteLine(std::string_view text) {
  if (writes_to_stream()) {
    WriteStream(text, true);
  } else {
    screen_.WriteFitted(text, attribute_);
    screen_.LineEnd(attribute_);
  }
}

void Console::WriteStream(std::string_view text, bool line_end) {
  std::string out;
  const int length = static_cast<int>(text.size());
  // The whole text is measured before any of it is written: one that does not fit in the rest of
  // the line starts on a new one. At column 1 no break is made, since it would only leave an empty
  // line.
  if (stream_column_ != 1 &&
      (length > kPendingColumn - stream_column_ || length > kMaxFittedText)) {
    out += "\r\n";
    stream_column_ = 1;
  }
  for (char c : text) {
    // The wrap waits for a further character. A text that exactly fills the line leaves the column
    // pending, so a line end after it gives one CR LF, not two.
    if (stream_column_ == kPendingColumn) {
      out += "\r\n";
      stream_column_ = 1;
    }
    out += c;
    ++stream_column_;
  }
  if (line_end) {
    out += "\r\n";
    stream_column_ = 1;
  }
  platform_.teletype->Write(out);
}

std::optional<Key> Console::NextKey(milliseconds timeout) {
  if (!unread_.empty()) {
    Key key = unread_.front();
    unread_.pop_front();
    return key;
  }
  return platform_.keys->NextKey(timeout);
}

std::string Console::PollKey() {
  // True only when the last poll came back empty and the screen's revision has not changed since.
  // An empty idle_revision_ equals no revision.
  const bool spinning = idle_revision_ == screen_.revision();
  if (!HoldsReportedKey()) Present();
  for (;;) {
    // Spinning, with no key held back: the port may wait until a key comes.
    std::optional<Key> key = spinning && unread_.empty()
                                 ? platform_.keys->NextKeyWhileIdle(kIdlePollWait)
                                 : NextKey(spinning ? kIdlePollWait : kNoWait);
    if (!key || key->kind == KeyKind::kNoCode) {
      idle_revision_ = screen_.revision();
      return "";
    }
    idle_revision_.reset();
    switch (key->kind) {
      case KeyKind::kCharacter:
        return std::string(1, static_cast<char>(key->code));
      case KeyKind::kExtended:
        // The braces build the string from two characters, so the leading zero is kept. Code 72
        // gives a string of length 2.
        return std::string{'\0', static_cast<char>(key->code)};
      case KeyKind::kBreak:
      case KeyKind::kNoCode:
        continue;  // the break key is dropped; the next waiting key counts
    }
  }
}

Key Console::ReadKey() {
  Present();
  for (;;) {
    std::optional<Key> key = NextKey(kWaitForever);
    if (key && key->kind != KeyKind::kNoCode) return *key;
  }
}

std::string Console::WaitKey() {
  const Key key = ReadKey();
  if (key.kind == KeyKind::kCharacter) return std::string(1, static_cast<char>(key.code));
  return std::string(1, '\0');
}

Console::TimePoint Console::Now() const { return platform_.keys->Now(); }

bool Console::WaitForKeyUntil(TimePoint deadline) {
  bool presented = false;
  for (;;) {
    if (HoldsReportedKey()) return true;
    const TimePoint now = Now();
    if (now >= deadline) return false;
    if (!presented) {
      Present();
      presented = true;
    }
    // Rounded up, so that the wait never ends just short of the deadline and
    // turns into a string of zero-length polls.
    if (std::optional<Key> key =
            platform_.keys->NextKey(std::chrono::ceil<milliseconds>(deadline - now))) {
      // Read straight from the platform, because NextKey would hand back a key already held here.
      // Adding at the back keeps the order typed.
      unread_.push_back(*key);
    }
  }
}

bool Console::HoldsReportedKey() const {
  return std::any_of(unread_.begin(), unread_.end(), PollReports);
}

std::optional<Key> Console::ReadWaitingKey() {
  for (;;) {
    std::optional<Key> key = NextKey(kNoWait);
    if (!key) return std::nullopt;
    if (key->kind != KeyKind::kNoCode) return key;
  }
}

void Console::UnreadKey(Key key) { unread_.push_front(key); }

void Console::ShowCursor(CursorShape shape) {
  // With a wrap pending the column lies past the edge, so the cursor is shown on the last cell.
  const int column = screen_.pending() ? kColumns : screen_.column();
  cursor_ = CursorView{true, screen_.row(), column, shape};
}

void Console::HideCursor() { cursor_.visible = false; }

void Console::Bell() {
  Present();
  platform_.display->Bell();
}

void Console::Present() { platform_.display->Present(screen_, cursor_); }

void Console::WriteTeletype(std::string_view text) {
  if (writes_to_stream()) {
    platform_.teletype->Write(text);
    return;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a CR directly followed by LF within the same text is a line end; a lone CR or LF goes
    // to the screen as a character.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      screen_.LineEnd(attribute_);
      ++i;
    } else {
      screen_.PutCharacter(static_cast<std::uint8_t>(text[i]), attribute_);
    }
  }
}

void Console::StopProgram() {
  unread_.clear();
  platform_.keys->Discard();
  WriteTeletype("*Break*");
  CloseRun();
}

void Console::StopWithError(SourceLocation where) {
  const std::string message =
      "Illegal function call in module KEYLEX20 at address " + DescribeAddress(where);
  WriteTeletype("\r\n" + message + "\r\n");
  // CloseRun always leaves by throwing. The exception is caught by reference and rethrown, so the
  // status and message set here travel on with it.
  try {
    CloseRun();
  } catch (ProgramEnd& end) {
    end.status = 1;
    end.message = message;
    throw;
  }
}

void Console::CloseRun() {
  if (!redirected()) {
    WriteTeletype("\r\nHit any key to return to system");
    Present();
    // The pause comes before the discard, so keys typed during it are dropped too and the prompt
    // needs a fresh key.
    std::this_thread::sleep_for(kClosingPause);
    unread_.clear();
    platform_.keys->Discard();
    try {
      ReadKey();
    } catch (const EndOfInput&) {
      // The terminal went away: end all the same.
    }
    WriteTeletype("\r\n");
  }
  // Carries status 0 and no message; StopWithError fills in its own.
  throw ProgramEnd{};
}

void Console::EndRun() {
  if (screen_.function_key_line()) screen_.SetFunctionKeyLine(false, attribute_);
  cursor_ = CursorView{true, screen_.row(), screen_.pending() ? kColumns : screen_.column(),
                       CursorShape::kUnderline};
  Present();
}

}  // namespace keylex
