// Standard descriptors the caller closed (`<&-`, `>&-`): the program takes
// them as /dev/null, so a closed input is an input at its end (the run ends
// at once, quietly) and a closed output is redirected output that goes
// nowhere, while the screen stays the program's own.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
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

}  // namespace
}  // namespace keylex::robustness
