// The pseudo-terminal, the child process and the emulator pump behind
// TerminalSession. The parent keeps the terminal side of the pty open for the
// whole session: reads of the master never end early when the child exits, and
// tcgetattr on it shows the modes the child left behind.
#include "harness/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <span>
#include <sstream>
#include <stdexcept>

#include "harness/key_names.h"

namespace keylex::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Output that arrives within this time after the child has been seen to end is
// still on its way through the pty (the kernel hands it over asynchronously).
constexpr Millis kEndGrace(50);
// How long Send and the emulator's answers may wait for the child to take input.
constexpr Millis kWriteTimeout(10000);

// Reads errno itself, so nothing that may change errno should come between the failing call and
// this one.
[[noreturn]] void ThrowErrno(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// The current flags are read first and written back with the new bit, so that flags already set on
// the descriptor survive.
void SetCloexec(int fd) { fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC); }
void SetNonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }
// Resetting the variable to -1 makes a second call do nothing, so the clean-up paths can close
// descriptors that were never opened or are already closed.
void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Expects the status of a child that has ended, as waitpid gives it without WUNTRACED. The signal
// case must be told apart first, because WEXITSTATUS means something only after a normal exit.
ExitStatus FromWaitStatus(int status) {
  if (WIFSIGNALED(status)) return ExitStatus::Signalled(WTERMSIG(status));
  return ExitStatus::Exited(WEXITSTATUS(status));
}

Colour FromVterm(const VTermColor& colour) {
  Colour out;
  // The default flag is a separate bit beside the indexed/RGB one, so a default colour also
  // carries a concrete value. Testing it first keeps that value from being reported as a colour
  // the program set.
  if (colour.type & VTERM_COLOR_DEFAULT_MASK) return out;
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    out.kind = Colour::Kind::kIndexed;
    out.index = colour.indexed.idx;
  } else {
    out.kind = Colour::Kind::kRgb;
    out.red = colour.rgb.red;
    out.green = colour.rgb.green;
    out.blue = colour.rgb.blue;
  }
  return out;
}

// The file descriptor the child gets for one standard stream, and the end the
// parent keeps for a pipe.
struct StreamFds {
  // -1 here means that the child gets this stream closed; -1 in parent means that there is no pipe
  // to serve.
  int child = -1;
  int parent = -1;
};

// For kTerminal the child's descriptor is slave_fd itself, which the caller must keep open; for a
// file or a pipe it is a new descriptor that the caller has to close after the fork.
StreamFds OpenStream(const Redirection& redirection, bool input, int slave_fd) {
  StreamFds fds;
  switch (redirection.kind) {
    case Redirection::Kind::kTerminal:
      fds.child = slave_fd;
      break;
    case Redirection::Kind::kFile:
      fds.child =
          input ? open(redirection.path.c_str(), O_RDONLY | O_CLOEXEC)
                : open(redirection.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fds.child < 0) ThrowErrno("cannot open " + redirection.path);
      break;
    case Redirection::Kind::kPipe: {
      int ends[2];
      if (pipe2(ends, O_CLOEXEC) != 0) ThrowErrno("pipe2");
      fds.child = input ? ends[0] : ends[1];
      fds.parent = input ? ends[1] : ends[0];
      // The two ends of a pipe have separate status flags, so making the parent's end non-blocking
      // leaves the child's end blocking, as an ordinary program expects.
      SetNonblocking(fds.parent);
      break;
    }
    case Redirection::Kind::kClosed:
      break;
  }
  return fds;
}

