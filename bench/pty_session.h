// The benchmarks' terminal: a program run on a pseudo-terminal whose output is
// rendered by libvterm, with every byte it wrote counted and time-stamped, and
// keys written to it at measured moments. Single-threaded; no I/O happens
// outside the calls below.
#ifndef KEYLEX_BENCH_PTY_SESSION_H_
#define KEYLEX_BENCH_PTY_SESSION_H_

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace keylex::bench {

using Clock = std::chrono::steady_clock;

// One cell as the terminal shows it, reduced to what a person can see: a blank
// keeps only its background, so a colour change under a blank is no change.
struct SeenCell {
  char32_t ch = U' ';
  std::uint32_t fg = 0;  // 0xRRGGBB
  std::uint32_t bg = 0;
  std::uint8_t attrs = 0;  // bold, underline, italic, blink, reverse, strike
  friend bool operator==(const SeenCell&, const SeenCell&) = default;
};

// Every cell of the screen, row by row.
using ScreenShot = std::vector<SeenCell>;

// Cells that differ between two shots of the same size.
int ChangedCells(const ScreenShot& before, const ScreenShot& after);

struct SpawnOptions {
  std::vector<std::string> argv;  // argv[0] is the program (found on PATH without a slash)
  int rows = 25;
  int columns = 80;
  // Puts the slave side in raw mode before the program starts (for `cat`,
  // which would otherwise see nothing until a line end, and echo twice).
  bool raw = false;
  std::string term = "xterm-256color";
  std::string locale = "C.UTF-8";
};

class PtySession {
 public:
  // Starts the program with the pseudo-terminal as its controlling terminal
  // and standard input, output and error. Throws std::runtime_error.
  explicit PtySession(const SpawnOptions& options);
  // Kills the program if it still runs and reaps it.
  ~PtySession();

  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  pid_t pid() const { return pid_; }
  Clock::time_point started() const { return started_; }

  // Writes `bytes` to the program's input; returns the moment just before the
  // write. Throws when the write fails.
  Clock::time_point Send(std::string_view bytes);
  // Sends the bytes libvterm would send for `key` in the terminal's current
  // modes (cursor keys in normal or application mode). `key` is a VTermKey.
  Clock::time_point SendKey(int key);

  // Reads and renders what the program wrote until `done` holds (checked
  // after every chunk read, and once before reading) or `timeout` passes.
  // Returns whether `done` held.
  bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  // Reads until nothing has come for `quiet`, or `limit` passes (false then).
  bool WaitQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit);
  // Reads for exactly `span`, rendering everything.
  void Drain(std::chrono::milliseconds span);
  // Reads, feeding libvterm one byte at a time and calling `after_byte` after
  // each, until it returns true (the rest of that chunk is then rendered at
  // once) or `timeout` passes. Returns whether `after_byte` returned true.
  bool FeedBytewise(const std::function<bool()>& after_byte, std::chrono::milliseconds timeout);

  // Resizes the pseudo-terminal (the program gets SIGWINCH) and libvterm.
  void Resize(int rows, int columns);

  // What the program has written so far, in bytes.
  std::uint64_t bytes_received() const { return bytes_received_; }
  // The moment the last chunk was rendered.
  Clock::time_point last_read() const { return last_read_; }
  // True once the program's side closed (it ended).
  bool hung_up() const { return hung_up_; }

  // The screen, 1-based rows and columns.
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  SeenCell Cell(int row, int column) const;
  // The characters of `length` cells from (row, column), blanks as spaces.
  std::u32string Text(int row, int column, int length) const;
  std::string TextUtf8(int row, int column, int length) const;
  // The whole row as UTF-8, trailing blanks removed.
  std::string Row(int row) const;
  // The rows down to the last one that is not blank, for diagnostics.
  std::string Dump() const;
  ScreenShot Shot() const;
  // The cursor, 1-based.
  int cursor_row() const;
  int cursor_column() const;

  // Waits for the program to end (closing nothing); returns the wait status,
  // or -1 if it has not ended within `timeout`.
  int WaitExit(std::chrono::milliseconds timeout);

 private:
  // Reads what is there, waiting at most `wait` for the first byte. Returns
  // the number of bytes read (0 on timeout or hang-up).
  // With `after_byte`, bytes are rendered one at a time until it returns true,
  // which sets `*stopped`.
  std::size_t ReadSome(std::chrono::milliseconds wait,
                       const std::function<bool()>* after_byte = nullptr,
                       bool* stopped = nullptr);
  static void OutputCallback(const char* bytes, std::size_t length, void* self);

  pid_t pid_ = -1;
  int master_ = -1;
  int rows_;
  int columns_;
  bool hung_up_ = false;
  bool reaped_ = false;
  int exit_status_ = 0;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string replies_;  // what libvterm would send back (key bytes, reports)
  std::uint64_t bytes_received_ = 0;
  Clock::time_point started_;
  Clock::time_point last_read_;
};

}  // namespace keylex::bench

#endif  // KEYLEX_BENCH_PTY_SESSION_H_
