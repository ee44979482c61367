// The in-memory terminal's display, key source and stream.
#include "platform/memory/memory_terminal.h"

namespace keylex {

class MemoryDisplay : public Display {
 public:
  explicit MemoryDisplay(MemoryTerminal& t) : t_(t) {}
  void Present(const TextScreen& screen, const CursorView& cursor) override {
    t_.shown_ = screen;
    t_.cursor_ = cursor;
    ++t_.presents_;
    if (t_.on_present_) t_.on_present_();
  }
  void Bell() override { ++t_.bells_; }

 private:
  MemoryTerminal& t_;
};

class MemoryKeys : public KeySource {
 public:
  explicit MemoryKeys(MemoryTerminal& t) : t_(t) {}
  std::optional<Key> NextKey(std::chrono::milliseconds timeout) override {
    auto& script = t_.script_;
    const bool waits_for_ever = timeout.count() < 0;
    std::chrono::milliseconds left = timeout;  // of a timed read
    for (;;) {
      if (script.empty()) {
        // An idle terminal for a while, then a hang-up: a loop that polls for
        // ever still ends.
        if (!waits_for_ever && ++idle_polls_ <= kIdlePollsBeforeHangUp) return NothingCame(left);
        throw EndOfInput();
      }
      MemoryTerminal::Entry& front = script.front();
      if (std::holds_alternative<MemoryTerminal::PauseMarker>(front)) {
        script.pop_front();  // the pause is over once a read has found nothing
        if (!waits_for_ever) return NothingCame(left);
        continue;
      }
      if (auto* stall = std::get_if<MemoryTerminal::StallMarker>(&front)) {
        t_.now_ += stall->length;
        script.pop_front();
        return std::nullopt;
      }
      if (auto* delay = std::get_if<MemoryTerminal::DelayMarker>(&front)) {
        if (!waits_for_ever && left < delay->length) {
          // The clock stands still for reads that do not wait: a loop of them
          // would never see the delay end, so it ends as at a hang-up.
          if (left.count() > 0) {
            stalled_polls_ = 0;
          } else if (++stalled_polls_ > kIdlePollsBeforeHangUp) {
            throw EndOfInput();
          }
          delay->length -= left;
          return NothingCame(left);
        }
        t_.now_ += delay->length;
        if (!waits_for_ever) left -= delay->length;
        script.pop_front();
        continue;
      }
      const Key key = std::get<Key>(front);
      script.pop_front();
      idle_polls_ = 0;
      return key;
    }
  }
  void Discard() override {
    ++t_.discards_;
    auto& script = t_.script_;
    while (!script.empty() && std::holds_alternative<Key>(script.front())) script.pop_front();
  }
  TimePoint Now() const override { return t_.now_; }

 private:
  static constexpr int kIdlePollsBeforeHangUp = 100;

  // A timed read that found no key has waited out its time.
  std::optional<Key> NothingCame(std::chrono::milliseconds left) {
    t_.now_ += left;
    return std::nullopt;
  }

  MemoryTerminal& t_;
  int idle_polls_ = 0;     // empty reads since the script was used up
  int stalled_polls_ = 0;  // reads in a row that did not wait, during a delay
};

class MemoryTeletype : public Teletype {
 public:
  explicit MemoryTeletype(MemoryTerminal& t) : t_(t) {}
  void Write(std::string_view bytes) override { t_.stream_.append(bytes); }

 private:
  MemoryTerminal& t_;
};

void MemoryTerminal::Type(std::string_view characters) {
  for (char c : characters) script_.emplace_back(Key::Character(static_cast<std::uint8_t>(c)));
}

void MemoryTerminal::Press(Key key) { script_.emplace_back(key); }

void MemoryTerminal::Pause() { script_.emplace_back(PauseMarker{}); }

void MemoryTerminal::Delay(std::chrono::milliseconds length) {
  script_.emplace_back(DelayMarker{length});
}

void MemoryTerminal::Stall(std::chrono::milliseconds length) {
  script_.emplace_back(StallMarker{length});
}

int MemoryTerminal::keys_left() const {
  int count = 0;
  for (const Entry& e : script_) count += std::holds_alternative<Key>(e) ? 1 : 0;
  return count;
}

Platform MemoryTerminal::MakePlatform(bool stream_output, bool redirected) {
  Platform platform;
  platform.display = std::make_unique<MemoryDisplay>(*this);
  platform.keys = std::make_unique<MemoryKeys>(*this);
  if (stream_output) platform.teletype = std::make_unique<MemoryTeletype>(*this);
  platform.redirected = redirected || stream_output;
  return platform;
}

}  // namespace keylex
