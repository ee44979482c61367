// Reading the arguments and running the search commands: numbers of the command
// line are answered in one pass over the word lists, numbers read from standard
// input through an index built once.
#include "shell/command_line.h"

#include <cctype>
#include <charconv>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "search/keypad.h"
#include "search/number_scanner.h"
#include "search/phone_number.h"
#include "search/spellings.h"
#include "search/word_index.h"
#include "shell/version.h"
#include "shell/word_lists.h"

namespace keylex {
namespace {

// Words of every length are used; which short entries count as words is the
// search's rule (KeepsWord()), and the ranking keeps chains of them down.
constexpr std::size_t kShortestWord = 1;
constexpr std::size_t kDefaultMax = 20;

constexpr std::string_view kHelp =
    "Usage: keylexicons\n"
    "  or:  keylexicons --words [OPTION]... [NUMBER]...\n"
    "  or:  keylexicons --number [--keypad NAME] WORD...\n"
    "  or:  keylexicons --help | --version\n"
    "With no argument, run the full-screen keypad word utility.\n"
    "\n"
    "  --words NUMBER...   print the words and phrases each NUMBER spells, best\n"
    "                      first; with no NUMBER, for each line of standard input\n"
    "  --number WORD...    print the number each WORD dials\n"
    "  --dictionary FILE   take the words from FILE, one a line, all equally common\n"
    "  --level N           take the scowl word lists of size levels up to N\n"
    "                      (10 to 95, default 70)\n"
    "  --keypad NAME       e161 (the default: today's phones, PQRS on 7, WXYZ\n"
    "                      on 9) or classic (the full-screen program's: Q and Z\n"
    "                      dial 0)\n"
    "  --every-digit       spell every digit, country and area codes too\n"
    "  --max N             print at most N spellings a number (default 20, 0: all)\n"
    "  --help              print this help and exit\n"
    "  --version           print the version and exit\n"
    "\n"
    "A NUMBER holds digits, letters (counted as the digits they dial), the\n"
    "separators space - . / ( ) + and an extension (x12, ext. 12), which stays\n"
    "as typed. Of a North American number only the last seven digits are\n"
    "spelled; after a leading +, the country code stays digits. Common words,\n"
    "few of them and few digits left over come first; see the manual page.\n"
    "\n"
    "Exit status: 0 when done, 1 when --words found no spelling for any NUMBER,\n"
    "2 for a usage error, an invalid NUMBER or an unreadable word list.\n";

enum class Command { kNone, kWords, kNumber };

struct Request {
  Command command = Command::kNone;
  std::vector<std::string_view> operands;
  std::optional<std::string> dictionary;
  std::optional<int> level;
  Keypad keypad = Keypad::kE161;
  SpelledDigits spelled = SpelledDigits::kSubscriber;
  std::size_t max = kDefaultMax;
};

// A mistake in the arguments: reported with the pointer to --help, status 2.
class UsageError : public SearchError {
 public:
  using SearchError::SearchError;
};

std::optional<long> WholeNumber(std::string_view text) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

void SetCommand(Request& request, Command command) {
  if (request.command != Command::kNone && request.command != command) {
    throw UsageError("--words and --number cannot be used together");
  }
  request.command = command;
}

void SetOption(Request& request, std::string_view name, std::string_view value) {
  if (name == "--dictionary") {
    request.dictionary = std::string(value);
  } else if (name == "--level") {
    const auto level = WholeNumber(value);
    if (!level || *level < 10 || *level > 95) {
      throw UsageError("invalid level '" + std::string(value) + "' (a number from 10 to 95)");
    }
    request.level = static_cast<int>(*level);
  } else if (name == "--keypad") {
    const auto keypad = KeypadNamed(value);
    if (!keypad) throw UsageError("invalid keypad '" + std::string(value) + "' (classic or e161)");
    request.keypad = *keypad;
  } else {
    const auto max = WholeNumber(value);
    if (!max)
      throw UsageError("invalid --max '" + std::string(value) + "' (a whole number, 0 for all)");
    request.max = static_cast<std::size_t>(*max);
  }
}

// Reads the arguments in order. Returns the text to print at once for --help or
// --version (whichever comes first), else nullopt with `request` filled in.
std::optional<std::string> ReadArguments(std::span<const std::string_view> args, Request& request) {
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (options_end || arg.size() < 2 || arg[0] != '-' ||
        (arg[1] != '-' && !std::isalpha(static_cast<unsigned char>(arg[1])))) {
      request.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    const bool has_value = equals != std::string_view::npos;
    const bool flag = name == "--words" || name == "--number" || name == "--help" ||
                      name == "--version" || name == "--every-digit";
    const bool valued =
        name == "--dictionary" || name == "--level" || name == "--keypad" || name == "--max";
    if (!flag && !valued) throw UsageError("unrecognized option '" + std::string(arg) + "'");
    if (flag && has_value) {
      throw UsageError("option '" + std::string(name) + "' takes no value");
    }
    if (name == "--help") return std::string(kHelp);
    if (name == "--version") return "keylexicons " + std::string(kVersion) + "\n";
    if (name == "--words") SetCommand(request, Command::kWords);
    if (name == "--number") SetCommand(request, Command::kNumber);
    if (name == "--every-digit") request.spelled = SpelledDigits::kEvery;
    if (valued) {
      if (!has_value && i + 1 == args.size()) {
        throw UsageError("option '" + std::string(name) + "' needs a value");
      }
      SetOption(request, name, has_value ? arg.substr(equals + 1) : args[++i]);
    }
  }
  if (request.command == Command::kNone) throw UsageError("give --words or --number");
  if (request.command == Command::kNumber && request.operands.empty()) {
    throw UsageError("--number needs a WORD");
  }
  if (request.dictionary && request.level) {
    throw UsageError("--level chooses among the scowl lists; it cannot go with --dictionary");
  }
  return std::nullopt;
}

// Appends the spellings of one number, each line after `prefix`. True when
// there was at least one.
bool AppendSpellings(const std::vector<std::string>& spellings, std::string_view prefix,
                     std::string& text) {
  for (const std::string& spelling : spellings) {
    text.append(prefix);
    text.append(spelling);
    text += '\n';
  }
  return !spellings.empty();
}

// The numbers of the command line: all are checked before any list is read.
int SpellArguments(const Request& request, const CommandLineSetting& setting, std::ostream& out) {
  std::vector<PhoneNumber> numbers;
  std::vector<std::string> digits;
  for (const std::string_view operand : request.operands) {
    try {
      numbers.push_back(ParsePhoneNumber(operand, request.keypad, request.spelled));
    } catch (const SearchError& error) {
      throw UsageError(error.what());
    }
    digits.emplace_back(numbers.back().spelled());
  }
  const auto files = ChooseWordLists(setting.dictionary_dir, request.dictionary, request.level);
  NumberScanner scanner(request.keypad, digits, kShortestWord);
  ReadWordLists(files, [&](std::string_view list, int level) { scanner.Scan(list, level); });

  bool found = false;
  std::string text;
  for (std::size_t n = 0; n < numbers.size(); ++n) {
    const std::vector<WordMatch> matches = scanner.Matches(n);
    const std::string prefix = numbers.size() > 1 ? std::string(request.operands[n]) + ": " : "";
    found |= AppendSpellings(BestSpellings(numbers[n], matches, request.max), prefix, text);
  }
  out << text << std::flush;
  return found ? 0 : 1;
}

std::string_view Trimmed(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) {
    line.remove_suffix(1);
  }
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return line;
}

// Numbers from standard input, one a line: an invalid one is reported and the
// rest still answered. Each line's answers are written before the next is read.
int SpellLines(const Request& request, const CommandLineSetting& setting, std::istream& in,
               std::ostream& out, std::ostream& err) {
  const auto files = ChooseWordLists(setting.dictionary_dir, request.dictionary, request.level);
  WordIndex index(request.keypad, kShortestWord);
  index.ReserveFor(SizeOfWordLists(files));
  ReadWordLists(files, [&](std::string_view list, int level) { index.Add(list, level); });
  index.Build();

  bool found = false, failed = false;
  std::string line, text;
  while (std::getline(in, line)) {
    const std::string_view typed = Trimmed(line);
    if (typed.empty()) continue;
    PhoneNumber number;
    try {
      number = ParsePhoneNumber(typed, request.keypad, request.spelled);
    } catch (const SearchError& error) {
      out << std::flush;
      err << "keylexicons: " << error.what() << '\n' << std::flush;
      failed = true;
      continue;
    }
    const std::vector<WordMatch> matches = index.Matches(number.spelled());
    text.clear();
    found |= AppendSpellings(BestSpellings(number, matches, request.max), std::string(typed) + ": ",
                             text);
    out << text;
    if (in.rdbuf()->in_avail() <= 0) out << std::flush;
  }
  out << std::flush;
  if (failed) return 2;
  return found ? 0 : 1;
}

}  // namespace

int RunCommandLine(std::span<const std::string_view> args, std::istream& in, std::ostream& out,
                   std::ostream& err, const CommandLineSetting& setting) {
  Request request;
  try {
    if (const auto text = ReadArguments(args, request)) {
      out << *text << std::flush;
      if (!out) throw SearchError("cannot write the output");
      return 0;
    }
    if (request.command == Command::kNumber) {
      for (const std::string_view word : request.operands) {
        out << DialWord(request.keypad, word) << '\n';
      }
      out << std::flush;
      if (!out) throw SearchError("cannot write the output");
      return 0;
    }
    const int status = request.operands.empty() ? SpellLines(request, setting, in, out, err)
                                                : SpellArguments(request, setting, out);
    // A full disk or a closed pipe must not pass for an answer.
    if (!out) throw SearchError("cannot write the output");
    return status;
  } catch (const UsageError& error) {
    err << "keylexicons: " << error.what() << "\n"
        << "Try 'keylexicons --help' for more information.\n";
    return 2;
  } catch (const SearchError& error) {
    err << "keylexicons: " << error.what() << "\n";
    return 2;
  }
}

}  // namespace keylex
