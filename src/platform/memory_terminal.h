// An in-memory terminal for tests: scripted keys in, the screen as last shown,
// the cursor, bells and the redirected stream out. MakePlatform() hands out a
// Platform whose parts forward to this object, which must outlive it.
#ifndef KEYLEX_PLATFORM_MEMORY_TERMINAL_H_
#define KEYLEX_PLATFORM_MEMORY_TERMINAL_H_

#include <deque>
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
  // When the script is used up, a waiting read throws EndOfInput; reads that
  // do not wait report no key a hundred times in a row, then throw too.
  bool script_empty() const { return script_.empty(); }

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
  using Entry = std::variant<Key, PauseMarker>;

  std::deque<Entry> script_;
  TextScreen shown_;
  CursorView cursor_;
  int bells_ = 0;
  int presents_ = 0;
  int discards_ = 0;
  std::string stream_;
};

}  // namespace keylex

#endif  // KEYLEX_PLATFORM_MEMORY_TERMINAL_H_
