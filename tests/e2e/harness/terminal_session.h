// Runs a program in a pseudo-terminal rendered by a real terminal emulator
// (libvterm), so tests can type keys and read the screen the way a person does.
// One background thread reads everything the program writes, feeds it to the
// emulator and writes the emulator's answers to queries (DA, DSR) back.
#ifndef KEYLEX_TESTS_E2E_HARNESS_TERMINAL_SESSION_H_
#define KEYLEX_TESTS_E2E_HARNESS_TERMINAL_SESSION_H_

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "harness/screen.h"

namespace keylex::e2e {

using Millis = std::chrono::milliseconds;

// Where one of the program's standard streams goes.
struct Redirection {
  enum class Kind { kTerminal, kFile, kPipe, kClosed };
  Kind kind = Kind::kTerminal;
  std::string path;  // kFile

  static Redirection Terminal() { return {}; }
  // Standard input read from the file; standard output or error written to
  // it (created or truncated).
  static Redirection File(std::string path) { return {Kind::kFile, std::move(path)}; }
  // A pipe held by the session: WriteStdin/CloseStdin feed standard input,
  // CapturedStdout/CapturedStderr collect what the program writes.
  static Redirection Pipe() { return {Kind::kPipe, {}}; }
  // Not open at all: the program starts with the descriptor closed (`<&-`).
  static Redirection Closed() { return {Kind::kClosed, {}}; }
};

struct SessionOptions {
  // argv[0] is the program's path; the rest are its arguments.
  std::vector<std::string> argv;
  int columns = 80;
  int rows = 25;
  // Changes to the child's environment. The child starts from PATH and HOME of
  // the test process plus TERM=xterm-256color, LANG=C.UTF-8 and LC_ALL=C.UTF-8,
  // and nothing else; an entry sets a variable, a nullopt value unsets it.
  std::map<std::string, std::optional<std::string>> environment;
  Redirection stdin_from;
  Redirection stdout_to;
  Redirection stderr_to;
  // Bytes of output kept for OutputLog; OutputBytes counts past the limit.
  std::size_t output_log_limit = 16u << 20;
};

// How the child ended.
struct ExitStatus {
  bool signalled = false;
  int value = 0;  // the exit code, or the signal number when signalled

  static ExitStatus Exited(int code) { return {false, code}; }
  static ExitStatus Signalled(int signal) { return {true, signal}; }
  friend bool operator==(const ExitStatus&, const ExitStatus&) = default;
};
std::ostream& operator<<(std::ostream& out, const ExitStatus& status);

// The modes a terminal emulator gives a new pseudo-terminal: canonical input
// with echo and signals, CR to NL on input, NL to CR NL on output, UTF-8.
termios DefaultTermios();
// The fields in which `before` and `after` differ ("c_lflag: ICANON ECHO
// cleared", "c_cc[VMIN] 1 -> 0"...), empty when the modes are the same.
std::string TermiosDifference(const termios& before, const termios& after);

class TerminalSession {
 public:
  // Starts the program. Throws std::runtime_error when the pseudo-terminal
  // cannot be made or the program cannot be started.
  explicit TerminalSession(SessionOptions options);
  // Kills the program (SIGKILL) if it still runs, and reaps it.
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  pid_t pid() const { return pid_; }

  // --- Input ---------------------------------------------------------------
  // Types `bytes` on the terminal's keyboard. Throws std::runtime_error when
  // the program has not taken them within 10 s.
  void Send(std::string_view bytes);
  // Types the named key (KeyBytes), in the cursor-key mode the program set.
  void SendKey(std::string_view name);
  // Standard input when it is Redirection::Pipe().
  void WriteStdin(std::string_view bytes);
  void CloseStdin();

