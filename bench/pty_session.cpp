// The benchmarks' pseudo-terminal with libvterm on the master side.
#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "platform/streams/stream_io.h"

namespace keylex::bench {
namespace {

// Starts a program on a pseudo-terminal and plays the terminal's part for it. ReadSome is the one
// place that reads the master side: it feeds the bytes to libvterm, counts them and sends back any
// reply libvterm produced. The waiting methods call it in a loop against a deadline, so the screen
// changes only while one of them, or Send, is running. Cell turns libvterm's state into comparable
// values, on which the text, row and screen-shot methods are built.
std::uint32_t Rgb(const VTermScreen* screen, VTermColor colour) {
  vterm_screen_convert_color_to_rgb(screen, &colour);
  return (std::uint32_t{colour.rgb.red} << 16) | (std::uint32_t{colour.rgb.green} << 8) |
         colour.rgb.blue;
}

// Rounds down, so callers add 1 before polling: with 0.4 ms left, a timeout of 0 would make their
// loops spin until the deadline.
int Milliseconds(Clock::duration d) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

}  // namespace

int ChangedCells(const ScreenShot& before, const ScreenShot& after) {
  int changed = 0;
  // Stops at the end of the shorter shot, so surplus cells are not counted as changes.
  for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
    if (!(before[i] == after[i])) ++changed;
  }
  return changed;
}

PtySession::PtySession(const SpawnOptions& options)
    : rows_(options.rows), columns_(options.columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  // Built before the fork; the pointers borrow from `options`, which outlives the call to execvp.
  std::vector<char*> argv;
  for (const std::string& arg : options.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  // Raw modes are set before the program starts, so that no byte written to
  // it early meets the cooked line discipline.
  termios raw{};
  cfmakeraw(&raw);
  raw.c_cflag |= CREAD;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  cfsetspeed(&raw, B38400);

  // Taken before the fork, so times measured from started() include creating the process and
  // loading the program.
  started_ = Clock::now();
  pid_ = forkpty(&master_, nullptr, options.raw ? &raw : nullptr, &size);
  if (pid_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
  if (pid_ == 0) {
    setenv("TERM", options.term.c_str(), 1);
    setenv("LC_ALL", options.locale.c_str(), 1);
    setenv("LANG", options.locale.c_str(), 1);
    // An ignored signal stays ignored across exec, so the default is restored in case the
    // benchmark's own process ignores SIGPIPE.
    signal(SIGPIPE, SIG_DFL);
    execvp(argv[0], argv.data());
    // Reached only if execvp fails. _exit ends the child without running the parent's exit
    // handlers or flushing its copied stdio buffers.
    _exit(127);
  }
  // Keeps programs started later from inheriting this master, which would hold the terminal open
  // after this session closes it.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  // With a non-blocking master, a full input queue gives EAGAIN in Send, which can then read
  // output instead of deadlocking with a program that is itself blocked on writing.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  last_read_ = started_;

  vterm_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vterm_, 1);
  // libvterm keeps this pointer, so the object must stay at its address; the deleted copy
  // operations see to that.
  vterm_output_set_callback(vterm_, &PtySession::OutputCallback, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

PtySession::~PtySession() {
  // Once WaitExit has reaped the child, its pid may belong to another process and must not be
  // signalled.
  if (!reaped_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  if (vterm_ != nullptr) vterm_free(vterm_);
}

void PtySession::OutputCallback(const char* bytes, std::size_t length, void* self) {
  static_cast<PtySession*>(self)->replies_.append(bytes, length);
}

Clock::time_point PtySession::Send(std::string_view bytes) {
  // Taken once, before the first attempt, so a latency measured from it includes any retries
  // below.
  const Clock::time_point now = Clock::now();
  while (!bytes.empty()) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // The program is not reading; render what it wrote meanwhile.
      ReadSome(std::chrono::milliseconds(1));
      continue;
    }
    if (n < 0) throw std::runtime_error(std::string("write to pty: ") + std::strerror(errno));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return now;
}

Clock::time_point PtySession::SendKey(int key) {
  // Empties the buffer first, so that what OutputCallback collects during the next call is the
  // key's bytes alone.
  replies_.clear();
  vterm_keyboard_key(vterm_, static_cast<VTermKey>(key), VTERM_MOD_NONE);
  const std::string bytes = std::move(replies_);
  // A moved-from string has no guaranteed content, so it is cleared before it is used again.
  replies_.clear();
  return Send(bytes);
}

// Does one poll and at most one read. A result of 0 can mean a timeout, an interruption or a
// hang-up, and callers tell the last apart by hung_up_.
std::size_t PtySession::ReadSome(std::chrono::milliseconds wait,
                                 const std::function<bool()>* after_byte, bool* stopped) {
  if (hung_up_) return 0;
  pollfd fd{master_, POLLIN, 0};
  const int ready = poll(&fd, 1, static_cast<int>(wait.count()));
  if (ready <= 0) return 0;
  char buffer[65536];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  if (n <= 0) {
    // EIO: the slave side is closed because the program ended.
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) hung_up_ = true;
    return 0;
  }
  const auto count = static_cast<std::size_t>(n);
  std::size_t fed = 0;
  // The count is raised before the callback runs, so the callback can read from bytes_received()
  // exactly which byte completed a change.
  if (after_byte != nullptr) {
    while (fed < count && !*stopped) {
      vterm_input_write(vterm_, buffer + fed, 1);
      ++fed;
      ++bytes_received_;
      *stopped = (*after_byte)();
    }
  }
  // Renders the whole chunk in the normal case, or what is left once the callback has stopped, so
  // that no byte read is lost.
  vterm_input_write(vterm_, buffer + fed, count - fed);
  bytes_received_ += count - fed;
  last_read_ = Clock::now();
  // The replies are moved out before sending, because Send may call back into this method, which
  // would otherwise find and send them a second time.
  if (!replies_.empty()) {
    const std::string replies = std::move(replies_);
    replies_.clear();
    Send(replies);
  }
  return count;
}

bool PtySession::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  if (done()) return true;
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (now >= deadline || hung_up_) return false;
    // The condition is tested only after new bytes, since nothing else alters the screen during
    // the wait.
    if (ReadSome(std::chrono::milliseconds(Milliseconds(deadline - now) + 1)) > 0 && done()) {
      return true;
    }
  }
}

