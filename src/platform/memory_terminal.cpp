// The in-memory terminal's display, key source and stream.
#include "platform/memory_terminal.h"

namespace keylex {

// Replays scripted input to the program and records what it sends back, without a real terminal.
// The three adapters hold only a reference to one MemoryTerminal, so platforms made from it share
// a single script and one set of records. Type, Press and Pause append to the script's back while
// NextKey and Discard consume its front.
class MemoryDisplay : public Display {
 public:
  explicit MemoryDisplay(MemoryTerminal& t) : t_(t) {}
  void Present(const TextScreen& screen, const CursorView& cursor) override {
    t_.shown_ = screen;
    t_.cursor_ = cursor;
    ++t_.presents_;
  }
  void Bell() override { ++t_.bells_; }

 private:
  MemoryTerminal& t_;
};

class MemoryKeys : public KeySource {
 public:
  explicit MemoryKeys(MemoryTerminal& t) : t_(t) {}
  // A negative timeout means wait: it skips markers and throws once the script is empty. Otherwise
  // each marker costs one empty read, so two pauses in a row give two.
  std::optional<Key> NextKey(std::chrono::milliseconds timeout) override {
    auto& script = t_.script_;
    while (!script.empty() && std::holds_alternative<MemoryTerminal::PauseMarker>(script.front())) {
      if (timeout.count() >= 0) {
        script.pop_front();  // the pause is over once a read has found nothing
        return std::nullopt;
      }
      script.pop_front();
    }
    if (script.empty()) {
      // An idle terminal for a while, then a hang-up: a loop that polls for
      // ever still ends.
      if (timeout.count() >= 0 && ++idle_polls_ <= kIdlePollsBeforeHangUp) return std::nullopt;
      throw EndOfInput();
    }
    // The loop above removed leading markers, so the front holds a Key.
    Key key = std::get<Key>(script.front());
    script.pop_front();
    idle_polls_ = 0;
    return key;
  }
  // Stops at the first marker: A, B, pause, C leaves pause, C.
  void Discard() override {
    ++t_.discards_;
    auto& script = t_.script_;
    while (!script.empty() && std::holds_alternative<Key>(script.front())) script.pop_front();
  }

 private:
  static constexpr int kIdlePollsBeforeHangUp = 100;
  MemoryTerminal& t_;
  int idle_polls_ = 0;
};

class MemoryTeletype : public Teletype {
 public:
  explicit MemoryTeletype(MemoryTerminal& t) : t_(t) {}
  void Write(std::string_view bytes) override { t_.stream_.append(bytes); }

 private:
  MemoryTerminal& t_;
};

void MemoryTerminal::Type(std::string_view characters) {
  // The cast keeps bytes from 0x80 up positive where char is signed: 0xE9 gives 233.
  for (char c : characters) script_.emplace_back(Key::Character(static_cast<std::uint8_t>(c)));
}

void MemoryTerminal::Press(Key key) { script_.emplace_back(key); }

void MemoryTerminal::Pause() { script_.emplace_back(PauseMarker{}); }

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
  // A stream always implies redirected, but redirected alone adds no teletype.
  platform.redirected = redirected || stream_output;
  return platform;
}

}  // namespace keylex
