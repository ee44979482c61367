// Redirected standard input and output: bytes in as ordinary characters, the
// teletype stream out, and a display for when there is no terminal at all.
#ifndef KEYLEX_PLATFORM_STREAMS_STREAM_IO_H_
#define KEYLEX_PLATFORM_STREAMS_STREAM_IO_H_

#include "console/terminal.h"

namespace keylex {

// One ordinary character per byte read from `fd`. The end of the input (also
// a read error, or a descriptor that poll() cannot watch) throws EndOfInput.
// `wake_fd` (or -1), when readable, makes a waiting read return with no key so
// that signals are seen; the caller drains it.
class ByteKeySource : public KeySource {
 public:
  explicit ByteKeySource(int fd, int wake_fd = -1) : fd_(fd), wake_fd_(wake_fd) {}
  std::optional<Key> NextKey(std::chrono::milliseconds timeout) override;
  void Discard() override;

 private:
  bool Fill(int timeout_ms);
  int fd_;
  int wake_fd_;
  unsigned char buffer_[4096];
  int start_ = 0;
  int end_ = 0;
  bool at_end_ = false;
};

// Writes the stream to `fd` at once, as it comes. CR and LF pass as they are;
// with `utf8` every other code becomes the UTF-8 form of its code page 437
// glyph (so no control byte of typed text reaches the stream raw), without it
// the codes are written as they are.
class FdTeletype : public Teletype {
 public:
  explicit FdTeletype(int fd, bool utf8) : fd_(fd), utf8_(utf8) {}
  void Write(std::string_view bytes) override;

 private:
  int fd_;
  bool utf8_;
};

// Appends the UTF-8 form of `c` to `out`.
void AppendUtf8(char32_t c, std::string& out);

// No display at all: the model is kept, nothing is shown.
class NullDisplay : public Display {
 public:
  void Present(const TextScreen&, const CursorView&) override {}
  void Bell() override {}
};

// Writes all of `bytes` to `fd`, retrying on interruption; false on failure.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace keylex

#endif  // KEYLEX_PLATFORM_STREAMS_STREAM_IO_H_