// Silence is counted from the call or from the last chunk, whichever is later. With 50 ms of
// quiet, output every 20 ms keeps it waiting until the limit. A hang-up counts as quiet, as
// nothing more can come.
bool PtySession::WaitQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  Clock::time_point last = Clock::now();
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (now - last >= quiet) return true;
    if (now >= deadline) return false;
    if (hung_up_) return true;
    const auto wait = std::min(quiet - (now - last), deadline - now);
    if (ReadSome(std::chrono::milliseconds(Milliseconds(wait) + 1)) > 0) last = Clock::now();
  }
}

void PtySession::Drain(std::chrono::milliseconds span) {
  const Clock::time_point deadline = Clock::now() + span;
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return;
    if (hung_up_) {
      // ReadSome returns at once after a hang-up, so the rest of the span is slept through; the
      // call still lasts its full time and does not burn processor time.
      std::this_thread::sleep_for(deadline - now);
      return;
    }
    ReadSome(std::chrono::milliseconds(Milliseconds(deadline - now) + 1));
  }
}

// The callback is not tried before the first byte, so a condition that already holds is noticed
// only when output arrives. A hang-up ends the wait with false.
bool PtySession::FeedBytewise(const std::function<bool()>& after_byte,
                              std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  bool stopped = false;
  while (!stopped && !hung_up_) {
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return false;
    ReadSome(std::chrono::milliseconds(Milliseconds(deadline - now) + 1), &after_byte, &stopped);
  }
  return stopped;
}

void PtySession::Resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  // libvterm is resized before the program is told, so output drawn for the new size meets a
  // screen of that size.
  vterm_set_size(vterm_, rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &size);
}

SeenCell PtySession::Cell(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  SeenCell seen;
  // An empty cell holds 0 and is treated as a space, so erased cells and written blanks compare
  // equal.
  seen.ch = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  seen.bg = Rgb(screen_, cell.bg);
  if (cell.attrs.reverse) seen.attrs |= 0x10;
  if (cell.attrs.underline != 0) seen.attrs |= 0x02;
  // Reverse and underline are read before this point because they show even on a blank. The
  // foreground and the remaining attributes are left at their defaults so that they cannot count
  // as a difference.
  if (seen.ch == U' ' && seen.attrs == 0) return seen;  // a blank shows only its background
  seen.fg = Rgb(screen_, cell.fg);
  if (cell.attrs.bold) seen.attrs |= 0x01;
  if (cell.attrs.italic) seen.attrs |= 0x04;
  if (cell.attrs.blink) seen.attrs |= 0x08;
  if (cell.attrs.strike) seen.attrs |= 0x20;
  return seen;
}

std::u32string PtySession::Text(int row, int column, int length) const {
  std::u32string text;
  // Cells past the right edge are dropped, so the result may be shorter than `length`.
  for (int c = column; c < column + length && c <= columns_; ++c) text += Cell(row, c).ch;
  return text;
}

std::string PtySession::TextUtf8(int row, int column, int length) const {
  std::string out;
  for (char32_t c : Text(row, column, length)) keylex::AppendUtf8(c, out);
  return out;
}

std::string PtySession::Row(int row) const {
  std::string out = TextUtf8(row, 1, columns_);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string PtySession::Dump() const {
  std::string out;
  int last = rows_;
  while (last > 1 && Row(last).empty()) --last;
  for (int r = 1; r <= last; ++r) {
    char label[16];
    std::snprintf(label, sizeof label, "%2d|", r);
    out += label + Row(r) + "\n";
  }
  return out;
}

ScreenShot PtySession::Shot() const {
  ScreenShot shot;
  shot.reserve(static_cast<std::size_t>(rows_ * columns_));
  // Row by row from the top left, so equal indexes in two shots of the same size name the same
  // cell, as ChangedCells needs.
  for (int r = 1; r <= rows_; ++r) {
    for (int c = 1; c <= columns_; ++c) shot.push_back(Cell(r, c));
  }
  return shot;
}

int PtySession::cursor_row() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return pos.row + 1;
}

int PtySession::cursor_column() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return pos.col + 1;
}

int PtySession::WaitExit(std::chrono::milliseconds timeout) {
  // A child can be reaped only once, so later calls return the stored status.
  if (reaped_) return exit_status_;
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      reaped_ = true;
      exit_status_ = status;
      return status;
    }
    // The child is left unreaped on a timeout, so the caller may wait again, and the destructor
    // will otherwise kill it.
    if (Clock::now() >= deadline) return -1;
    // Keep the pty drained so the program is never blocked writing its end.
    if (ReadSome(std::chrono::milliseconds(5)) == 0 && hung_up_) {
      // After a hang-up ReadSome no longer waits, and this pause keeps the loop from spinning
      // until the process can be reaped.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

}  // namespace keylex::bench
