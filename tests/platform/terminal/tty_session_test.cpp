// Tests for the hold on the terminal: run modes and their exact restoration,
// signals turned into events, and the hand-back on fatal signals and stops
// (in a child process, since those signals end or stop it).
#include "platform/terminal/tty_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>

#include "platform/terminal/pty_pair.h"

namespace keylex {
namespace {

using testing::PtyPair;

termios ModesOf(int fd) {
  termios t{};
  tcgetattr(fd, &t);
  return t;
}

// Gives the pty modes no program would leave behind, so that a restore to
// "sane" defaults would be told from an exact one.
void SetOddModes(int fd) {
  termios t = ModesOf(fd);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
  t.c_iflag |= IXANY;
  t.c_cc[VINTR] = 0x07;
  t.c_cc[VEOF] = 0x1a;
  tcsetattr(fd, TCSANOW, &t);
}

bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1;
}

TEST(TtySessionTest, RunModesAreRawAndTheOldModesComeBackExactly) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  SetOddModes(pty.terminal());
  const std::string before = pty.Modes();
  {
    TtySession session(pty.terminal(), pty.terminal(), false);
    EXPECT_EQ(pty.Modes(), before) << "nothing changes before EnterRunModes";
    session.EnterRunModes();
    const termios run = ModesOf(pty.terminal());
    EXPECT_EQ(run.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(run.c_iflag & (IXON | ICRNL | INLCR | ISTRIP), 0u);
    EXPECT_EQ(run.c_oflag & OPOST, 0u);
    EXPECT_EQ(run.c_cc[VMIN], 1);
    EXPECT_EQ(run.c_cc[VTIME], 0);
    EXPECT_EQ(run.c_cc[VINTR], 0x07) << "control characters are left as they were";
  }
  EXPECT_EQ(pty.Modes(), before);
}

TEST(TtySessionTest, DisplayOnlyTerminalKeepsItsSignalKeys) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  const std::string before = pty.Modes();
  {
    TtySession session(pty.terminal(), -1, false);
    session.EnterRunModes();
    const termios run = ModesOf(pty.terminal());
    EXPECT_NE(run.c_lflag & ISIG, 0u);
    EXPECT_EQ(run.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(run.c_oflag & OPOST, 0u);
    session.RestoreModes();
    EXPECT_EQ(pty.Modes(), before);
    session.EnterRunModes();
  }
  EXPECT_EQ(pty.Modes(), before);
}

// With standard output redirected the display is opened on /dev/tty, which
// is the key terminal under another device number: the keys' raw modes must
// hold for it.
TEST(TtySessionTest, DevTtyIsKnownAsTheKeyTerminal) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  const std::string before = pty.Modes();
  const pid_t child = fork();
  if (child == 0) {
    int failures = 0;
    if (setsid() < 0 || ioctl(pty.terminal(), TIOCSCTTY, 0) != 0) _exit(10);
    const int controlling = open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (controlling < 0) _exit(11);
    {
      TtySession session(controlling, pty.terminal(), true);
      session.EnterRunModes();
      const termios run = ModesOf(pty.terminal());
      if ((run.c_lflag & (ISIG | ICANON | ECHO)) != 0) ++failures;
      if ((run.c_iflag & (ICRNL | IXON)) != 0) ++failures;
    }
    _exit(failures);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(pty.Modes(), before);
}

TEST(TtySessionTest, SignalsBecomeEventsOnTheSelfPipe) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  struct sigaction old_int {};
  sigaction(SIGINT, nullptr, &old_int);
  {
    TtySession session(pty.terminal(), pty.terminal(), false);
    EXPECT_FALSE(Readable(session.wake_fd()));
    raise(SIGINT);
    raise(SIGINT);
    raise(SIGWINCH);
    raise(SIGWINCH);
    EXPECT_TRUE(Readable(session.wake_fd()));
    const TtySession::Events events = session.TakeEvents();
    EXPECT_EQ(events.breaks, 2);
    EXPECT_TRUE(events.resized) << "resizes come together";
    EXPECT_FALSE(events.resumed);
    EXPECT_FALSE(Readable(session.wake_fd()));
    const TtySession::Events none = session.TakeEvents();
    EXPECT_EQ(none.breaks, 0);
    EXPECT_FALSE(none.resized);
  }
  struct sigaction now_int {};
  sigaction(SIGINT, nullptr, &now_int);
  EXPECT_EQ(now_int.sa_handler, old_int.sa_handler) << "the handlers are removed at the end";
}

// Runs `body` in a child process with a session on the pty in its run modes,
// whose hand-back writes "RESET"; returns the child's wait status.
template <typename Body>
int InChild(PtyPair& pty, Body body) {
  const pid_t child = fork();
  if (child == 0) {
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    setpgid(0, 0);  // a group of its own, so that a stop really stops it
    {
      TtySession session(pty.terminal(), pty.terminal(), false);
      session.EnterRunModes();
      session.SetReset("RESET");
      body(session);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

TEST(TtySessionTest, FatalSignalsHandTheTerminalBackThenTakeTheirCourse) {
  for (int signal_number : {SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGABRT, SIGILL}) {
    SCOPED_TRACE(strsignal(signal_number));
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    SetOddModes(pty.terminal());
    const std::string before = pty.Modes();
    const int status = InChild(pty, [signal_number](TtySession&) {
      raise(signal_number);
      _exit(3);  // not reached
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_EQ(pty.Output(), "RESET");
    EXPECT_EQ(pty.Modes(), before);
  }
}

TEST(TtySessionTest, AStopHandsBackAndTheContinueTakesTheTerminalAgain) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  const std::string before = pty.Modes();
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    int failures = 0;
    {
      TtySession session(pty.terminal(), pty.terminal(), false);
      session.EnterRunModes();
      session.SetReset("RESET");
      raise(SIGTSTP);  // stopped here until the parent continues us
      if (session.suspended()) ++failures;
      if ((ModesOf(pty.terminal()).c_lflag & ICANON) != 0) ++failures;  // raw again
      if (!session.TakeEvents().resumed) ++failures;
    }
    _exit(failures);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_EQ(pty.Output(), "RESET");
  EXPECT_EQ(pty.Modes(), before) << "the shell gets its modes while we are stopped";
  kill(child, SIGCONT);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(pty.Modes(), before);
}

}  // namespace
}  // namespace keylex