struct FlagName {
  tcflag_t bit;
  const char* name;
};
constexpr FlagName kInputFlags[] = {
    {IGNBRK, "IGNBRK"},   {BRKINT, "BRKINT"}, {IGNPAR, "IGNPAR"}, {PARMRK, "PARMRK"},
    {INPCK, "INPCK"},     {ISTRIP, "ISTRIP"}, {INLCR, "INLCR"},   {IGNCR, "IGNCR"},
    {ICRNL, "ICRNL"},     {IXON, "IXON"},     {IXANY, "IXANY"},   {IXOFF, "IXOFF"},
    {IMAXBEL, "IMAXBEL"}, {IUTF8, "IUTF8"},
};
constexpr FlagName kOutputFlags[] = {
    {OPOST, "OPOST"}, {ONLCR, "ONLCR"}, {OCRNL, "OCRNL"}, {ONOCR, "ONOCR"}, {ONLRET, "ONLRET"},
};
constexpr FlagName kLocalFlags[] = {
    {ISIG, "ISIG"},       {ICANON, "ICANON"},   {ECHO, "ECHO"},     {ECHOE, "ECHOE"},
    {ECHOK, "ECHOK"},     {ECHONL, "ECHONL"},   {NOFLSH, "NOFLSH"}, {TOSTOP, "TOSTOP"},
    {ECHOCTL, "ECHOCTL"}, {ECHOPRT, "ECHOPRT"}, {ECHOKE, "ECHOKE"}, {IEXTEN, "IEXTEN"},
};
struct CcName {
  int index;
  const char* name;
};
constexpr CcName kControlChars[] = {
    {VINTR, "VINTR"},       {VQUIT, "VQUIT"},     {VERASE, "VERASE"}, {VKILL, "VKILL"},
    {VEOF, "VEOF"},         {VTIME, "VTIME"},     {VMIN, "VMIN"},     {VSTART, "VSTART"},
    {VSTOP, "VSTOP"},       {VSUSP, "VSUSP"},     {VEOL, "VEOL"},     {VREPRINT, "VREPRINT"},
    {VDISCARD, "VDISCARD"}, {VWERASE, "VWERASE"}, {VLNEXT, "VLNEXT"}, {VEOL2, "VEOL2"},
};

// Writes nothing for equal fields. If ICANON and ECHO went from on to off, the line reads
// "c_lflag: ICANON ECHO cleared;".
void DescribeFlags(const char* field, tcflag_t before, tcflag_t after,
                   std::span<const FlagName> names, std::ostringstream& out) {
  if (before == after) return;
  std::string set, cleared;
  // Collects every bit that has a name, so that a change in the remaining bits can be shown in hex
  // below instead of going unnoticed. With an empty name list, as for c_cflag, the whole field is
  // shown that way.
  tcflag_t named = 0;
  for (const FlagName& flag : names) {
    named |= flag.bit;
    if ((after & flag.bit) && !(before & flag.bit)) set += std::string(" ") + flag.name;
    if (!(after & flag.bit) && (before & flag.bit)) cleared += std::string(" ") + flag.name;
  }
  out << field << ":";
  if (!set.empty()) out << set << " set;";
  if (!cleared.empty()) out << cleared << " cleared;";
  if ((before & ~named) != (after & ~named)) {
    out << std::hex << " other bits 0x" << (before & ~named) << " -> 0x" << (after & ~named)
        << std::dec << ";";
  }
  out << "\n";
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const ExitStatus& status) {
  if (status.signalled)
    return out << "killed by signal " << status.value << " (" << strsignal(status.value) << ")";
  return out << "exit status " << status.value;
}

// Fixed modes make a session independent of the terminal the tests run in. Control characters not
// assigned here stay 0, which on Linux means disabled.
termios DefaultTermios() {
  termios modes{};
  modes.c_iflag = BRKINT | ICRNL | IXON | IMAXBEL | IUTF8;
  modes.c_oflag = OPOST | ONLCR;
  modes.c_cflag = CS8 | CREAD | HUPCL;
  modes.c_lflag = ISIG | ICANON | IEXTEN | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE;
  modes.c_cc[VINTR] = 3;
  modes.c_cc[VQUIT] = 28;
  modes.c_cc[VERASE] = 127;
  modes.c_cc[VKILL] = 21;
  modes.c_cc[VEOF] = 4;
  modes.c_cc[VSTART] = 17;
  modes.c_cc[VSTOP] = 19;
  modes.c_cc[VSUSP] = 26;
  modes.c_cc[VREPRINT] = 18;
  modes.c_cc[VWERASE] = 23;
  modes.c_cc[VLNEXT] = 22;
  modes.c_cc[VDISCARD] = 15;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  cfsetispeed(&modes, B38400);
  cfsetospeed(&modes, B38400);
  return modes;
}

// An empty result means that no difference was found, so a test can compare it with an empty
// string and print it when it fails.
std::string TermiosDifference(const termios& before, const termios& after) {
  std::ostringstream out;
  DescribeFlags("c_iflag", before.c_iflag, after.c_iflag, kInputFlags, out);
  DescribeFlags("c_oflag", before.c_oflag, after.c_oflag, kOutputFlags, out);
  DescribeFlags("c_cflag", before.c_cflag, after.c_cflag, {}, out);
  DescribeFlags("c_lflag", before.c_lflag, after.c_lflag, kLocalFlags, out);
  for (const CcName& cc : kControlChars) {
    if (before.c_cc[cc.index] != after.c_cc[cc.index]) {
      out << "c_cc[" << cc.name << "] " << int{before.c_cc[cc.index]} << " -> "
          << int{after.c_cc[cc.index]} << "\n";
    }
  }
  if (cfgetispeed(&before) != cfgetispeed(&after) || cfgetospeed(&before) != cfgetospeed(&after)) {
    out << "speed changed\n";
  }
  return out.str();
}

