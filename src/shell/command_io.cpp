// Bounded line reading and checked writing on raw descriptors: std::iostream
// reports neither why a read failed nor why a write did.
#include "shell/command_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "search/phone_number.h"

namespace keylex {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

// Writes all of `text`; the errno of the failure, or 0.
int WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t wrote = write(fd, text.data(), text.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd wait = {fd, POLLOUT, 0};
      poll(&wait, 1, -1);
      continue;
    }
    if (wrote < 0) return errno;
    if (wrote == 0) return EIO;
    text.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return 0;
}

}  // namespace

LineReader::LineReader(int fd, std::size_t longest)
    : fd_(fd), longest_(longest), buffer_(new char[kBufferSize]) {}

bool LineReader::Fill() {
  if (at_end_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  while (true) {
    const ssize_t got = read(fd_, buffer_.get() + end_, kBufferSize - end_);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd wait = {fd_, POLLIN, 0};
      poll(&wait, 1, -1);
      continue;
    }
    if (got < 0) {
      throw SearchError(std::string("cannot read standard input: ") + std::strerror(errno));
    }
    if (got == 0) at_end_ = true;
    end_ += static_cast<std::size_t>(got);
    return got > 0;
  }
}

bool LineReader::HasBufferedLine() const {
  return std::memchr(buffer_.get() + begin_, '\n', end_ - begin_) != nullptr;
}

LineReader::Got LineReader::Next(std::string_view& line) {
  bool overlong = false;
  std::size_t scanned = 0;  // bytes of the buffered text known to hold no newline
  while (true) {
    const char* start = buffer_.get() + begin_;
    const auto* newline =
        static_cast<const char*>(std::memchr(start + scanned, '\n', end_ - begin_ - scanned));
    if (newline != nullptr || (at_end_ && end_ > begin_)) {
      const std::size_t length =
          newline ? static_cast<std::size_t>(newline - start) : end_ - begin_;
      begin_ += length + (newline ? 1 : 0);
      ++line_number_;
      if (overlong || length > longest_) return Got::kOverlong;
      line = std::string_view(start, length);
      return Got::kLine;
    }
    if (at_end_) {
      if (!overlong) return Got::kEnd;
      ++line_number_;  // an overlong last line without a newline
      return Got::kOverlong;
    }
    scanned = end_ - begin_;
    if (scanned > longest_) {  // drop what is read of the line: it is too long anyway
      overlong = true;
      begin_ = end_ = scanned = 0;
    }
    Fill();
  }
}

void OutputWriter::Write(std::string_view text) {
  pending_.append(text);
  if (pending_.size() >= kBufferSize) Flush();
}

void OutputWriter::Flush() {
  const int error = WriteAll(fd_, pending_);
  pending_.clear();
  if (error != 0) {
    throw SearchError(std::string("cannot write the output: ") + std::strerror(error));
  }
}

void WriteMessage(int fd, std::string_view text) { WriteAll(fd, text); }

}  // namespace keylex
