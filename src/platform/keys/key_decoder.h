// Turns the bytes a terminal sends into PC keys. Pure: it is fed bytes and told
// the time, so every sequence and the Esc timeout can be tested without a
// terminal. The sequences it knows come from a KeyTable (key_table.h).
#ifndef KEYLEX_PLATFORM_KEYS_KEY_DECODER_H_
#define KEYLEX_PLATFORM_KEYS_KEY_DECODER_H_

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key.h"
#include "platform/keys/key_table.h"

namespace keylex {

class KeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;

  // How long a lone Esc (or an unfinished sequence) is held back waiting for
  // the bytes that would make it a longer key.
  static constexpr std::chrono::milliseconds kEscTimeout{50};

  explicit KeyDecoder(KeyTable table, bool utf8 = true,
                      std::chrono::milliseconds esc_timeout = kEscTimeout);

  // Feeds bytes that arrived at `now`; appends every key they complete to `out`
  // in order. Bytes that may still begin a longer sequence are held back.
  void Feed(std::string_view bytes, Clock::time_point now, std::vector<Key>& out);

  // When bytes are held back, the time by which Timeout() should be called:
  // the timeout after the last byte that arrived, so a sequence that comes in
  // pieces over a slow link still decodes as one key.
  std::optional<Clock::time_point> Deadline() const;

  // Tells the decoder the time: bytes held back past their deadline are
  // resolved (a lone Esc becomes character 27, an unfinished sequence is
  // swallowed), and the keys appended to `out`.
  void Timeout(Clock::time_point now, std::vector<Key>& out);

 private:
  // Emits every key that the held bytes complete; with `final` (the deadline
  // has passed) every held byte is resolved.
  void Drain(bool final, std::vector<Key>& out);

  KeyTable table_;
  bool utf8_;
  std::chrono::milliseconds esc_timeout_;
  std::string held_;                // the beginning of one unfinished key
  Clock::time_point held_since_{};  // when the last of held_ arrived
  bool swallowing_ = false;         // inside an over-long sequence, up to its final byte
};

}  // namespace keylex

#endif  // KEYLEX_PLATFORM_KEYS_KEY_DECODER_H_