// The libvterm terminal and the modes it reports through callbacks.
struct TerminalSession::Emulator {
  VTerm* vterm = nullptr;
  VTermScreen* screen = nullptr;
  bool cursor_visible = true;
  bool cursor_blink = true;
  CursorShape cursor_shape = CursorShape::kBlock;
  bool alt_screen = false;
  int bells = 0;
  std::string reply;  // bytes the emulator sends back to the program

  Emulator(int rows, int columns) {
    vterm = vterm_new(rows, columns);
    if (vterm == nullptr) throw std::runtime_error("vterm_new failed");
    vterm_set_utf8(vterm, 1);
    // The library keeps this pointer as well as the one given to the screen callbacks, so an
    // Emulator must stay at one address; that is why copying is deleted.
    vterm_output_set_callback(vterm, &Emulator::OnOutput, this);
    screen = vterm_obtain_screen(vterm);
    // Without this the screen layer ignores a switch to the alternate screen, and full-screen
    // output would overwrite the normal screen's cells.
    vterm_screen_enable_altscreen(screen, 1);
    // Static because the library stores the pointer to this table and does not copy it.
    static const VTermScreenCallbacks kCallbacks = {
        .damage = nullptr,
        .moverect = nullptr,
        .movecursor = nullptr,
        .settermprop = &Emulator::OnTermProp,
        .bell = &Emulator::OnBell,
        .resize = nullptr,
        .sb_pushline = nullptr,
        .sb_popline = nullptr,
    };
    vterm_screen_set_callbacks(screen, &kCallbacks, this);
    // Comes after the callbacks are installed, so that the cursor and screen modes the reset
    // reports reach OnTermProp.
    vterm_screen_reset(screen, 1);
  }
  ~Emulator() { vterm_free(vterm); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  // Runs inside calls into libvterm, which the session makes with mutex_ held. It therefore just
  // collects the bytes; ReadLoop sends them once the lock is released.
  static void OnOutput(const char* bytes, size_t length, void* user) {
    static_cast<Emulator*>(user)->reply.append(bytes, length);
  }
  static int OnTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<Emulator*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE:
        self->cursor_visible = value->boolean;
        break;
      case VTERM_PROP_CURSORBLINK:
        self->cursor_blink = value->boolean;
        break;
      case VTERM_PROP_CURSORSHAPE:
        self->cursor_shape =
            value->number == VTERM_PROP_CURSORSHAPE_UNDERLINE  ? CursorShape::kUnderline
            : value->number == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? CursorShape::kBar
                                                               : CursorShape::kBlock;
        break;
      case VTERM_PROP_ALTSCREEN:
        self->alt_screen = value->boolean;
        break;
      default:
        break;
    }
    return 1;
  }
  static int OnBell(void* user) {
    ++static_cast<Emulator*>(user)->bells;
    return 1;
  }
};

// The reader thread starts last, when the pty, the pipes, the emulator and the wake pipe it uses
// all exist. Starting it after Start also means that it is not yet running when this session
// forks.
TerminalSession::TerminalSession(SessionOptions options) : options_(std::move(options)) {
  if (options_.argv.empty()) throw std::invalid_argument("SessionOptions::argv is empty");
  // The child's standard streams are set up with dup2 onto 0-2: those must not
  // be free, or the pty could be given one of them.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    // open returns the lowest free number, and the loop runs upwards, so each gap is filled by
    // exactly the descriptor that was missing.
    if (fcntl(fd, F_GETFD) < 0) open("/dev/null", O_RDWR);
  }
  // Writes to a pipe whose reader has gone must fail with EPIPE here, not end
  // the test program.
  static std::once_flag ignore_sigpipe;
  std::call_once(ignore_sigpipe, [] { signal(SIGPIPE, SIG_IGN); });
  emulator_ = std::make_unique<Emulator>(options_.rows, options_.columns);
  try {
    Start();
  } catch (...) {
    // The destructor does not run when a constructor throws, so what Start had opened is closed
    // here. Members it never reached are skipped by CloseFd.
    CloseFd(master_fd_);
    CloseFd(slave_fd_);
    CloseFd(stdin_pipe_);
    CloseFd(stdout_pipe_);
    CloseFd(stderr_pipe_);
    throw;
  }
  if (pipe2(wake_pipe_, O_CLOEXEC) != 0) ThrowErrno("pipe2");
  // Output silence is measured from here until the first bytes arrive, so WaitSettled does not
  // take a program that has just started for one that has long been quiet.
  last_output_ = Clock::now();
  reader_ = std::thread(&TerminalSession::ReadLoop, this);
}

