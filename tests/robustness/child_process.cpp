// Child processes for the headless tests: fork, a pipe for standard input,
// files for standard output and error, a time limit, and reaping in batches.
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <thread>

namespace keylex::robustness {
namespace {

using Clock = std::chrono::steady_clock;

std::string ReadWhole(int fd) {
  std::string text;
  lseek(fd, 0, SEEK_SET);
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// An unlinked temporary file, open for reading and writing.
int TemporaryFile() {
  char name[] = "/tmp/keylex-robustness-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) throw std::runtime_error(std::string("mkstemp: ") + std::strerror(errno));
  unlink(name);
  return fd;
}

struct Child {
  pid_t pid = -1;
  int out = -1;
  int err = -1;
  Clock::time_point started;
  bool killed = false;
};

Child Start(const std::string& program, const HeadlessRun& run) {
  int input[2];
  if (pipe2(input, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  Child child;
  child.out = TemporaryFile();
  child.err = TemporaryFile();
  child.started = Clock::now();
  child.pid = fork();
  if (child.pid < 0) throw std::runtime_error("fork failed");
  if (child.pid == 0) {
    dup2(input[0], STDIN_FILENO);
    dup2(child.out, STDOUT_FILENO);
    dup2(child.err, STDERR_FILENO);
    // No controlling terminal to fall back on: the run is headless through and through.
    setsid();
    for (const std::string& setting : run.environment) putenv(const_cast<char*>(setting.c_str()));
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    std::fprintf(stderr, "exec %s: %s\n", program.c_str(), std::strerror(errno));
    _exit(127);
  }
  close(input[0]);
  // The streams are far smaller than a pipe's buffer, so this never blocks;
  // a child that ends without reading them all makes it fail with EPIPE.
  std::size_t written = 0;
  while (written < run.input.size()) {
    const ssize_t n = write(input[1], run.input.data() + written, run.input.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  close(input[1]);
  return child;
}

HeadlessResult Finish(Child& child, int wait_status) {
  HeadlessResult result;
  result.timed_out = child.killed;
  if (WIFEXITED(wait_status)) {
    result.exited = true;
    result.status = WEXITSTATUS(wait_status);
  } else if (WIFSIGNALED(wait_status)) {
    result.signal = WTERMSIG(wait_status);
  }
  result.output = ReadWhole(child.out);
  result.errors = ReadWhole(child.err);
  close(child.out);
  close(child.err);
  return result;
}

}  // namespace

void RunHeadless(const std::string& program, const std::vector<HeadlessRun>& runs, int parallel,
                 std::chrono::milliseconds limit,
                 const std::function<void(std::size_t, const HeadlessResult&)>& done) {
  // Writing to a child that has ended must not end the test.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction old_pipe {};
  sigaction(SIGPIPE, &ignore, &old_pipe);

  std::map<pid_t, std::size_t> running;  // pid -> index in runs
  std::map<std::size_t, Child> children;
  std::map<std::size_t, HeadlessResult> finished;
  std::size_t next = 0;
  std::size_t reported = 0;
  while (reported < runs.size()) {
    while (next < runs.size() && static_cast<int>(running.size()) < parallel) {
      Child child = Start(program, runs[next]);
      running[child.pid] = next;
      children[next] = child;
      ++next;
    }
    int wait_status = 0;
    const pid_t pid = waitpid(-1, &wait_status, WNOHANG);
    if (pid > 0 && running.count(pid) != 0) {
      const std::size_t index = running[pid];
      running.erase(pid);
      finished[index] = Finish(children[index], wait_status);
      children.erase(index);
    } else if (pid <= 0) {
      const Clock::time_point now = Clock::now();
      for (auto& [index, child] : children) {
        if (!child.killed && now - child.started > limit) {
          kill(child.pid, SIGKILL);
          child.killed = true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Report in order, as soon as the next one is in.
    while (finished.count(reported) != 0) {
      done(reported, finished[reported]);
      finished.erase(reported);
      ++reported;
    }
  }
  sigaction(SIGPIPE, &old_pipe, nullptr);
}

std::string DescribeEnd(const HeadlessResult& result) {
  if (result.timed_out) return "timed out (killed)";
  if (result.exited) return "exit " + std::to_string(result.status);
  return "signal " + std::to_string(result.signal) + " (" + strsignal(result.signal) + ")";
}

std::string PrintfFormat(const std::string& bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    if (c >= 32 && c < 127 && c != '\\' && c != '\'' && c != '%') {
      text += static_cast<char>(c);
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\%03o", c);
      text += code;
    }
  }
  return text;
}

}  // namespace keylex::robustness
