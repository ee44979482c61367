// The command line beside the full-screen program: --words, --number, --help and
// --version. These read and write the descriptors they are given and never
// touch the terminal.
#ifndef KEYLEX_SHELL_COMMAND_LINE_H_
#define KEYLEX_SHELL_COMMAND_LINE_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace keylex {

struct CommandLineSetting {
  // Where the default word lists are looked for: scowl/ and words.
  std::string dictionary_dir = "/usr/share/dict";
  // A folder of scowl-style lists (english-words.10 ...) to read instead of
  // dictionary_dir's scowl/: the KEYLEXICONS_WORDS variable.
  std::optional<std::string> scowl_dir;
  // The folder of the index cache (see IndexCache); empty for none. main
  // takes it from the environment (CacheFolderFrom()).
  std::string cache_dir;
  // The length of the leading part of cache_dir that is never made (HOME).
  std::size_t cache_dir_existing = 0;
  // How long a named pipe given as a word list may stay without a writer.
  int pipe_wait_ms = 10000;
  // Whether the process ends as soon as a command has written all its
  // output without error (its status the command's), leaving the index
  // mapped and the memory held for the kernel to take back at exit, which
  // it does in one sweep. Only for a process that runs the command line
  // once (main); a caller that runs it again, or checks for leaks, leaves
  // it false and gets the status back.
  bool end_process_when_done = false;
};

// The descriptors of standard input, output and error; -1 for one that was
// closed when the program started, which then fails as a closed one does.
struct CommandStreams {
  int in = 0, out = 1, err = 2;
};

// Runs the arguments that follow the program's name (at least one). Standard
// input is read only by --words without a NUMBER or with "-". Returns the exit
// status: 0 done; 1 when --words found no spelling for any number; 2 for a
// usage error (a message and a pointer to --help on standard error), an
// invalid number, an unreadable word list or input, output that could not be
// written (it stops at the first failed write), or memory running out.
int RunCommandLine(std::span<const std::string_view> args, const CommandStreams& streams,
                   const CommandLineSetting& setting = {});

}  // namespace keylex

#endif  // KEYLEX_SHELL_COMMAND_LINE_H_