// The order matters: the child is killed and reaped, then the reader is woken and joined, and only
// then are the descriptors closed. Closing them earlier could leave the reader polling numbers
// that have been given to other files.
TerminalSession::~TerminalSession() {
  // A stored exit status means that the child has been reaped and its pid may belong to another
  // process by now, so it must not be signalled.
  if (pid_ > 0 && !exit_status_) {
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (reader_.joinable()) {
    const char byte = 0;
    // The reader polls without a timeout, so this byte is what gets it out of poll when nothing
    // else happens.
    [[maybe_unused]] ssize_t written = write(wake_pipe_[1], &byte, 1);
    reader_.join();
  }
  for (int* fd : {&master_fd_, &slave_fd_, &stdin_pipe_, &stdout_pipe_, &stderr_pipe_,
                  &wake_pipe_[0], &wake_pipe_[1]}) {
    CloseFd(*fd);
  }
}

// Opens the pty and the streams, forks, and returns once the child has either replaced itself with
// the program or reported why it could not. A failed exec thus throws from the constructor and
// does not look like a program that ended with 127.
void TerminalSession::Start() {
  termios modes = DefaultTermios();
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options_.rows);
  size.ws_col = static_cast<unsigned short>(options_.columns);
  if (openpty(&master_fd_, &slave_fd_, nullptr, &modes, &size) != 0) ThrowErrno("openpty");
  SetCloexec(master_fd_);
  SetCloexec(slave_fd_);
  // Lets WriteAll see a full input queue as EAGAIN and apply its own time limit instead of
  // blocking in write.
  SetNonblocking(master_fd_);
  // Read back from the terminal rather than copied from modes, so that later comparisons start
  // from what the kernel really holds.
  if (tcgetattr(slave_fd_, &termios_at_start_) != 0) ThrowErrno("tcgetattr");

  // Everything the child needs is built before fork: after it, only
  // async-signal-safe calls are made.
  std::map<std::string, std::string> env = {
      {"PATH", std::getenv("PATH") ? std::getenv("PATH") : "/usr/local/bin:/usr/bin:/bin"},
      {"HOME", std::getenv("HOME") ? std::getenv("HOME") : "/tmp"},
      {"TERM", "xterm-256color"},
      {"LANG", "C.UTF-8"},
      {"LC_ALL", "C.UTF-8"},
  };
  // The options are applied over the small fixed set above, not over the test runner's whole
  // environment. An entry without a value removes the variable, which differs from setting it to
  // an empty string.
  for (const auto& [name, value] : options_.environment) {
    if (value) {
      env[name] = *value;
    } else {
      env.erase(name);
    }
  }
  std::vector<std::string> env_strings;
  for (const auto& [name, value] : env) env_strings.push_back(name + "=" + value);
  // The pointers are taken once env_strings is complete. Taking them while it grows would leave
  // some dangling, because growth moves the strings.
  std::vector<char*> envp;
  for (std::string& entry : env_strings) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_strings = options_.argv;
  std::vector<char*> argv;
  for (std::string& arg : argv_strings) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const StreamFds in = OpenStream(options_.stdin_from, true, slave_fd_);
  const StreamFds out = OpenStream(options_.stdout_to, false, slave_fd_);
  const StreamFds err = OpenStream(options_.stderr_to, false, slave_fd_);
  stdin_pipe_ = in.parent;
  stdout_pipe_ = out.parent;
  stderr_pipe_ = err.parent;
  // From here on these flags tell ReadLoop which pipes to poll and WaitDrained which ones have yet
  // to reach their end.
  stdout_open_ = stdout_pipe_ >= 0;
  stderr_open_ = stderr_pipe_ >= 0;

  // Tells the parent how exec went. The write end is close-on-exec, so success closes it and the
  // parent reads 0 bytes; on failure the child writes its errno there first.
  int exec_error[2];
  if (pipe2(exec_error, O_CLOEXEC) != 0) ThrowErrno("pipe2");

  pid_ = fork();
  if (pid_ < 0) ThrowErrno("fork");
  if (pid_ == 0) {
    // The child: default signal dispositions and mask (the test runner may
    // ignore or block some), a session of its own with the pty as controlling
    // terminal, then the program.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    // Ignored signals stay ignored across exec, so without this the program would inherit the
    // SIGPIPE setting made in the constructor. The calls for SIGKILL and SIGSTOP fail, which does
    // no harm.
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &default_action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Must come before TIOCSCTTY, because only a session leader without a controlling terminal can
    // acquire one.
    setsid();
    ioctl(slave_fd_, TIOCSCTTY, 0);
    const int child_fds[] = {in.child, out.child, err.child};
    // The source descriptors all lie above 2, since the constructor has filled 0 to 2. No dup2
    // here can therefore overwrite a source that a later round still needs.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
      if (child_fds[fd] < 0) continue;  // closed below
      dup2(child_fds[fd], fd);
      fcntl(fd, F_SETFD, 0);
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
      if (child_fds[fd] < 0) close(fd);
    }
    // execve does not search PATH, so argv[0] has to be a path to the program. It returns only on
    // failure.
    execve(argv[0], argv.data(), envp.data());
    const int error = errno;
    [[maybe_unused]] ssize_t written = write(exec_error[1], &error, sizeof error);
    // _exit skips the exit handlers and buffered output that the child has copied from the test
    // runner.
    _exit(127);
  }

  // While the parent held this end open, the read below would never see end-of-file after a
  // successful exec.
  close(exec_error[1]);
  // The parent's copies have to go, or a captured pipe would not reach end-of-file when the child
  // closes its side. The slave descriptor is the exception, as the session goes on using it.
  for (int fd : {in.child, out.child, err.child}) {
    if (fd >= 0 && fd != slave_fd_) close(fd);
  }
  int error = 0;
  ssize_t got;
  do {
    got = read(exec_error[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  close(exec_error[0]);
  if (got == static_cast<ssize_t>(sizeof error)) {
    int status = 0;
    // The child has failed and is about to exit, so this wait is short; it keeps a zombie from
    // being left behind.
    waitpid(pid_, &status, 0);
    exit_status_ = FromWaitStatus(status);
    // Puts the child's error into this process's errno, after waitpid can no longer disturb it, so
    // that ThrowErrno names the reason exec failed.
    errno = error;
    ThrowErrno("cannot run " + options_.argv[0]);
  }
}

// Body of the reader thread, the one place that reads the master and the output pipes. It feeds
// terminal output to the emulator and stores piped output under mutex_, then wakes the waiting
// methods. poll skips entries whose descriptor is -1, which is how absent or finished pipes drop
// out.
void TerminalSession::ReadLoop() {
  char buffer[16384];
  for (;;) {
    pollfd fds[4] = {
        {wake_pipe_[0], POLLIN, 0},
        {master_fd_, POLLIN, 0},
        {stdout_open_ ? stdout_pipe_ : -1, POLLIN, 0},
        {stderr_open_ ? stderr_pipe_ : -1, POLLIN, 0},
    };
    if (poll(fds, 4, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents != 0) return;

    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      {
        std::lock_guard lock(mutex_);
        // Set before the read and cleared after the emulator has been fed. In between, the
        // kernel's buffer may already be empty while the screen is still old, and DrainedLocked
        // must not call that drained.
        reading_ = true;
      }
      const ssize_t got = read(master_fd_, buffer, sizeof buffer);
      std::string reply;
      {
        std::lock_guard lock(mutex_);
        if (got > 0) {
          const auto length = static_cast<std::size_t>(got);
          vterm_input_write(emulator_->vterm, buffer, length);
          output_bytes_ += length;
          // The log keeps the beginning of the output, while output_bytes_ counts all of it. With
          // a limit of 10 and 8 bytes stored, a block of 5 adds 2 bytes to the log and 5 to the
          // count.
          if (output_log_.size() < options_.output_log_limit) {
            output_log_.append(buffer,
                               std::min(length, options_.output_log_limit - output_log_.size()));
          }
          last_output_ = Clock::now();
          // Takes the answer out under the lock so that it can be written without it. The write
          // may wait up to kWriteTimeout, and snapshots must stay possible meanwhile.
          reply.swap(emulator_->reply);
        }
        reading_ = false;
        ++updates_;
      }
      changed_.notify_all();
      if (!reply.empty()) {
        // Shares the lock with Send, so an answer never lands in the middle of a key's escape
        // sequence.
        std::lock_guard lock(write_mutex_);
        // A program that never reads its input gets no answer; the session
        // goes on.
        try {
          WriteAll(master_fd_, reply, "the terminal's answer");
        } catch (const std::runtime_error&) {
        }
      }
    }

    for (int stream = 0; stream < 2; ++stream) {
      const pollfd& fd = fds[2 + stream];
      if (fd.fd < 0 || fd.revents == 0) continue;
      const ssize_t got = read(fd.fd, buffer, sizeof buffer);
      if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      {
        std::lock_guard lock(mutex_);
        std::string& captured = stream == 0 ? captured_stdout_ : captured_stderr_;
        // 0 bytes is end-of-file. The stream is then marked closed and left out of the next poll,
        // which would otherwise return at once again and again for the hung-up pipe.
        if (got > 0) {
          captured.append(buffer, static_cast<std::size_t>(got));
        } else {
          (stream == 0 ? stdout_open_ : stderr_open_) = false;
        }
        ++updates_;
      }
      changed_.notify_all();
    }
  }
}

// Expects a non-blocking descriptor. A partial write drops what was accepted and tries again; a
// full queue waits in poll until the deadline, which covers the whole text and not each piece.
void TerminalSession::WriteAll(int fd, std::string_view bytes, const char* what) {
  const auto deadline = Clock::now() + kWriteTimeout;
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN) ThrowErrno(std::string("writing ") + what);
    const auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now()).count();
    if (left <= 0) {
      throw std::runtime_error(std::string("writing ") + what +
                               ": the program took no input for 10 s");
    }
    pollfd out = {fd, POLLOUT, 0};
    // The result is not needed: after a timeout, a signal or readiness alike, the loop tries the
    // write again and then checks the time left.
    poll(&out, 1, static_cast<int>(left));
  }
}

