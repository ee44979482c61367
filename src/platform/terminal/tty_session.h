// The run's hold on the terminal device: its modes (saved, raw for the run,
// restored byte for byte), the signal handlers and the self-pipe through which
// signals reach the key reader, and the hand-back that a fatal signal writes.
// Signal handlers need process-wide state, so only one session can be open at
// a time; everything else reaches it through this object. The session knows
// nothing of the display: it reports what the signals left (TakeEvents), and
// the key reader, which drains them, tells the display.
#ifndef KEYLEX_PLATFORM_TERMINAL_TTY_SESSION_H_
#define KEYLEX_PLATFORM_TERMINAL_TTY_SESSION_H_

#include <cstddef>
#include <string_view>

namespace keylex {

class TtySession {
 public:
  // Takes hold of `display_fd` (the terminal shown on) and `key_fd` (the
  // terminal keys are read from, or -1 when keys come from elsewhere; it may be
  // the same device). Saves their modes and installs the signal handlers;
  // changes no mode yet. `owns_display_fd`: close it at the end. Throws
  // PlatformError when the self-pipe cannot be made.
  TtySession(int display_fd, int key_fd, bool owns_display_fd);
  // Restores the modes (if still changed), removes the handlers, closes.
  ~TtySession();
  TtySession(const TtySession&) = delete;
  TtySession& operator=(const TtySession&) = delete;

  int display_fd() const { return display_fd_; }
  // Readable whenever a signal has left an event; TakeEvents() drains it.
  int wake_fd() const;

  // Puts the terminals in the run's modes: the key terminal raw (no signal
  // keys, no canonical input, no echo, no flow control, no input translation
  // or stripping, no output processing, reads of at least one byte); a display
  // terminal that is not the key terminal keeps its signal keys but loses
  // echo, canonical input and output processing. Line settings (speed, size,
  // parity) are left as they are.
  void EnterRunModes();
  // Restores the saved modes exactly, after the output has drained.
  void RestoreModes();

  // What a fatal signal or a stop writes to the display before restoring the
  // modes. At most kMaxResetLength bytes are kept.
  static constexpr std::size_t kMaxResetLength = 512;
  void SetReset(std::string_view bytes);

  // True while the run is stopped or continues in the background: the
  // terminal is not ours to draw on.
  bool suspended() const;

  // What the signals left since the last TakeEvents().
  struct Events {
    int breaks = 0;        // SIGINTs: break keys
    bool resized = false;  // SIGWINCH
    bool resumed = false;  // the run continued after a stop
  };
  // Drains the self-pipe without waiting.
  Events TakeEvents();

 private:
  int display_fd_;
  int key_fd_;
  bool owns_display_fd_;
};

}  // namespace keylex

#endif  // KEYLEX_PLATFORM_TERMINAL_TTY_SESSION_H_
