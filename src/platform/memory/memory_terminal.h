// An in-memory terminal for tests: scripted keys in, the screen as last shown,
// the cursor, bells and the redirected stream out, on a clock of its own that
// moves only while a read waits (so timed screens are tested in no time).
// MakePlatform() hands out a Platform whose parts forward to this object, which
// must outlive it.
#ifndef KEYLEX_PLATFORM_MEMORY_MEMORY_TERMINAL_H_
#define KEYLEX_PLATFORM_MEMORY_MEMORY_TERMINAL_H_

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include "console/terminal.h"

namespace keylex {

class MemoryTerminal {
 public:
  // Every scripted key is waiting (typed ahead) until a pause marker: a read
  // that must not wait stops at the marker, a waiting read goes past it.
  void Type(std::string_view characters);  // one ordinary character per byte
  void Press(Key key);
  void Pause();
  // The keys scripted after this come `length` later on the terminal's clock.
  // A read that may wait that long sees them arrive (the clock moves on by the
  // delay); one that may wait less finds nothing, the clock moves on by its
  // timeout and the rest of the delay is left for the next read. A hundred
  // reads in a row that do not wait, during a delay, throw EndOfInput (a
  // busy loop, which on this clock would never see the delay end).
  void Delay(std::chrono::milliseconds length);
  // The run is held up here (stopped, say): the read that comes to this point
  // returns no key `length` later, whatever its timeout.
  void Stall(std::chrono::milliseconds length);
  // When the script is used up, a waiting read throws EndOfInput; reads that
  // do not wait report no key a hundred times in a row, then throw too. A
  // timed read that finds no key (script used up, or a pause marker) moves the
  // clock on by its whole timeout.
  bool script_empty() const { return script_.empty(); }

  // How far the terminal's clock has moved since the terminal was made.
  std::chrono::milliseconds elapsed() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(now_ - kStart);
  }
  // Called after every Present, with shown() already up to date.
  void OnPresent(std::function<void()> observer) { on_present_ = std::move(observer); }

  // A Platform on this terminal. With `stream_output`, WriteText/WriteLine go
  // to stream() instead of the screen. `redirected` leaves out the closing steps
  // of a stop.
  Platform MakePlatform(bool stream_output = false, bool redirected = false);

  const TextScreen& shown() const { return shown_; }
  const CursorView& cursor() const { return cursor_; }
  int bells() const { return bells_; }
  int presents() const { return presents_; }
  int discards() const { return discards_; }
  const std::string& stream() const { return stream_; }
  // Keys left in the script (pause markers not counted).
  int keys_left() const;

 private:
  friend class MemoryDisplay;
  friend class MemoryKeys;
  friend class MemoryTeletype;
  struct PauseMarker {};
  struct DelayMarker {
    std::chrono::milliseconds length;
  };
  struct StallMarker {
    std::chrono::milliseconds length;
  };
  using Entry = std::variant<Key, PauseMarker, DelayMarker, StallMarker>;
  static constexpr std::chrono::steady_clock::time_point kStart{};

  std::deque<Entry> script_;
  std::chrono::steady_clock::time_point now_ = kStart;
  std::function<void()> on_present_;
  TextScreen shown_;
  CursorView cursor_;
  int bells_ = 0;
  int presents_ = 0;
  int discards_ = 0;
  std::string stream_;
};

}  // namespace keylex

#endif  // KEYLEX_PLATFORM_MEMORY_MEMORY_TERMINAL_H_
