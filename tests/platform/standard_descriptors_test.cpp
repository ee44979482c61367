// Closed standard descriptors reopened on /dev/null: each in a child process,
// which closes them, reopens them and reports what it finds.
#include "platform/standard_descriptors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <climits>
#include <string>

namespace keylex {
namespace {

// Where the child reports: well above the standard descriptors and anything
// a reopen could take.
constexpr int kReportFd = 40;

// How descriptor `fd` is open, as the child sees it: "closed", or its file
// and access mode ("/dev/null read-only"), and whether a byte can be read
// from it ("reads at its end") or written to it ("writes").
std::string Describe(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags == -1) return "closed";
  char path[PATH_MAX] = {};
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = readlink(link.c_str(), path, sizeof path - 1);
  std::string what = length > 0 ? std::string(path, static_cast<std::size_t>(length)) : "?";
  switch (flags & O_ACCMODE) {
    case O_RDONLY:
      what += " read-only";
      break;
    case O_WRONLY:
      what += " write-only";
      break;
    default:
      what += " read-write";
      break;
  }
  char byte = 0;
  if (read(fd, &byte, 1) == 0) what += ", reads at its end";
  if (write(fd, "x", 1) == 1) what += ", writes";
  return what;
}

// Runs a child that closes the descriptors marked in `closed` (the others it
// points at a pipe of its own, so that one left alone is told apart from one
// reopened), reopens them and describes 0, 1 and 2.
std::array<std::string, 3> ReopenInChild(const std::array<bool, 3>& closed) {
  int report[2];
  if (pipe(report) != 0) return {"no pipe", "no pipe", "no pipe"};
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGPIPE, SIG_IGN);
    dup2(report[1], kReportFd);
    close(report[0]);
    close(report[1]);
    int other[2];
    if (pipe(other) != 0) _exit(1);
    for (int fd = 0; fd < 3; ++fd) {
      if (closed[static_cast<std::size_t>(fd)]) {
        close(fd);
      } else {
        dup2(other[1], fd);
      }
    }
    if (other[1] > 2) close(other[1]);
    ReopenClosedStandardDescriptors();
    std::string lines;
    for (int fd = 0; fd < 3; ++fd) lines += Describe(fd) + "\n";
    [[maybe_unused]] const ssize_t n = write(kReportFd, lines.data(), lines.size());
    _exit(0);
  }
  close(report[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(report[0]);
  waitpid(child, nullptr, 0);
  std::array<std::string, 3> lines;
  std::size_t from = 0;
  for (std::string& line : lines) {
    const std::size_t end = text.find('\n', from);
    if (end == std::string::npos) break;
    line = text.substr(from, end - from);
    from = end + 1;
  }
  return lines;
}

TEST(StandardDescriptorsTest, ClosedOnesAreReopenedOnDevNullForTheirDirection) {
  const std::string kLeftAlone = " write-only, writes";  // the child's own pipe
  const std::string kInput = "/dev/null read-only, reads at its end";
  const std::string kOutput = "/dev/null write-only, writes";
  const struct {
    const char* name;
    std::array<bool, 3> closed;
  } cases[] = {
      {"<&-", {true, false, false}},
      {">&-", {false, true, false}},
      {"2>&-", {false, false, true}},
      {"<&- 2>&-", {true, false, true}},
      {"<&- >&- 2>&-", {true, true, true}},
      {"none", {false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::array<std::string, 3> described = ReopenInChild(c.closed);
    for (int fd = 0; fd < 3; ++fd) {
      const std::string& line = described[static_cast<std::size_t>(fd)];
      if (c.closed[static_cast<std::size_t>(fd)]) {
        EXPECT_EQ(fd == 0 ? kInput : kOutput, line) << "descriptor " << fd;
      } else {
        EXPECT_EQ(0u, line.find("pipe:")) << "descriptor " << fd << " was open: " << line;
        EXPECT_NE(std::string::npos, line.find(kLeftAlone)) << "descriptor " << fd;
      }
    }
  }
}

}  // namespace
}  // namespace keylex