  // --- The screen ----------------------------------------------------------
  // A consistent copy of the emulator's screen as it is now.
  Screen Snapshot() const;
  std::string RowText(int row) const { return Snapshot().RowText(row); }
  char32_t CharAt(int row, int column) const { return Snapshot().CharAt(row, column); }
  int ForegroundPc(int row, int column) const { return Snapshot().ForegroundPc(row, column); }
  int BackgroundPc(int row, int column) const { return Snapshot().BackgroundPc(row, column); }
  // True when the terminal is in application cursor-key mode (DECCKM).
  bool ApplicationCursorKeys() const;

  // Waits until `done` holds for a snapshot, checking after each batch of
  // output. Fails when `timeout` passes first, or at once when the program has
  // ended and its output is all shown; the message names `what` and holds the
  // last screen.
  ::testing::AssertionResult WaitUntil(const std::function<bool(const Screen&)>& done,
                                       Millis timeout, std::string_view what = "the screen");
  // Waits until `text` (UTF-8) stands at (row, column).
  ::testing::AssertionResult WaitForText(int row, int column, std::string_view text,
                                         Millis timeout = Millis(10000));
  // Waits until the program has written nothing for `quiet`.
  ::testing::AssertionResult WaitSettled(Millis quiet = Millis(200),
                                         Millis timeout = Millis(10000));

  // --- Size, signals, exit -------------------------------------------------
  // Gives the terminal a new size: the emulator first, then the pty
  // (TIOCSWINSZ), which sends the program SIGWINCH.
  void Resize(int columns, int rows);
  // Sends `signal` to the program; nothing once it has been reaped.
  void Kill(int signal);
  // Waits for the program to end and for its last output to reach the
  // emulator. std::nullopt if it still runs after `timeout`.
  std::optional<ExitStatus> WaitExit(Millis timeout = Millis(10000));
  bool Running();

  // The pty's modes when the program started, and as they are now (read from
  // the terminal side of the pty, which the session keeps open, so after the
  // program's end this is what the program left behind).
  const termios& TermiosAtStart() const { return termios_at_start_; }
  termios CurrentTermios() const;

  // --- Output --------------------------------------------------------------
  // Bytes the program wrote to the terminal so far, and those kept (up to
  // SessionOptions::output_log_limit) from byte `from` on.
  std::uint64_t OutputBytes() const;
  std::string OutputLog(std::uint64_t from = 0) const;
  // What the program wrote to piped standard output / error so far.
  std::string CapturedStdout() const;
  std::string CapturedStderr() const;

 private:
  struct Emulator;

  void Start();
  void ReadLoop();
  void WriteAll(int fd, std::string_view bytes, const char* what);
  // How the program ended, once it has, without reaping it.
  std::optional<ExitStatus> PeekExit() const;
  // True when every byte the program wrote has been fed to the emulator.
  bool DrainedLocked() const;
  void WaitDrained(std::chrono::steady_clock::time_point deadline);
  Screen SnapshotLocked() const;

  SessionOptions options_;
  pid_t pid_ = -1;
  std::optional<ExitStatus> exit_status_;
  int master_fd_ = -1;
  int slave_fd_ = -1;
  int stdin_pipe_ = -1;
  int stdout_pipe_ = -1;
  int stderr_pipe_ = -1;
  int wake_pipe_[2] = {-1, -1};
  termios termios_at_start_{};

  mutable std::mutex mutex_;  // guards everything below and the emulator
  std::condition_variable changed_;
  std::unique_ptr<Emulator> emulator_;
  std::uint64_t updates_ = 0;
  bool reading_ = false;  // the reader holds bytes not yet fed
  bool stdout_open_ = false;
  bool stderr_open_ = false;
  std::chrono::steady_clock::time_point last_output_;
  std::uint64_t output_bytes_ = 0;
  std::string output_log_;
  std::string captured_stdout_;
  std::string captured_stderr_;

  std::mutex write_mutex_;  // one writer to the pty at a time
  std::thread reader_;
};

}  // namespace keylex::e2e

#endif  // KEYLEX_TESTS_E2E_HARNESS_TERMINAL_SESSION_H_
