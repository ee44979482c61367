// The command line beside the full-screen program: --words, --number, --help and
// --version. These print to streams and never touch the terminal.
#ifndef KEYLEX_SHELL_COMMAND_LINE_H_
#define KEYLEX_SHELL_COMMAND_LINE_H_

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace keylex {

struct CommandLineSetting {
  // Where the default word lists are looked for: scowl/ and words.
  std::string dictionary_dir = "/usr/share/dict";
};

// Runs the arguments that follow the program's name (at least one). `in` is read
// only by --words without a NUMBER. Returns the exit status: 0 done; 1 when
// --words found no spelling for any number; 2 for a usage error (a message and a
// pointer to --help on `err`), an invalid number, an unreadable word list or
// output that could not be written.
int RunCommandLine(std::span<const std::string_view> args, std::istream& in, std::ostream& out,
                   std::ostream& err, const CommandLineSetting& setting = {});

}  // namespace keylex

#endif  // KEYLEX_SHELL_COMMAND_LINE_H_
