// Standard input and output of the command line, on file descriptors: lines
// read through one bounded buffer, and output that stops at the first write
// that fails, with the reason.
#ifndef KEYLEX_SHELL_COMMAND_IO_H_
#define KEYLEX_SHELL_COMMAND_IO_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace keylex {

// Reads lines from a descriptor. A line longer than `longest` bytes is never
// stored: it is reported as overlong and read on to its end. The last line may
// lack its newline. Memory: one buffer of a fixed size, whatever the input.
class LineReader {
 public:
  LineReader(int fd, std::size_t longest);

  enum class Got { kLine, kOverlong, kEnd };
  // The next line, without its newline, valid until the next call. Throws
  // SearchError ("cannot read standard input: REASON") when a read fails.
  Got Next(std::string_view& line);
  // Whether the next line is already read, so that Next() will not wait.
  bool HasBufferedLine() const;
  // The number of the line Next() gave last, from 1.
  std::size_t line_number() const { return line_number_; }

 private:
  bool Fill();  // false at the end of the input

  int fd_;
  std::size_t longest_;
  std::unique_ptr<char[]> buffer_;
  std::size_t begin_ = 0, end_ = 0;
  std::size_t line_number_ = 0;
  bool at_end_ = false;
};

// Output gathered in a buffer and written in large pieces. Every failed write
// throws SearchError ("cannot write the output: REASON"), from Write() once the
// buffer is full or from Flush(); nothing is written after it.
class OutputWriter {
 public:
  explicit OutputWriter(int fd) : fd_(fd) {}
  void Write(std::string_view text);
  void Flush();

 private:
  int fd_;
  std::string pending_;
};

// Writes all of `text` to `fd` as far as it can: for messages, whose loss
// cannot itself be reported.
void WriteMessage(int fd, std::string_view text);

}  // namespace keylex

#endif  // KEYLEX_SHELL_COMMAND_IO_H_