void TerminalSession::Send(std::string_view bytes) {
  std::lock_guard lock(write_mutex_);
  WriteAll(master_fd_, bytes, "keys");
}

// The cursor-key mode is looked up at the moment of sending: Up goes out as ESC O A if the
// emulator has seen the program turn application mode on, else as ESC [ A. A test should wait for
// the program's screen first, so that the mode switch has been processed.
void TerminalSession::SendKey(std::string_view name) {
  Send(KeyBytes(name, ApplicationCursorKeys()));
}

void TerminalSession::WriteStdin(std::string_view bytes) {
  // Also the result of writing after CloseStdin, which resets the descriptor to -1.
  if (stdin_pipe_ < 0) throw std::logic_error("standard input is not a pipe of the session");
  WriteAll(stdin_pipe_, bytes, "standard input");
}

// The session holds the write end of this pipe, so closing it is what lets the program read
// end-of-file.
void TerminalSession::CloseStdin() { CloseFd(stdin_pipe_); }

bool TerminalSession::ApplicationCursorKeys() const {
  // The emulator knows the mode; ask it what it would send for Up.
  std::lock_guard lock(mutex_);
  // The probe's bytes are appended behind any answer already waiting and cut off again afterwards,
  // so the program never receives this key press.
  const std::size_t pending = emulator_->reply.size();
  vterm_keyboard_key(emulator_->vterm, VTERM_KEY_UP, VTERM_MOD_NONE);
  const bool application = emulator_->reply.compare(pending, 2, "\x1bO") == 0;
  emulator_->reply.resize(pending);
  return application;
}

