// The display's side of the events that the key reader relays while the
// program waits for a key: implemented by the display, called by the key
// source from the thread that runs the program. The session that catches the
// signals only reports them (TtySession::TakeEvents), so the dependencies
// point one way: display -> session, key source -> session and this.
#ifndef KEYLEX_PLATFORM_TERMINAL_SCREEN_EVENTS_H_
#define KEYLEX_PLATFORM_TERMINAL_SCREEN_EVENTS_H_

#include <chrono>
#include <optional>

namespace keylex {

class ScreenEvents {
 public:
  using Clock = std::chrono::steady_clock;
  virtual ~ScreenEvents() = default;
  // When the display next has to redraw by itself (the software blink), if ever.
  virtual std::optional<Clock::time_point> NextRedraw() const = 0;
  // Called at or after NextRedraw().
  virtual void Redraw(Clock::time_point now) = 0;
  // The terminal changed size.
  virtual void Resized() = 0;
  // The run continues after a stop: the terminal was handed back meanwhile.
  virtual void Resumed() = 0;
};

}  // namespace keylex

#endif  // KEYLEX_PLATFORM_TERMINAL_SCREEN_EVENTS_H_
