// Redirected standard input and output.
#include "platform/streams/stream_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "tables/cp437.h"

namespace keylex {

bool ByteKeySource::Fill(int timeout_ms) {
  if (at_end_) return false;
  pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  const int count = poll(fds, wake_fd_ >= 0 ? 2 : 1, timeout_ms);
  if (count <= 0) return false;
  const short events = fds[0].revents;
  // An input that poll() cannot watch is at its end: polling it again would
  // return at once, for ever. An error or a hang-up is read, and the read
  // tells the end.
  if ((events & POLLNVAL) != 0) {
    at_end_ = true;
    return false;
  }
  if ((events & (POLLIN | POLLHUP | POLLERR)) == 0) return false;
  const ssize_t n = read(fd_, buffer_, sizeof buffer_);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  if (n <= 0) {
    at_end_ = true;
    return false;
  }
  start_ = 0;
  end_ = static_cast<int>(n);
  return true;
}

std::optional<Key> ByteKeySource::NextKey(std::chrono::milliseconds timeout) {
  if (start_ == end_) {
    Fill(static_cast<int>(timeout.count()));
    if (start_ == end_) {
      if (at_end_) throw EndOfInput();
      return std::nullopt;
    }
  }
  return Key::Character(buffer_[start_++]);
}

void ByteKeySource::Discard() {
  // Only what has already been read is type-ahead; the rest of a file or pipe
  // is keys still to come.
  start_ = end_;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void FdTeletype::Write(std::string_view bytes) {
  if (!utf8_) {
    WriteAll(fd_, bytes);
    return;
  }
  std::string out;
  out.reserve(bytes.size());
  for (char byte : bytes) {
    const auto code = static_cast<std::uint8_t>(byte);
    if (code == '\r' || code == '\n') {
      out += byte;
    } else {
      AppendUtf8(Cp437ToUnicode(code), out);
    }
  }
  WriteAll(fd_, out);
}

}  // namespace keylex