Screen TerminalSession::Snapshot() const {
  std::lock_guard lock(mutex_);
  return SnapshotLocked();
}

// The caller must hold mutex_, since the reader thread changes the emulator under it. The result
// is a full copy that can be used after the lock is released.
Screen TerminalSession::SnapshotLocked() const {
  int rows = 0, columns = 0;
  vterm_get_size(emulator_->vterm, &rows, &columns);
  Screen screen(rows, columns);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      VTermScreenCell source;
      vterm_screen_get_cell(emulator_->screen, VTermPos{row, column}, &source);
      Cell& cell = screen.At(row + 1, column + 1);
      // libvterm marks the right half of a double-width character with -1; U+FFFF is this
      // harness's mark for it.
      if (source.chars[0] == static_cast<uint32_t>(-1)) {
        cell.chars.assign(1, U'\uFFFF');
      } else {
        // The list ends at the first 0, or at the array's end when every slot is used. An
        // unwritten cell starts with 0 and so stays empty.
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && source.chars[i] != 0; ++i) {
          cell.chars += static_cast<char32_t>(source.chars[i]);
        }
      }
      cell.width = source.width;
      cell.bold = source.attrs.bold;
      cell.underline = source.attrs.underline != 0;
      cell.italic = source.attrs.italic;
      cell.blink = source.attrs.blink;
      cell.reverse = source.attrs.reverse;
      cell.foreground = FromVterm(source.fg);
      cell.background = FromVterm(source.bg);
    }
  }
  VTermPos cursor;
  vterm_state_get_cursorpos(vterm_obtain_state(emulator_->vterm), &cursor);
  screen.cursor_row = cursor.row + 1;
  screen.cursor_column = cursor.col + 1;
  screen.cursor_visible = emulator_->cursor_visible;
  screen.cursor_blink = emulator_->cursor_blink;
  screen.cursor_shape = emulator_->cursor_shape;
  screen.alt_screen = emulator_->alt_screen;
  screen.bells = emulator_->bells;
  return screen;
}

