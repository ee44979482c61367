// The command line's options, read by getopt_long as GNU tools read theirs:
// short forms, --name=VALUE and --name VALUE, unambiguous abbreviations,
// operands anywhere (permuted), and `--` ending the options.
#ifndef KEYLEX_SHELL_COMMAND_OPTIONS_H_
#define KEYLEX_SHELL_COMMAND_OPTIONS_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "search/keypad.h"
#include "search/phone_number.h"
#include "search/phone_number.h"

namespace keylex {

// The most spellings printed for one number, --max 0 ("all") included: the
// ranking keeps this many endings at each digit, so it bounds the memory.
inline constexpr std::size_t kMostSpellings = 10000;
inline constexpr std::size_t kDefaultMax = 20;

enum class Command { kNone, kWords, kNumber, kHelp, kVersion };

struct Request {
  Command command = Command::kNone;
  // In the order given; "-" for --words is standard input.
  std::vector<std::string> operands;
  std::vector<std::string> dictionaries;
  std::optional<int> level;
  Keypad keypad = Keypad::kE161;
  SpelledDigits spelled = SpelledDigits::kSubscriber;
  std::size_t max = kDefaultMax;  // 0: all, up to kMostSpellings
  bool json = false;
  // Whether spellings that hold an offensive word are offered too (in JSON
  // marked as such).
  bool offensive = false;
};

// A mistake in the arguments: reported with the pointer to --help, status 2.
class UsageError : public SearchError {
 public:
  using SearchError::SearchError;
};

// Reads the arguments that follow the program's name. --help and --version win
// over everything after them (the first of them counts), as do the mistakes
// before them. Throws UsageError with getopt's wording for unknown, ambiguous
// and incomplete options, and for options that would do nothing.
Request ReadArguments(std::span<const std::string_view> args);

extern const std::string_view kHelp;

}  // namespace keylex

#endif  // KEYLEX_SHELL_COMMAND_OPTIONS_H_
