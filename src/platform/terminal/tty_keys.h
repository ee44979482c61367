// Key sources for a run on a real terminal. Both wait in poll() on their input
// and on the session's self-pipe, so waiting costs no CPU, a SIGINT becomes the
// break key at the next read, and resizes, resumes and the display's software
// blink are served while the program waits for a key: the session reports
// the signals' events, the key source tells the display (set_screen).
#ifndef KEYLEX_PLATFORM_TERMINAL_TTY_KEYS_H_
#define KEYLEX_PLATFORM_TERMINAL_TTY_KEYS_H_

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "console/terminal.h"
#include "platform/keys/key_decoder.h"
#include "platform/streams/stream_io.h"
#include "platform/terminal/screen_events.h"
#include "platform/terminal/tty_session.h"

namespace keylex {

// Keys typed on terminal `fd`, which the session has put in raw mode: its
// bytes go through a KeyDecoder. End of file or a hang-up on the terminal
// throws EndOfInput once the keys already read are taken.
class TtyKeySource : public KeySource {
 public:
  TtyKeySource(std::shared_ptr<TtySession> session, int fd, KeyTable table, bool utf8);

  std::optional<Key> NextKey(std::chrono::milliseconds timeout) override;
  // Waits for the next key however long it takes: the caller draws nothing
  // between its empty polls, and what the terminal needs meanwhile (a resize,
  // a resume, the software blink, a break) is served here as in NextKey.
  std::optional<Key> NextKeyWhileIdle(std::chrono::milliseconds timeout) override;
  // Drops decoded keys, bytes held by the decoder and the terminal's unread
  // input, and breaks not yet taken.
  void Discard() override;

  // The display to tell of resizes, resumes and redraws; null for none.
  void set_screen(ScreenEvents* screen) { screen_ = screen; }

 private:
  using Clock = KeyDecoder::Clock;
  void Read(Clock::time_point now);
  // Moves what the decoder produced into keys_.
  void TakeDecoded();

  std::shared_ptr<TtySession> session_;
  ScreenEvents* screen_ = nullptr;
  int fd_;
  KeyDecoder decoder_;
  std::deque<Key> keys_;      // decoded, in order
  std::vector<Key> decoded_;  // the decoder's output before it joins keys_
  bool at_end_ = false;
  // When the terminal was last seen with no input left: a poll that found
  // none, or a read that took all there was. A NextKey that does not wait,
  // asked within kFreshLook of it, answers from that look without asking the
  // terminal again (the screens that poll ask right after every key they
  // draw); a key typed since is read at the next wait, at once.
  std::optional<Clock::time_point> drained_at_;
};

// Keys from redirected standard input `fd`, one ordinary character per byte
// (ByteKeySource), while the display is on a terminal.
class RedirectedKeySource : public KeySource {
 public:
  RedirectedKeySource(std::shared_ptr<TtySession> session, int fd);

  std::optional<Key> NextKey(std::chrono::milliseconds timeout) override;
  void Discard() override;

  void set_screen(ScreenEvents* screen) { screen_ = screen; }

 private:
  std::shared_ptr<TtySession> session_;
  ScreenEvents* screen_ = nullptr;
  ByteKeySource bytes_;
  int breaks_ = 0;
};

}  // namespace keylex

#endif  // KEYLEX_PLATFORM_TERMINAL_TTY_KEYS_H_