// WNOWAIT looks at the child without reaping it, so WaitExit can still collect the status and the
// pid stays reserved. info starts zeroed because waitid reports success with si_pid 0 while the
// child is still running.
std::optional<ExitStatus> TerminalSession::PeekExit() const {
  if (exit_status_) return exit_status_;
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
      info.si_pid == 0) {
    return std::nullopt;
  }
  if (info.si_code == CLD_EXITED) return ExitStatus::Exited(info.si_status);
  return ExitStatus::Signalled(info.si_status);
}

// Needs mutex_ for reading_. FIONREAD on the master counts bytes the program has written that the
// reader has not fetched yet; if the query fails, they count as none.
bool TerminalSession::DrainedLocked() const {
  int pending = 0;
  if (ioctl(master_fd_, FIONREAD, &pending) != 0) pending = 0;
  return !reading_ && pending == 0;
}

::testing::AssertionResult TerminalSession::WaitUntil(
    const std::function<bool(const Screen&)>& done, Millis timeout, std::string_view what) {
  const auto deadline = Clock::now() + timeout;
  std::optional<Clock::time_point> ended_at;
  std::optional<ExitStatus> ended;
  for (;;) {
    Screen screen;
    std::uint64_t seen;
    bool drained;
    Clock::time_point last_output;
    {
      // Screen, update count and drain state are taken under one lock and so belong to the same
      // moment. An update that comes after it makes updates_ differ from seen, and the wait below
      // returns at once instead of missing it.
      std::lock_guard lock(mutex_);
      screen = SnapshotLocked();
      seen = updates_;
      drained = DrainedLocked();
      last_output = last_output_;
    }
    // Runs on the copy with no lock held, so the predicate may call other methods of the session.
    // It is tested before the deadline, so even a timeout of 0 checks the screen once.
    if (done(screen)) return ::testing::AssertionSuccess();
    const auto now = Clock::now();
    // Keeps the time at which the end was first noticed; later rounds do not ask again, so the
    // grace period is not restarted.
    if (!ended_at && (ended = PeekExit())) ended_at = now;
    // The program's end alone is not enough to give up, as its last output may still be on the
    // way. The pty must be drained, and kEndGrace must have passed since both the end and the last
    // output.
    const bool all_shown =
        ended_at && drained && now - *ended_at >= kEndGrace && now - last_output >= kEndGrace;
    if (all_shown || now >= deadline) {
      ::testing::AssertionResult failure = ::testing::AssertionFailure();
      if (all_shown) {
        failure << "the program ended (" << *ended << ") before " << what << " was seen";
      } else {
        failure << "timed out after " << timeout.count() << " ms waiting for " << what;
      }
      return failure << "; the screen:\n" << screen.Dump();
    }
    std::unique_lock lock(mutex_);
    // The child's exit does not signal changed_, so the wait is cut to 25 ms to look for it
    // regularly. New output ends the wait sooner.
    changed_.wait_until(lock, std::min(deadline, now + Millis(25)),
                        [&] { return updates_ != seen; });
  }
}

::testing::AssertionResult TerminalSession::WaitForText(int row, int column, std::string_view text,
                                                        Millis timeout) {
  // Counts one cell for each code point of the text, as Screen::Text takes a number of cells and
  // not of bytes.
  const int cells = static_cast<int>(DecodeUtf8(text).size());
  const std::string wanted(text);
  return WaitUntil(
      [&](const Screen& screen) { return screen.Text(row, column, cells) == wanted; }, timeout,
      "\"" + wanted + "\" at row " + std::to_string(row) + ", column " + std::to_string(column));
}

