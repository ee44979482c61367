// Option parsing with getopt_long, its messages made here (opterr off) so that
// they go where the command line's messages go and quote what they show.
#include "shell/command_options.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <set>

#include "shell/typed_text.h"

namespace keylex {

// Turns the argument list into a checked Request, or throws UsageError with the message to show.
// ReadArguments() copies the arguments, hides the '-' of negative-looking numbers from
// getopt_long, runs it, puts each '-' back and then checks which options may go together. The
// hiding needs a guess at which argument is an option's value, so NeedsNextAsValue() must agree
// with how getopt_long reads the same two option tables. BadOption() words getopt's errors from
// its globals optopt and optind, so it must run before another getopt call changes them. Those
// globals are shared by the whole process, so two parses cannot overlap.
const std::string_view kHelp =
    "Usage: keylexicons\n"
    "  or:  keylexicons -w|--words [OPTION]... [NUMBER]...\n"
    "  or:  keylexicons -n|--number [-k NAME] [--json] WORD...\n"
    "  or:  keylexicons -h|--help | -V|--version\n"
    "With no argument, run the full-screen keypad word utility.\n"
    "\n"
    "  -w, --words NUMBER...   print the words and phrases each NUMBER spells, best\n"
    "                          first; with no NUMBER, or for -, one number a line\n"
    "                          of standard input\n"
    "  -n, --number WORD...    print the number each WORD dials\n"
    "  -d, --dictionary=FILE   take the words from FILE, one a line; given more\n"
    "                          than once, from every FILE\n"
    "  -l, --level=N           take the scowl word lists of every size level up\n"
    "                          to N (10 to 95, default 70; the lists are at 10, 20,\n"
    "                          35, 40, 50, 55, 60, 70, 80 and 95)\n"
    "  -k, --keypad=NAME       e161 (the default: today's phones, PQRS on 7, WXYZ\n"
    "                          on 9) or classic (the full-screen program's: Q\n"
    "                          and Z dial 0)\n"
    "  -e, --every-digit       spell every digit, country and area codes too\n"
    "  -m, --max=N             print at most N spellings a number (default 20;\n"
    "                          0: all, up to 10000)\n"
    "      --json              print one JSON object a number (a line each)\n"
    "      --offensive         offer spellings that hold an offensive word or slur\n"
    "                          too, which are left out by default (with --json,\n"
    "                          marked \"offensive\": true)\n"
    "  -h, --help              print this help and exit\n"
    "  -V, --version           print the version and exit\n"
    "\n"
    "A NUMBER holds at most 30 digits, letters (counted as the digits they dial)\n"
    "and the separators space - . / ( ) + (other dashes and spaces, and full-width\n"
    "digits, count as theirs), and may end in an extension (x12, ext. 12), which\n"
    "stays as typed. Of a North American number only the last seven digits are\n"
    "spelled; after a leading +, the country code stays digits. Common words, few\n"
    "of them and few digits left over come first (see the manual page). With\n"
    "several numbers, each line\n"
    "starts with its number and ':'; a number with no spelling gets its line with\n"
    "nothing after the ':', and an invalid line of standard input an empty line.\n"
    "\n"
    "The scowl lists are looked for in /usr/share/dict/scowl, or in the folder\n"
    "KEYLEXICONS_WORDS names. Their index is kept in the folder KEYLEXICONS_CACHE\n"
    "names (0: none), else in $XDG_CACHE_HOME/keylexicons, else in\n"
    "~/.cache/keylexicons (relative paths are passed over), at most 64 MiB, the\n"
    "least recently used removed first; not for --dictionary or KEYLEXICONS_WORDS\n"
    "lists, nor in a folder that is a link, another user's or writable by others.\n"
    "\n"
    "Exit status: 0 when done, 1 when --words found no spelling for any NUMBER,\n"
    "2 for a usage error, an invalid NUMBER, an unreadable word list or input, or\n"
    "output that could not be written.\n";

namespace {

// Above the value of any byte, so these two long-only options cannot be mistaken for a short
// option's letter in the switch or in OptionOf().
constexpr int kJson = 1000;
constexpr int kOffensive = 1001;

// With a null flag, getopt_long returns the last field, so a long option and its short form reach
// the same case. The second field must agree with the ':' marks in kShortOptions, since
// NeedsNextAsValue() reads one for long options and the other for short ones. The row of nulls
// ends the table for getopt_long and for the loops below.
constexpr option kOptions[] = {
    {"words", no_argument, nullptr, 'w'},
    {"number", no_argument, nullptr, 'n'},
    {"dictionary", required_argument, nullptr, 'd'},
    {"level", required_argument, nullptr, 'l'},
    {"keypad", required_argument, nullptr, 'k'},
    {"every-digit", no_argument, nullptr, 'e'},
    {"max", required_argument, nullptr, 'm'},
    {"json", no_argument, nullptr, kJson},
    {"offensive", no_argument, nullptr, kOffensive},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};
// Leading ':': a missing value is reported as ':', apart from other mistakes.
constexpr char kShortOptions[] = ":wnd:l:k:em:hV";

const option* OptionOf(int val) {
  for (const option* o = kOptions; o->name != nullptr; ++o) {
    if (o->val == val) return o;
  }
  return nullptr;
}

// The long options that `name` (without "--") abbreviates.
std::vector<const option*> LongOptionsFor(std::string_view name) {
  // At present each name begins with a different letter, so "--d" already finds "dictionary"
  // alone.
  std::vector<const option*> found;
  for (const option* o = kOptions; o->name != nullptr; ++o) {
    if (std::string_view(o->name).starts_with(name)) found.push_back(o);
  }
  return found;
}

// A ':' after the letter in kShortOptions marks a value: 'd' is followed by ':', 'w' by 'n'. The
// search starts past the leading ':', which is a mode mark and no option.
bool ShortTakesValue(char c) {
  const char* at = std::strchr(kShortOptions + 1, c);
  return c != ':' && at != nullptr && at[1] == ':';
}

// Whether argument `arg` (not "--", not an operand) leaves the next argument
// to be its value.
bool NeedsNextAsValue(std::string_view arg) {
  if (arg.starts_with("--")) {
    if (arg.find('=') != std::string_view::npos) return false;
    // An unknown or ambiguous name claims no value here; getopt_long reports it later.
    const auto found = LongOptionsFor(arg.substr(2));
    return found.size() == 1 && found[0]->has_arg == required_argument;
  }
  // In a cluster the first letter that takes a value ends the options: in "-wm5" the value is "5",
  // while in "-wm" the 'm' comes last and the next argument is the value.
  for (std::size_t i = 1; i < arg.size(); ++i) {
    if (ShortTakesValue(arg[i])) return i + 1 == arg.size();
  }
  return false;
}

// The whole text must be a number: "12x", an empty text, a leading '+' or space, a negative number
// and one too large for long all give nullopt.
std::optional<long> WholeNumber(std::string_view text) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// Repeating the same command is allowed. --help and --version are set without this check, so they
// may follow either command.
void SetCommand(Request& request, Command command) {
  if (request.command != Command::kNone && request.command != command) {
    throw UsageError("--words and --number cannot be used together");
  }
  request.command = command;
}

// The character of optopt, the short option getopt does not know: all of it
// when its byte begins a UTF-8 sequence (getopt reads one byte at a time) in
// the argument being read.
std::string InvalidCharacter(char* const* argv) {
  const char byte = static_cast<char>(optopt);
  if (static_cast<unsigned char>(byte) >= 0xC0) {
    // getopt moves optind on once it has read an argument's last byte, so the argument at fault is
    // at optind when bytes are left in it and at optind - 1 when none are. The first may be the
    // null that ends argv, the second the program's name.
    for (const int i : {optind, optind - 1}) {
      if (i < 1 || argv[i] == nullptr) continue;
      const std::string_view arg = argv[i];
      if (arg.size() < 2 || arg[0] != '-' || arg[1] == '-') continue;
      // Every option before it is known and takes no value.
      std::size_t at = 1;
      while (at < arg.size() && arg[at] != ':' && !ShortTakesValue(arg[at]) &&
             std::strchr(kShortOptions + 1, arg[at]) != nullptr) {
        ++at;
      }
      if (at == arg.size() || arg[at] != byte) continue;
      // Takes the continuation bytes (10xxxxxx) that follow, four bytes in all at most: in "-wé"
      // the 'w' is passed over and both bytes of "é" are returned.
      std::size_t end = at + 1;
      while (end < arg.size() && end < at + 4 &&
             (static_cast<unsigned char>(arg[end]) & 0xC0) == 0x80) {
        ++end;
      }
      return std::string(arg.substr(at, end - at));
    }
  }
  return std::string(1, byte);
}

[[noreturn]] void BadOption(int got, char* const* argv) {
  // By the time a missing value or a long option is reported, optind is already past the argument
  // concerned.
  const std::string_view arg = argv[optind - 1];
  if (got == ':') {
    const option* o = OptionOf(optopt);
    if (arg.starts_with("--")) {
      throw UsageError("option '--" + std::string(o->name) + "' requires an argument");
    }
    throw UsageError("option requires an argument -- " +
                     Quoted(std::string(1, static_cast<char>(optopt))));
  }
  // A long option getopt does not know (none of the names is a prefix of
  // another, so no abbreviation is ambiguous).
  if (optopt == 0) throw UsageError("unrecognized option " + Quoted(arg));
  // Each short letter in the table is known to getopt, so a match here means a long option given a
  // value it does not take, such as "--json=1".
  if (const option* o = OptionOf(optopt); o != nullptr) {
    throw UsageError("option '--" + std::string(o->name) + "' doesn't allow an argument");
  }
  throw UsageError("invalid option -- " + Quoted(InvalidCharacter(argv)));
}

}  // namespace

Request ReadArguments(std::span<const std::string_view> args) {
  // getopt_long permutes the array it is given: it gets copies. An argument that
  // looks like a negative number ("-3569377") is an operand, not the options
  // -3 -5 ...: getopt is shown it without its '-', which is put back after.
  std::vector<std::string> texts = {"keylexicons"};
  texts.insert(texts.end(), args.begin(), args.end());
  // These pointers lead into the strings of `texts`, which must not grow or be moved from here
  // until the operands are copied out.
  std::vector<char*> argv;
  std::set<const char*> negative;
  bool value_next = false, options_end = false;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    std::string& text = texts[i];
    char* arg = text.data();
    // A value is passed on whole: in "-m -5" the "-5" keeps its '-' and is then refused as a
    // --max. After "--" nothing needs hiding, as getopt takes the rest as operands.
    if (i > 0 && !value_next && !options_end) {
      if (text == "--") {
        options_end = true;
      } else if (text.size() > 1 && text[0] == '-' && text[1] >= '0' && text[1] <= '9') {
        arg = text.data() + 1;
        // Remembered by address, not by text: getopt_long reorders the pointers but leaves the
        // characters where they are, so the entry still fits after the permutation.
        negative.insert(arg);
      } else if (text.size() > 1 && text[0] == '-') {
        value_next = NeedsNextAsValue(text);
        argv.push_back(arg);
        continue;
      }
    }
    value_next = false;
    argv.push_back(arg);
  }
  argv.push_back(nullptr);

