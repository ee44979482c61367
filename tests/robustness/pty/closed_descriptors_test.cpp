// Standard descriptors the caller closed (`<&-`, `>&-`): the program takes
// them as /dev/null, so a closed input is an input at its end (the run ends
// at once, quietly) and a closed output is redirected output that goes
// nowhere, while the screen stays the program's own.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "pty_program.h"

namespace keylex::robustness {
namespace {

using e2e::ExitStatus;
using e2e::Redirection;

// The size of file `path`, or -1.
long long FileSize(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

TEST(ClosedDescriptorsTest, AClosedInputEndsTheRunQuietly) {
  const std::string out = testing::TempDir() + "keylex_closed_" + std::to_string(getpid());
  struct Case {
    const char* name;
    Redirection stdout_to;
    Redirection stderr_to;
  };
  const Case cases[] = {
      {"<&- (the screen on the terminal)", Redirection::Terminal(), Redirection::Pipe()},
      {"<&- > file", Redirection::File(out), Redirection::Pipe()},
      {"<&- >&- 2>&-", Redirection::Closed(), Redirection::Closed()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionOptions options = ProgramOptions();
    options.stdin_from = Redirection::Closed();
    options.stdout_to = c.stdout_to;
    options.stderr_to = c.stderr_to;
    TerminalSession session(options);
    // An input at its end ends the run at once; a program that takes one of
    // its own descriptors for its input waits, or spins, for ever.
    EXPECT_EQ(session.WaitExit(seconds(10)), ExitStatus::Exited(0));
    EXPECT_TRUE(HandedBack(session));
    EXPECT_EQ("", session.CapturedStderr());
    // A title screen drawn once, not a stream of them.
    EXPECT_LT(session.OutputBytes(), 1u << 20);
    if (c.stdout_to.kind == Redirection::Kind::kFile) {
      EXPECT_LT(FileSize(out), 1 << 16);
    }
  }
  std::remove(out.c_str());
}

// `>&-` shows the screens that `> /dev/null` shows: the texts that go to
// standard output never reach the terminal.
TEST(ClosedDescriptorsTest, AClosedOutputGoesNowhere) {
  Screen expected;
  for (const Redirection& stdout_to : {Redirection::File("/dev/null"), Redirection::Closed()}) {
    SCOPED_TRACE(stdout_to.kind == Redirection::Kind::kClosed ? ">&-" : "> /dev/null");
    SessionOptions options = ProgramOptions();
    options.stdout_to = stdout_to;
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitSettled(milliseconds(500)));
    session.SendKey("Enter");
    ASSERT_TRUE(session.WaitSettled(milliseconds(500)));
    const Screen menu = session.Snapshot();
    if (stdout_to.kind == Redirection::Kind::kFile) {
      expected = menu;
    } else {
      EXPECT_TRUE(SameCells(expected, menu, 25, 80));
    }
    session.SendKey("Esc");
    EXPECT_EQ(session.WaitExit(seconds(10)), ExitStatus::Exited(0));
    EXPECT_TRUE(HandedBack(session));
    EXPECT_EQ("", session.CapturedStderr());
  }
}

// What descriptor `fd` of process `pid` is: its file and whether it is open
// for reading, writing or both ("/dev/null write-only").
std::string DescriptorOf(pid_t pid, int fd) {
  const std::string where = "/proc/" + std::to_string(pid);
  char path[4096] = {};
  const ssize_t length =
      readlink((where + "/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
  if (length <= 0) return "closed";
  std::ifstream info(where + "/fdinfo/" + std::to_string(fd));
  std::string field;
  unsigned flags = 0;
  while (info >> field && field != "flags:") {
  }
  info >> std::oct >> flags;
  const char* modes[] = {" read-only", " write-only", " read-write", " ?"};
  return std::string(path, static_cast<std::size_t>(length)) + modes[flags & 3];
}

// A closed output of the running program is /dev/null open for writing, not
// the signal self-pipe, the terminal or curses' buffer that took its number.
TEST(ClosedDescriptorsTest, AClosedOutputIsDevNullOpenForWriting) {
  for (int fd : {1, 2}) {
    SCOPED_TRACE("descriptor " + std::to_string(fd) + " closed");
    SessionOptions options = ProgramOptions();
    (fd == 1 ? options.stdout_to : options.stderr_to) = Redirection::Closed();
    TerminalSession session(options);
    if (fd == 1) {
      // The texts go nowhere, and the title with them: the menu is reached
      // by time, not by its text.
      ASSERT_TRUE(session.WaitSettled(milliseconds(500)));
      session.SendKey("Enter");
      ASSERT_TRUE(session.WaitSettled(milliseconds(500)));
    } else {
      ASSERT_TRUE(ReachMenu(session));
    }
    EXPECT_EQ("/dev/null write-only", DescriptorOf(session.pid(), fd));
    session.SendKey("Esc");
    EXPECT_EQ(session.WaitExit(seconds(10)), ExitStatus::Exited(0));
    EXPECT_TRUE(HandedBack(session));
  }
}

}  // namespace
}  // namespace keylex::robustness