::testing::AssertionResult TerminalSession::WaitSettled(Millis quiet, Millis timeout) {
  const auto deadline = Clock::now() + timeout;
  std::unique_lock lock(mutex_);
  for (;;) {
    const auto now = Clock::now();
    // Silence is counted from the last output, even if that came before this call, so a program
    // that has been quiet long enough succeeds immediately.
    if (DrainedLocked() && now - last_output_ >= quiet) return ::testing::AssertionSuccess();
    if (now >= deadline) {
      return ::testing::AssertionFailure()
             << "the program was still writing after " << timeout.count() << " ms";
    }
    // Sleeps until the quiet period could be complete. With quiet at 100 ms and output 30 ms ago,
    // that is 70 ms plus 1 ms to be past the mark. Any update wakes it early, and the loop works
    // out the time afresh.
    changed_.wait_until(lock, std::min(deadline, std::max(now, last_output_ + quiet)) + Millis(1));
  }
}

void TerminalSession::Resize(int columns, int rows) {
  {
    std::lock_guard lock(mutex_);
    // The emulator is resized before the pty, because the change of the pty's size sends the
    // program SIGWINCH and its redraw should meet a screen of the new size. Note that libvterm
    // takes rows first, unlike this method.
    vterm_set_size(emulator_->vterm, rows, columns);
    ++updates_;
  }
  changed_.notify_all();
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (ioctl(master_fd_, TIOCSWINSZ, &size) != 0) ThrowErrno("TIOCSWINSZ");
}

void TerminalSession::Kill(int signal) {
  // A child that has ended but is not yet reaped still owns its pid, so signalling it does
  // nothing. After WaitExit has reaped it, the number may be reused and is left alone.
  if (!exit_status_) kill(pid_, signal);
}

bool TerminalSession::Running() { return !PeekExit(); }

// Called once the child has been reaped, so the time of entry stands in for the time of its end.
// Besides a drained pty it waits for both captured pipes to reach end-of-file; a descendant that
// keeps one open delays the return until the deadline, which is not reported as an error.
void TerminalSession::WaitDrained(Clock::time_point deadline) {
  const auto ended_at = Clock::now();
  std::unique_lock lock(mutex_);
  for (;;) {
    const auto now = Clock::now();
    const bool done = DrainedLocked() && !stdout_open_ && !stderr_open_ &&
                      now - ended_at >= kEndGrace && now - last_output_ >= kEndGrace;
    if (done || now >= deadline) return;
    changed_.wait_until(lock, std::min(deadline, now + Millis(10)));
  }
}

// Polls for the child and reaps it, then lets the remaining output arrive, so that the screen and
// captured text can be checked straight afterwards. An empty result means that the child was still
// running at the timeout; later calls after success return the stored status.
std::optional<ExitStatus> TerminalSession::WaitExit(Millis timeout) {
  if (exit_status_) return exit_status_;
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t reaped = waitpid(pid_, &status, WNOHANG);
    if (reaped == pid_) {
      exit_status_ = FromWaitStatus(status);
      break;
    }
    if (reaped < 0 && errno != EINTR) ThrowErrno("waitpid");
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(Millis(2));
  }
  // Gives the output at least a second to arrive even when the child ended just before the
  // deadline, so the call can take longer than its timeout.
  WaitDrained(std::max(deadline, Clock::now() + Millis(1000)));
  return exit_status_;
}

termios TerminalSession::CurrentTermios() const {
  termios modes{};
  if (tcgetattr(slave_fd_, &modes) != 0) ThrowErrno("tcgetattr");
  return modes;
}

// Counts past the log's limit too. Taken before an action, the value can be passed to OutputLog to
// get what was written since, as far as the log still had room.
std::uint64_t TerminalSession::OutputBytes() const {
  std::lock_guard lock(mutex_);
  return output_bytes_;
}

std::string TerminalSession::OutputLog(std::uint64_t from) const {
  std::lock_guard lock(mutex_);
  // Covers an offset beyond the stored part, for which substr would throw.
  if (from >= output_log_.size()) return {};
  return output_log_.substr(static_cast<std::size_t>(from));
}

// Returns a copy, because the reader thread may append to the original as soon as the lock is
// released. The text is complete once the pipe has reached end-of-file, which WaitExit waits for
// within its limit.
std::string TerminalSession::CapturedStdout() const {
  std::lock_guard lock(mutex_);
  return captured_stdout_;
}

std::string TerminalSession::CapturedStderr() const {
  std::lock_guard lock(mutex_);
  return captured_stderr_;
}

}  // namespace keylex::e2e