  Request request;
  bool max_given = false;
  opterr = 0;
  optind = 0;  // start afresh (glibc): an earlier parse leaves its state behind
  const int argc = static_cast<int>(argv.size() - 1);
  // Options take effect in the order given: a later --level, --keypad or --max replaces an earlier
  // one, while each --dictionary adds a file.
  for (int got; (got = getopt_long(argc, argv.data(), kShortOptions, kOptions, nullptr)) != -1;) {
    const std::string_view value = optarg ? optarg : "";
    switch (got) {
      case 'w':
        SetCommand(request, Command::kWords);
        break;
      case 'n':
        SetCommand(request, Command::kNumber);
        break;
      case 'h':
        request.command = Command::kHelp;
        return request;
      case 'V':
        request.command = Command::kVersion;
        return request;
      case kJson:
        request.json = true;
        break;
      case kOffensive:
        request.offensive = true;
        break;
      case 'd':
        request.dictionaries.emplace_back(value);
        break;
      case 'l': {
        const auto level = WholeNumber(value);
        // Any number in the range passes, not just the sizes that have a list: 65 is accepted.
        if (!level || *level < 10 || *level > 95) {
          throw UsageError("invalid level " + Quoted(value) + " (a number from 10 to 95)");
        }
        request.level = static_cast<int>(*level);
        break;
      }
      case 'k': {
        const auto keypad = KeypadNamed(value);
        if (!keypad) throw UsageError("invalid keypad " + Quoted(value) + " (classic or e161)");
        request.keypad = *keypad;
        break;
      }
      case 'e':
        request.spelled = SpelledDigits::kEvery;
        break;
      case 'm': {
        const auto max = WholeNumber(value);
        // WholeNumber() has refused negative values, so the cast cannot turn one into a huge
        // count.
        if (!max || static_cast<std::size_t>(*max) > kMostSpellings) {
          throw UsageError("invalid --max " + Quoted(value) + " (0 to " +
                           std::to_string(kMostSpellings) + "; 0 for all)");
        }
        request.max = static_cast<std::size_t>(*max);
        // Kept apart from request.max, which cannot tell "--max 20" from the default.
        max_given = true;
        break;
      }
      default:
        BadOption(got, argv.data());
    }
  }
  for (int i = optind; i < argc; ++i) {
    const char* arg = argv[i];
    // One byte back in the same string is the hidden '-', so "3569377" becomes "-3569377" again.
    request.operands.emplace_back(negative.count(arg) ? arg - 1 : arg);
  }

  if (request.command == Command::kNone) throw UsageError("give --words or --number");
  if (request.command == Command::kNumber) {
    if (request.operands.empty()) throw UsageError("--number needs a WORD");
    // The first option given in this order is the one named, whatever its place on the command
    // line. --json and --keypad are missing from the list because --number accepts them.
    for (const auto& [given, name] :
         {std::pair{!request.dictionaries.empty(), "--dictionary"},
          std::pair{request.level.has_value(), "--level"}, std::pair{max_given, "--max"},
          std::pair{request.offensive, "--offensive"},
          std::pair{request.spelled == SpelledDigits::kEvery, "--every-digit"}}) {
      if (given) throw UsageError(std::string(name) + " is for --words only");
    }
  }
  // With --number either option has already been refused above, so this concerns --words.
  if (!request.dictionaries.empty() && request.level) {
    throw UsageError("--level chooses among the scowl lists; it cannot go with --dictionary");
  }
  return request;
}

}  // namespace keylex
