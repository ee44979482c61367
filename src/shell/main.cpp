// The entry point: with arguments, the command line; with none, the
// full-screen program.
#include <fcntl.h>
#include <poll.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string_view>
#include <vector>

#include "platform/standard_descriptors.h"
#include "shell/command_line.h"
#include "shell/full_screen_run.h"
#include "shell/index_cache.h"
#include "shell/program.h"

namespace {

// Whether descriptor `fd` is open.
bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

// Marks each of `fds` that is closed -1; whether one was. One poll() asks
// of all three at once (a descriptor that is not open comes back POLLNVAL),
// where a run would otherwise make a system call for each; should poll()
// fail, each is asked in turn.
bool MarkClosed(int* const (&fds)[3]) {
  pollfd asked[3];
  for (int i = 0; i < 3; ++i) asked[i] = {*fds[i], 0, 0};
  const bool polled = poll(asked, 3, 0) >= 0;
  bool closed = false;
  for (int i = 0; i < 3; ++i) {
    if (polled ? (asked[i].revents & POLLNVAL) != 0 : !IsOpen(*fds[i])) *fds[i] = -1, closed = true;
  }
  return closed;
}

// One run of the command line ends the process once its output is out,
// without the destructors and unmapping the kernel makes moot; the
// sanitizer build returns through them, so that its leak check sees the
// memory freed.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kEndWhenDone = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kEndWhenDone = false;
#else
constexpr bool kEndWhenDone = true;
#endif
#else
constexpr bool kEndWhenDone = true;
#endif

}  // namespace

int main(int argc, char** argv) {
  // The command line fails as a closed descriptor fails (`--words 228 >&-`
  // must not pass for a success): it is told which were closed before they
  // are reopened.
  keylex::CommandStreams streams;
  const bool closed = MarkClosed({&streams.in, &streams.out, &streams.err});
  // Before anything opens a file: a closed 0, 1 or 2 would otherwise be
  // taken by the first descriptor opened (the signal pipe, the terminal).
  // (When none is closed there is nothing to reopen, and no need to ask
  // the system again.)
  if (closed) keylex::ReopenClosedStandardDescriptors();
  if (argc > 1) {
    try {
      const std::vector<std::string_view> args(argv + 1, argv + argc);
      keylex::CommandLineSetting setting;
      if (const char* words = std::getenv("KEYLEXICONS_WORDS"); words && *words) {
        setting.scowl_dir = words;
      }
      const keylex::CacheFolder cache = keylex::CacheFolderFrom(
          std::getenv("KEYLEXICONS_CACHE"), std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"));
      setting.cache_dir = cache.path;
      setting.cache_dir_existing = cache.existing;
      setting.end_process_when_done = kEndWhenDone;
      return keylex::RunCommandLine(args, streams, setting);
    } catch (const std::bad_alloc&) {
      std::fputs("keylexicons: out of memory\n", stderr);
      return 2;
    }
  }
  return keylex::RunFullScreen([](keylex::Console& console) { keylex::Program(console).Run(); });
}
