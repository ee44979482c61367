// Waiting for keys on the terminal or redirected input, with the self-pipe.
#include "platform/terminal/tty_keys.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string_view>
#include <utility>

namespace keylex {
namespace {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;

std::optional<TimePoint> Earliest(std::optional<TimePoint> a, std::optional<TimePoint> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

// The poll() timeout that wakes at `wake` (rounded up, so that the wake-up is
// never early and never spins), or -1 to wait for ever.
int PollMilliseconds(std::optional<TimePoint> wake, TimePoint now) {
  if (!wake) return -1;
  if (*wake <= now) return 0;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*wake - now).count();
  return wait > INT_MAX ? INT_MAX : static_cast<int>(wait);
}

std::optional<TimePoint> Until(std::chrono::milliseconds timeout, TimePoint now) {
  if (timeout.count() < 0) return std::nullopt;
  return now + timeout;
}

// When the display wants to redraw by itself, if ever.
std::optional<TimePoint> ScreenWake(const ScreenEvents* screen) {
  return screen != nullptr ? screen->NextRedraw() : std::nullopt;
}

void ServeScreen(ScreenEvents* screen, TimePoint now) {
  if (screen == nullptr) return;
  if (auto wake = screen->NextRedraw(); wake && *wake <= now) screen->Redraw(now);
}

// Drains the session's events and tells the display of a resume (which
// repaints whatever the size) or else a resize. Returns the break keys.
int RelayEvents(TtySession& session, ScreenEvents* screen) {
  const TtySession::Events events = session.TakeEvents();
  if (screen != nullptr) {
    if (events.resumed) {
      screen->Resumed();
    } else if (events.resized) {
      screen->Resized();
    }
  }
  return events.breaks;
}

// Long enough to resolve whatever the decoder holds.
constexpr std::chrono::hours kFarFuture{24};

// How old a look at the terminal may be for a NextKey that does not wait to
// answer from it.
constexpr std::chrono::milliseconds kFreshLook{1};

}  // namespace

TtyKeySource::TtyKeySource(std::shared_ptr<TtySession> session, int fd, KeyTable table, bool utf8)
    : session_(std::move(session)), fd_(fd), decoder_(std::move(table), utf8) {}

void TtyKeySource::TakeDecoded() {
  keys_.insert(keys_.end(), decoded_.begin(), decoded_.end());
  decoded_.clear();
}

void TtyKeySource::Read(Clock::time_point now) {
  char buffer[4096];
  const ssize_t n = read(fd_, buffer, sizeof buffer);
  if (n > 0) {
    if (static_cast<std::size_t>(n) < sizeof buffer) {
      drained_at_ = now;
    } else {
      drained_at_.reset();
    }
    decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), now, decoded_);
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    // A hang-up: what is held back is all there will be.
    at_end_ = true;
    decoder_.Timeout(now + kFarFuture, decoded_);
  }
  TakeDecoded();
}

std::optional<Key> TtyKeySource::NextKey(std::chrono::milliseconds timeout) {
  const std::optional<TimePoint> until = Until(timeout, Clock::now());
  for (;;) {
    if (!keys_.empty()) {
      const Key key = keys_.front();
      keys_.pop_front();
      return key;
    }
    if (at_end_) throw EndOfInput();

    TimePoint now = Clock::now();
    if (timeout.count() == 0 && drained_at_ && now - *drained_at_ < kFreshLook) {
      decoder_.Timeout(now, decoded_);
      TakeDecoded();
      ServeScreen(screen_, now);
      if (keys_.empty()) return std::nullopt;
      continue;
    }
    const std::optional<TimePoint> wake =
        Earliest(Earliest(until, decoder_.Deadline()), ScreenWake(screen_));
    pollfd fds[2] = {{fd_, POLLIN, 0}, {session_->wake_fd(), POLLIN, 0}};
    const int ready = poll(fds, 2, PollMilliseconds(wake, now));
    now = Clock::now();
    if (ready >= 0 && fds[0].revents == 0) drained_at_ = now;
    if (ready > 0) {
      // Bytes already waiting were typed before the break that woke us too:
      // they come first, so that a line typed and then broken off shows.
      if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) Read(now);
      if ((fds[0].revents & POLLNVAL) != 0) at_end_ = true;
      if ((fds[1].revents & POLLIN) != 0) {
        for (int breaks = RelayEvents(*session_, screen_); breaks > 0; --breaks)
          keys_.push_back(Key::Break());
      }
    }
    decoder_.Timeout(now, decoded_);
    TakeDecoded();
    ServeScreen(screen_, now);
    if (keys_.empty() && !at_end_ && until && now >= *until) return std::nullopt;
  }
}

std::optional<Key> TtyKeySource::NextKeyWhileIdle(std::chrono::milliseconds) {
  return NextKey(std::chrono::milliseconds(-1));
}

void TtyKeySource::Discard() {
  keys_.clear();
  drained_at_.reset();
  tcflush(fd_, TCIFLUSH);
  decoder_.Timeout(Clock::now() + kFarFuture, decoded_);
  decoded_.clear();
  RelayEvents(*session_, screen_);  // breaks typed ahead go too; resizes are served
}

RedirectedKeySource::RedirectedKeySource(std::shared_ptr<TtySession> session, int fd)
    : session_(std::move(session)), bytes_(fd, session_->wake_fd()) {}

std::optional<Key> RedirectedKeySource::NextKey(std::chrono::milliseconds timeout) {
  const std::optional<TimePoint> until = Until(timeout, Clock::now());
  for (;;) {
    breaks_ += RelayEvents(*session_, screen_);
    if (breaks_ > 0) {
      --breaks_;
      return Key::Break();
    }
    TimePoint now = Clock::now();
    ServeScreen(screen_, now);
    const std::optional<TimePoint> wake = Earliest(until, ScreenWake(screen_));
    // Returns with no key when the self-pipe is readable; the loop drains it.
    if (std::optional<Key> key =
            bytes_.NextKey(std::chrono::milliseconds(PollMilliseconds(wake, now)))) {
      return key;
    }
    now = Clock::now();
    if (until && now >= *until) {
      breaks_ += RelayEvents(*session_, screen_);
      if (breaks_ == 0) return std::nullopt;
    }
  }
}

void RedirectedKeySource::Discard() {
  bytes_.Discard();
  RelayEvents(*session_, screen_);
  breaks_ = 0;
}

}  // namespace keylex
