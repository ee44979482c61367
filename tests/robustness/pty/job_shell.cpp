// A job-control shell reduced to what the stop tests need: it runs a program as
// the foreground job of its controlling terminal, in a process group of its
// own, the way an interactive shell does. When the job stops, the shell takes
// the terminal back (without touching its modes) and waits for SIGUSR1, the
// test's "fg": then it gives the terminal to the job again and continues it.
// It ends as the job ends: with its exit status, or 128 + its signal.
//
// Usage: job_shell PID_FILE PROGRAM [ARGUMENTS...]; the job's pid is written
// to PID_FILE once the job is in the foreground.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "job_shell: %s: %s\n", what, std::strerror(errno));
  return 126;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: job_shell PID_FILE PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  const int tty = STDIN_FILENO;
  // A shell ignores the job-control signals itself, so that handing the
  // terminal over from the background never stops it.
  signal(SIGTTOU, SIG_IGN);
  signal(SIGTTIN, SIG_IGN);
  signal(SIGTSTP, SIG_IGN);
  sigset_t usr1;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  sigprocmask(SIG_BLOCK, &usr1, nullptr);

  const pid_t job = fork();
  if (job < 0) return Fail("fork");
  if (job == 0) {
    setpgid(0, 0);
    tcsetpgrp(tty, getpgrp());
    signal(SIGTTOU, SIG_DFL);
    signal(SIGTTIN, SIG_DFL);
    signal(SIGTSTP, SIG_DFL);
    sigprocmask(SIG_UNBLOCK, &usr1, nullptr);
    execv(argv[2], argv + 2);
    _exit(Fail("exec"));
  }
  setpgid(job, job);
  if (tcsetpgrp(tty, job) != 0) return Fail("tcsetpgrp");
  if (FILE* pid_file = std::fopen(argv[1], "w")) {
    std::fprintf(pid_file, "%d\n", static_cast<int>(job));
    std::fclose(pid_file);
  } else {
    return Fail("pid file");
  }

  for (;;) {
    int status = 0;
    if (waitpid(job, &status, WUNTRACED) < 0) {
      if (errno == EINTR) continue;
      return Fail("waitpid");
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    if (WIFSTOPPED(status)) {
      tcsetpgrp(tty, getpgrp());
      int signal_number = 0;
      sigwait(&usr1, &signal_number);
      tcsetpgrp(tty, job);
      kill(-job, SIGCONT);
    }
  }
}
