// Terminal modes, signal handlers and the self-pipe. The handlers only touch
// the state below and call async-signal-safe functions (write, tcsetattr,
// sigaction, sigprocmask, raise, tcgetpgrp, getpgrp).
#include "platform/terminal/tty_session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>

#include "console/terminal.h"

namespace keylex {
namespace {

struct TerminalModes {
  int fd = -1;
  termios saved{};
  termios run{};
};

// The state the signal handlers share with the session.
struct SignalState {
  bool open = false;
  int wake_read = -1;
  int wake_write = -1;
  int display_fd = -1;
  TerminalModes terminals[2];
  int terminal_count = 0;
  char reset[TtySession::kMaxResetLength] = {};
  volatile std::sig_atomic_t reset_length = 0;
  volatile std::sig_atomic_t run_modes_wanted = 0;  // EnterRunModes was called
  volatile std::sig_atomic_t run_modes_set = 0;     // and they are in effect now
  volatile std::sig_atomic_t suspended = 0;
  struct sigaction previous[NSIG] = {};
  bool installed[NSIG] = {};
};

SignalState g_state;

constexpr char kWakeBreak = 'I';
constexpr char kWakeResize = 'W';
constexpr char kWakeResume = 'C';

// Signals that end the run: the terminal is handed back, then the signal
// takes its course as if we had never caught it.
constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGSEGV,
                                 SIGBUS,  SIGFPE, SIGILL,  SIGABRT};

void Wake(char event) {
  const int saved_errno = errno;
  [[maybe_unused]] const ssize_t n = write(g_state.wake_write, &event, 1);
  errno = saved_errno;
}

void WriteReset() {
  const char* p = g_state.reset;
  std::size_t left = static_cast<std::size_t>(g_state.reset_length);
  while (left > 0) {
    const ssize_t n = write(g_state.display_fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

// Gives the terminal back from a signal handler.
void HandBack() {
  WriteReset();
  if (g_state.run_modes_set) {
    for (int i = 0; i < g_state.terminal_count; ++i) {
      tcsetattr(g_state.terminals[i].fd, TCSANOW, &g_state.terminals[i].saved);
    }
    g_state.run_modes_set = 0;
  }
}

// A terminal that is not the controlling terminal has no job control: the
// run is always in its foreground.
bool InForeground() {
  const pid_t foreground = tcgetpgrp(g_state.display_fd);
  return foreground < 0 || foreground == getpgrp();
}

// Takes the terminal again after a stop. Continued in the background (`bg`),
// the run stops again as a background job that wants the terminal, until it
// is brought to the foreground, which continues it once more.
void Resume() {
  if (!InForeground()) {
    g_state.suspended = 1;
    raise(SIGTTOU);
    // Continued in the foreground: the nested OnContinue has resumed already.
    // Still in the background (an orphaned group is not stopped): wait for
    // the next SIGCONT.
    if (!g_state.suspended || !InForeground()) return;
  }
  if (g_state.run_modes_wanted) {
    for (int i = 0; i < g_state.terminal_count; ++i) {
      tcsetattr(g_state.terminals[i].fd, TCSANOW, &g_state.terminals[i].run);
    }
    g_state.run_modes_set = 1;
  }
  g_state.suspended = 0;
  Wake(kWakeResume);
}

void OnInterrupt(int) { Wake(kWakeBreak); }

void OnWindowChange(int) { Wake(kWakeResize); }

void OnContinue(int) {
  const int saved_errno = errno;
  Resume();
  errno = saved_errno;
}

void OnStop(int) {
  const int saved_errno = errno;
  HandBack();
  g_state.suspended = 1;
  struct sigaction ours {};
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &ours);
  sigset_t tstp;
  sigset_t old_mask;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, &old_mask);
  raise(SIGTSTP);  // stops here until SIGCONT, which resumes (OnContinue)
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  // An orphaned process group is not stopped; take the terminal again.
  if (g_state.suspended) Resume();
  errno = saved_errno;
}

void OnFatal(int signal_number) {
  HandBack();
  sigaction(signal_number, &g_state.previous[signal_number], nullptr);
  raise(signal_number);  // delivered with the old disposition once we return
}

void Install(int signal_number, void (*handler)(int), bool keep_ignored) {
  struct sigaction old {};
  sigaction(signal_number, nullptr, &old);
  if (keep_ignored && old.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal_number, &action, &g_state.previous[signal_number]);
  g_state.installed[signal_number] = true;
}

void InstallHandlers() {
  // A signal the parent ignores (nohup, a background job) stays ignored.
  Install(SIGINT, OnInterrupt, true);
  Install(SIGWINCH, OnWindowChange, false);
  Install(SIGCONT, OnContinue, false);
  Install(SIGTSTP, OnStop, true);
  for (int signal_number : kFatalSignals) Install(signal_number, OnFatal, true);
}

void RemoveHandlers() {
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (!g_state.installed[signal_number]) continue;
    sigaction(signal_number, &g_state.previous[signal_number], nullptr);
    g_state.installed[signal_number] = false;
  }
}

// True when `a` and `b` are the same terminal. /dev/tty has a device number
// of its own, so the controlling terminal is also known by its session.
bool SameTerminal(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  if (fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_rdev == sb.st_rdev) return true;
  const pid_t session_a = tcgetsid(a);
  return session_a >= 0 && session_a == tcgetsid(b);
}

termios KeyModes(termios t) {
  // BRKINT stays: a line break condition still raises SIGINT, the break key.
  t.c_iflag &= ~static_cast<tcflag_t>(PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

termios DisplayOnlyModes(termios t) {
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

// Blocks every signal for the lifetime of the object, so that the handlers
// never see the shared state half changed.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old_);
  }
  ~SignalsBlocked() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

}  // namespace

TtySession::TtySession(int display_fd, int key_fd, bool owns_display_fd)
    : display_fd_(display_fd), key_fd_(key_fd), owns_display_fd_(owns_display_fd) {
  if (g_state.open) throw std::logic_error("a terminal session is already open");
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw PlatformError(std::string("keylexicons: cannot make a pipe: ") + std::strerror(errno));
  }
  {
    SignalsBlocked blocked;
    g_state.open = true;
    g_state.terminal_count = 0;
    g_state.reset_length = 0;
    g_state.run_modes_wanted = 0;
    g_state.run_modes_set = 0;
    g_state.suspended = 0;
    g_state.wake_read = pipe_fds[0];
    g_state.wake_write = pipe_fds[1];
    g_state.display_fd = display_fd;
    auto add = [](int fd, bool keys) {
      TerminalModes& modes = g_state.terminals[g_state.terminal_count];
      if (tcgetattr(fd, &modes.saved) != 0) return;
      modes.fd = fd;
      modes.run = keys ? KeyModes(modes.saved) : DisplayOnlyModes(modes.saved);
      ++g_state.terminal_count;
    };
    // The key terminal's modes are set last, so that they win should the
    // two be one terminal after all.
    if (key_fd < 0 || !SameTerminal(key_fd, display_fd)) add(display_fd, false);
    if (key_fd >= 0) add(key_fd, true);
    InstallHandlers();
  }
}

TtySession::~TtySession() {
  RestoreModes();
  SignalsBlocked blocked;
  RemoveHandlers();
  close(g_state.wake_read);
  close(g_state.wake_write);
  if (owns_display_fd_) close(display_fd_);
  g_state.open = false;
}

int TtySession::wake_fd() const { return g_state.wake_read; }

void TtySession::EnterRunModes() {
  SignalsBlocked blocked;
  g_state.run_modes_wanted = 1;
  if (g_state.suspended) return;
  for (int i = 0; i < g_state.terminal_count; ++i) {
    tcsetattr(g_state.terminals[i].fd, TCSANOW, &g_state.terminals[i].run);
  }
  g_state.run_modes_set = 1;
}

void TtySession::RestoreModes() {
  SignalsBlocked blocked;
  g_state.run_modes_wanted = 0;
  if (!g_state.run_modes_set) return;
  for (int i = 0; i < g_state.terminal_count; ++i) {
    tcsetattr(g_state.terminals[i].fd, TCSADRAIN, &g_state.terminals[i].saved);
  }
  g_state.run_modes_set = 0;
}

void TtySession::SetReset(std::string_view bytes) {
  SignalsBlocked blocked;
  const std::size_t length = std::min(bytes.size(), kMaxResetLength);
  std::memcpy(g_state.reset, bytes.data(), length);
  g_state.reset_length = static_cast<std::sig_atomic_t>(length);
}

bool TtySession::suspended() const { return g_state.suspended != 0; }

TtySession::Events TtySession::TakeEvents() {
  Events taken;
  char events[64];
  for (;;) {
    const ssize_t n = read(g_state.wake_read, events, sizeof events);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      switch (events[i]) {
        case kWakeBreak:
          ++taken.breaks;
          break;
        case kWakeResize:
          taken.resized = true;
          break;
        case kWakeResume:
          taken.resumed = true;
          break;
        default:
          break;
      }
    }
  }
  return taken;
}

}  // namespace keylex
