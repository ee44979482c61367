// The seam between the console and the machine it runs on: a Display that shows
// the text screen, a KeySource that delivers PC keys, and a Teletype for
// redirected standard output. The console owns this port; each folder under
// platform/ implements it (terminal/, the real terminal; streams/, redirected
// streams; memory/, the in-memory one that tests drive) and the console never
// includes platform/.
#ifndef KEYLEX_CONSOLE_TERMINAL_H_
#define KEYLEX_CONSOLE_TERMINAL_H_

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "console/key.h"
#include "console/text_screen.h"

namespace keylex {

enum class CursorShape { kUnderline, kHalfBlock };

struct CursorView {
  bool visible = false;
  int row = 1;     // 1-25
  int column = 1;  // 1-80 while visible
  CursorShape shape = CursorShape::kUnderline;
  friend bool operator==(const CursorView&, const CursorView&) = default;
};

class Display {
 public:
  virtual ~Display() = default;
  // Brings the display up to date with `screen` and the cursor, sending only
  // what changed since the last call. Returns when the output has been written.
  virtual void Present(const TextScreen& screen, const CursorView& cursor) = 0;
  // Sounds the bell; neither the cursor nor the screen changes.
  virtual void Bell() = 0;
};

// Thrown by a KeySource when its input is exhausted (redirected standard input
// at its end, a hung-up terminal): the run ends quietly, as at its normal end.
class EndOfInput : public std::runtime_error {
 public:
  EndOfInput() : std::runtime_error("end of input") {}
};

class KeySource {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~KeySource() = default;
  // The next key, waiting at most `timeout` for one; a negative timeout waits
  // for ever, zero does not wait. std::nullopt when no key came in time. Keys
  // without a code are returned too (Key::NoCode()): dropping them is the
  // console's rule. Throws EndOfInput when no key can ever come.
  virtual std::optional<Key> NextKey(std::chrono::milliseconds timeout) = 0;
  // The wait of a caller that polls again and again with nothing drawn between
  // its polls (Console::PollKey spinning): as NextKey, but a port may wait
  // longer than `timeout`, up to the next key, since the caller does nothing
  // between two empty polls that could be seen.
  virtual std::optional<Key> NextKeyWhileIdle(std::chrono::milliseconds timeout) {
    return NextKey(timeout);
  }
  // Discards every key that is waiting (type-ahead), without waiting.
  virtual void Discard() = 0;
  // The time on the clock that NextKey's timeouts run on: the steady clock,
  // or a clock of the source's own (the in-memory terminal's, which moves only
  // while a read waits).
  virtual TimePoint Now() const { return std::chrono::steady_clock::now(); }
};

class Teletype {
 public:
  virtual ~Teletype() = default;
  // Sends bytes to redirected standard output as they are.
  virtual void Write(std::string_view bytes) = 0;
};

// No usable display can be had (for example TERM=dumb on a terminal). The
// message is for standard error.
class PlatformError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Everything the console runs on. `teletype` is null when standard output is
// the display. `redirected` is true when standard input or output is not the
// terminal (the closing steps of a stop are then left out).
struct Platform {
  std::unique_ptr<Display> display;
  std::unique_ptr<KeySource> keys;
  std::unique_ptr<Teletype> teletype;
  bool redirected = false;
};

}  // namespace keylex

#endif  // KEYLEX_CONSOLE_TERMINAL_H_
