// Running the search commands: numbers are looked up in the index of the word
// lists, kept between runs in the index cache; without a cache the numbers of
// a few arguments are answered in one pass over the lists instead, and many
// numbers (arguments or lines of standard input) through an index built for
// the run. Every number gets its answer written in the same forms whichever
// way it came.
#include "shell/command_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "search/keypad.h"
#include "search/letter_runs.h"
#include "search/number_scanner.h"
#include "search/offensive_words.h"
#include "search/phone_number.h"
#include "search/spellings.h"
#include "search/word_index.h"
#include "shell/command_io.h"
#include "shell/command_options.h"
#include "shell/index_cache.h"
#include "shell/typed_text.h"
#include "shell/version.h"
#include "shell/word_lists.h"

namespace keylex {
namespace {

// Words of every length are used; which short entries count as words is the
// search's rule (KeepsWord()), and the ranking keeps chains of them down.
constexpr std::size_t kShortestWord = 1;
// Up to this many numbers of the command line are scanned for in the lists;
// more go through the index, whose cost per number is smaller.
constexpr std::size_t kScannedNumbers = 16;

std::string Dumped(const nlohmann::json& object) {
  return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// The words of a spelling: its runs of capitals.
std::vector<std::string> WordsOf(std::string_view spelling) {
  std::vector<std::string> words;
  for (std::size_t i = 0; i < spelling.size();) {
    if (spelling[i] < 'A' || spelling[i] > 'Z') {
      ++i;
      continue;
    }
    const std::size_t end =
        std::min(spelling.size(), spelling.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ", i));
    words.emplace_back(spelling.substr(i, end - i));
    i = end;
  }
  return words;
}

// The words of a spelling read letter by letter as initialisms no list
// holds (AddLetterRuns()): those of its runs of capitals whose match there,
// among `matches`, is such a run. `first_spelled` digits stand before the
// spelled ones.
std::vector<std::string> LetterRunsOf(std::string_view spelling, std::size_t first_spelled,
                                      const std::vector<WordMatch>& matches) {
  std::vector<std::string> runs;
  if (std::none_of(matches.begin(), matches.end(), [](const WordMatch& m) { return m.letters; })) {
    return runs;
  }
  std::size_t position = 0;  // of the next digit or letter, counted from the first digit
  std::string folded;
  for (std::size_t i = 0; i < spelling.size();) {
    const char c = spelling[i];
    if (c >= '0' && c <= '9') ++position;
    if (c < 'A' || c > 'Z') {
      ++i;
      continue;
    }
    const std::size_t end =
        std::min(spelling.size(), spelling.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ", i));
    folded.clear();
    for (std::size_t j = i; j < end; ++j) folded += static_cast<char>(spelling[j] - 'A' + 'a');
    const int start = static_cast<int>(position) - static_cast<int>(first_spelled);
    if (std::any_of(matches.begin(), matches.end(), [&](const WordMatch& m) {
          return m.letters && m.start == start && m.word == folded;
        })) {
      runs.emplace_back(spelling.substr(i, end - i));
    }
    position += end - i;
    i = end;
  }
  return runs;
}

// Writes the answers, and the messages of numbers that have none, as the
// request asks; remembers what the exit status must say.
class Answers {
 public:
  // The matches handed to Spell() leave out the offensive words unless the
  // request includes them; the spellings whose words read as an offensive
  // phrase are left out here, where phrases() says that one of the matches
  // may begin one.
  Answers(const Request& request, OutputWriter& out, int err, bool prefixed)
      : request_(request), out_(out), err_(err), prefixed_(prefixed) {}

  // `line`: the line of standard input the number came from, 0 for an argument.
  // False, with nothing written, when `intact` says after the spellings are
  // made that the matches' words may have been read wrong.
  bool Spell(std::string_view typed, const PhoneNumber& number,
             const std::vector<WordMatch>& matches, std::size_t line,
             const std::function<bool()>& intact) {
    const std::size_t limit = request_.max == 0 ? kMostSpellings : request_.max;
    if (request_.json) return SpellInJson(typed, number, matches, line, limit, intact);
    // The lines of a number's answer are made in one piece, with the number
    // before each spelling when several numbers are answered.
    prefix_.clear();
    if (prefixed_) {
      prefix_ += typed;
      prefix_ += ": ";
    }
    lines_.clear();
    bool more = false;
    extension_ = number.extension.size();
    const std::size_t written =
        AppendBestSpellings(number, matches, limit, prefix_, lines_,
                            request_.max == 0 ? &more : nullptr, phrases_ ? keep_ : kAll);
    if (!intact()) return false;
    if (more) TooMany(typed, limit, line);
    found_ |= written > 0;
    if (written == 0 && prefixed_) {
      lines_ += typed;
      lines_ += ":\n";
    }
    out_.Write(lines_);
    return true;
  }

  // A line of standard input that is no number: its message, and an answer
  // line that has nothing in it.
  void Invalid(std::string_view typed, const std::string& message, std::size_t line) {
    failed_ = true;
    out_.Flush();
    Message(line, message);
    if (request_.json) {
      out_.Write(Dumped({{"number", typed}, {"line", line}, {"error", message}}));
    } else {
      out_.Write("\n");
    }
  }

  // A blank line of standard input: an answer line with nothing in it.
  void Blank() {
    out_.Write(request_.json ? Dumped({{"number", ""}, {"spellings", nlohmann::json::array()}})
                             : "\n");
  }

  void Message(std::size_t line, const std::string& message) {
    const std::string where = line > 0 ? "line " + std::to_string(line) + ": " : "";
    WriteMessage(err_, "keylexicons: " + where + message + "\n");
  }

  int Status() const { return failed_ ? 2 : found_ ? 0 : 1; }

  // Whether a match of the number to be answered next begins an offensive
  // phrase: set by whoever finds them.
  bool* phrases() { return &phrases_; }

 private:
  bool SpellInJson(std::string_view typed, const PhoneNumber& number,
                   const std::vector<WordMatch>& matches, std::size_t line, std::size_t limit,
                   const std::function<bool()>& intact) {
    extension_ = number.extension.size();
    std::vector<std::string> spellings =
        BestSpellings(number, matches, request_.max == 0 ? limit + 1 : limit,
                      phrases_ ? keep_ : kAll);
    if (!intact()) return false;
    if (spellings.size() > limit) {
      spellings.pop_back();
      TooMany(typed, limit, line);
    }
    found_ |= !spellings.empty();
    nlohmann::json object = {{"number", typed}, {"spellings", nlohmann::json::array()}};
    for (std::size_t rank = 0; rank < spellings.size(); ++rank) {
      // The words of the spelling without the extension typed after it; a
      // last word that runs past the end covers only the digits up to it.
      const std::string_view text = std::string_view(spellings[rank]).substr(
          0, spellings[rank].size() - number.extension.size());
      const std::vector<std::string> words = WordsOf(text);
      std::size_t letters = 0;
      for (const std::string& word : words) letters += word.size();
      const auto digits = static_cast<std::size_t>(std::count_if(
          text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }));
      const std::size_t kept = digits - number.first_spelled;
      const std::size_t past = letters + kept - std::min(letters + kept, number.spelled().size());
      const std::size_t covered = letters - past;
      nlohmann::json spelling = {
          {"rank", rank + 1}, {"text", spellings[rank]}, {"words", words}, {"covered", covered}};
      if (request_.offensive && HoldsOffensiveWords(text)) spelling["offensive"] = true;
      if (std::vector<std::string> runs = LetterRunsOf(text, number.first_spelled, matches);
          !runs.empty()) {
        spelling["initialisms"] = std::move(runs);
      }
      object["spellings"].push_back(std::move(spelling));
    }
    out_.Write(Dumped(object));
    return true;
  }

  // The message of a number with more spellings than can be shown.
  void TooMany(std::string_view typed, std::size_t limit, std::size_t line) {
    Message(line, Quoted(typed) + " has more than " + std::to_string(limit) +
                      " spellings; the best " + std::to_string(limit) + " are shown");
  }

  const Request& request_;
  OutputWriter& out_;
  int err_;
  bool prefixed_;
  std::size_t extension_ = 0;  // of the number being answered
  bool phrases_ = true;
  const SpellingFilter kAll;
  // The spellings offered: by default none with an offensive phrase (the
  // spelling's text less the number's extension).
  SpellingFilter keep_ = request_.offensive ? SpellingFilter()
                                            : SpellingFilter([this](std::string_view text) {
                                                return !HoldsOffensivePhrase(
                                                    text.substr(0, text.size() - extension_));
                                              });
  bool found_ = false, failed_ = false;
  std::string prefix_, lines_;  // kept from one number to the next
};

// The number as typed, for the answer lines: without blanks at either end.
std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") + 1 - first);
}

// The end of a command whose output is all written: `status`, or, when the
// setting asks for it, the end of the process with that status. Nothing is
// left then that the kernel does not undo: the output is written (no stdio
// buffer holds any), a new index file was renamed into place or removed by
// Save(), and the rest is memory, mappings and descriptors.
int Done(int status, const CommandLineSetting& setting) {
  if (setting.end_process_when_done) _exit(status);
  return status;
}

PhoneNumber ReadNumber(std::string_view typed, const Request& request) {
  return ParsePhoneNumber(PlainNumber(typed), request.keypad, request.spelled);
}

// Lists of --dictionary must each give a word, else the user's file is not
// what they think it is.
WordIndex BuildIndex(const Request& request, const std::vector<WordListFile>& files,
                     const CommandLineSetting& setting) {
  WordIndex index(request.keypad, kShortestWord);
  // Room made at once for lists up to the size of the default ones (few of
  // whose lines are not words); larger lists, which may keep few of their
  // lines, grow the index with what they keep.
  constexpr std::size_t kReservedListBytes = 16 * 1024 * 1024;
  index.ReserveFor(std::min(SizeOfWordLists(files), kReservedListBytes));
  std::size_t before = 0;
  ReadWordLists(
      files, [&](std::string_view list, int level) { index.Add(list, level); },
      [&](const WordListFile& file) {
        if (!request.dictionaries.empty() && index.added() == before) {
          throw SearchError(file.path + ": no usable words (one word a line, letters a-z)");
        }
        before = index.added();
      },
      setting.pipe_wait_ms);
  index.Build();
  return index;
}

// A number of a line of standard input (0 for an argument) to answer.
using Speller =
    std::function<void(std::string_view typed, const PhoneNumber& number, std::size_t line)>;

// Answers each line of standard input, each before the next line is awaited.
void AnswerLines(const Request& request, int in, const Speller& spell, Answers& answers,
                 OutputWriter& out) {
  LineReader lines(in, kLongestNumberText);
  std::string_view line;
  for (LineReader::Got got; (got = lines.Next(line)) != LineReader::Got::kEnd;) {
    const std::size_t at = lines.line_number();
    // A byte-order mark, as a word list may start with.
    if (at == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    if (got == LineReader::Got::kOverlong) {
      answers.Invalid("",
                      "longer than " + std::to_string(kLongestNumberText) +
                          " bytes (a number has at most " + std::to_string(kLongestNumber) +
                          " digits)",
                      at);
    } else if (Trimmed(line).empty()) {
      answers.Blank();
    } else {
      std::optional<PhoneNumber> number;
      try {
        number = ReadNumber(line, request);
      } catch (const SearchError& error) {
        answers.Invalid(Trimmed(line), error.what(), at);
      }
      if (number) spell(Trimmed(line), *number, at);
    }
    // Each answer is out before the program waits for the next line.
    if (!lines.HasBufferedLine()) out.Flush();
  }
}

int SpellNumbers(Request request, const CommandStreams& streams, const CommandLineSetting& setting,
                 OutputWriter& out) {
  if (request.operands.empty()) request.operands = {"-"};
  // The numbers of the command line are all checked before any list is read,
  // and read again when answered, so that many of them cost no more memory
  // than as many lines.
  std::size_t count = 0;
  std::vector<std::string> digits;
  bool read_input = false;
  for (const std::string& operand : request.operands) {
    if (operand == "-") {
      read_input = true;
      continue;
    }
    try {
      const PhoneNumber number = ReadNumber(operand, request);
      if (++count <= kScannedNumbers) digits.emplace_back(number.spelled());
    } catch (const SearchError& error) {
      throw UsageError(error.what());
    }
  }
  // A word list that is standard input leaves no numbers to read there.
  if (read_input) {
    struct stat input;
    const bool has_input = streams.in >= 0 && fstat(streams.in, &input) == 0;
    for (const std::string& dictionary : request.dictionaries) {
      struct stat list;
      if (has_input && stat(dictionary.c_str(), &list) == 0 && list.st_dev == input.st_dev &&
          list.st_ino == input.st_ino) {
        throw UsageError("no NUMBER given, and standard input, where the numbers would be "
                         "read, is the word list " + Quoted(dictionary));
      }
    }
  }
  if (read_input && isatty(streams.in)) {
    WriteMessage(streams.err,
                 "keylexicons: type a telephone number and Enter, one a line; Ctrl+D ends\n");
  }

  // The default lists' index, from the cache when it holds one for the lists
  // as they are (the lists are then not chosen again: the key names them).
  std::optional<IndexCache> cache;
  if (!setting.cache_dir.empty() && request.dictionaries.empty() && !setting.scowl_dir) {
    cache.emplace(CacheFolder{setting.cache_dir, setting.cache_dir_existing},
                  IndexQuestion{request.keypad, kShortestWord, request.level,
                                setting.dictionary_dir});
  }
  std::vector<WordListFile> files;
  std::optional<WordIndex> index;
  // The plain list's path when the lists read are that list alone (scowl is
  // missing).
  std::string plain_list;
  if (cache) {
    index = cache->Load(read_input ? WordIndex::Check::kAtOnce : WordIndex::Check::kAsRead,
                        plain_list);
  }
  // Whether the index is that of the cache's file, which another process
  // may cut short while it is read.
  bool mapped = index.has_value();
  const auto choose = [&] {
    files = ChooseWordLists(setting.dictionary_dir, request.dictionaries, request.level,
                            setting.scowl_dir);
  };
  if (!index) {
    choose();
    if (request.dictionaries.empty() && files.size() == 1 && files[0].level == 0) {
      plain_list = files[0].path;
    }
  }
  Answers answers(request, out, streams.err, request.operands.size() > 1 || read_input);
  if (!plain_list.empty()) {
    answers.Message(0, "the scowl word lists are missing; reading " + plain_list +
                           ", where a word the language model lacks counts as rare"
                           " (install the scowl package)");
  }
  // A new index of the lists, kept in the cache when it can take it.
  const auto build_and_keep = [&]() -> std::optional<WordIndex> {
    if (!cache || !cache->Prepare(files)) return std::nullopt;
    WordIndex built = BuildIndex(request, files, setting);
    cache->Save(built);
    return built;
  };
  if (!index) index = build_and_keep();
  // Without an index, a few numbers are found in one pass over the lists,
  // which costs far less than building one.
  const bool scan = !index && !read_input && count <= kScannedNumbers && request.dictionaries.empty();
  std::optional<NumberScanner> scanner;
  if (scan) {
    scanner.emplace(request.keypad, digits, kShortestWord);
    ReadWordLists(
        files, [&](std::string_view list, int level) { scanner->Scan(list, level); }, nullptr,
        setting.pipe_wait_ms);
  } else if (!index) {
    index = BuildIndex(request, files, setting);
  }
  const Offensive offensive = request.offensive ? Offensive::kIncluded : Offensive::kLeftOut;
  // A cached index that proves damaged, or whose file was cut short, is
  // given up for one built from the lists (chosen again), which answers this
  // number and the rest.
  const auto rebuild = [&] {
    index.reset();
    mapped = false;
    choose();
    index = build_and_keep();
    if (!index) index = BuildIndex(request, files, setting);
  };
  // The matches of the lists, and the initialisms no list holds, alike on
  // both ways of searching.
  const auto add_letter_runs = [&](std::string_view spelled, std::vector<WordMatch>& matches) {
    AddLetterRuns(spelled, request.keypad, offensive, answers.phrases(), matches);
  };
  // One vector holds the matches of every number in turn, so that each
  // look-up finds its room made.
  std::vector<WordMatch> kept_matches;
  const auto matches_of = [&](std::string_view spelled) -> const std::vector<WordMatch>& {
    try {
      index->Matches(spelled, offensive, answers.phrases(), kept_matches);
    } catch (const DamagedIndex&) {
      rebuild();
      index->Matches(spelled, offensive, answers.phrases(), kept_matches);
    }
    add_letter_runs(spelled, kept_matches);
    return kept_matches;
  };
  const std::function<bool()> intact = [&] { return !mapped || !cache->FileCut(); };
  const Speller spell = [&](std::string_view typed, const PhoneNumber& number, std::size_t line) {
    if (!answers.Spell(typed, number, matches_of(number.spelled()), line, intact)) {
      rebuild();
      answers.Spell(typed, number, matches_of(number.spelled()), line, intact);
    }
  };

  std::size_t n = 0;
  for (const std::string& operand : request.operands) {
    if (operand != "-") {
      const PhoneNumber number = ReadNumber(operand, request);
      if (scan) {
        std::vector<WordMatch> matches = scanner->Matches(n, offensive, answers.phrases());
        add_letter_runs(number.spelled(), matches);
        answers.Spell(Trimmed(operand), number, matches, 0, intact);
      } else {
        spell(Trimmed(operand), number, 0);
      }
      ++n;
      continue;
    }
    AnswerLines(request, streams.in, spell, answers, out);
  }
  out.Flush();
  return Done(answers.Status(), setting);
}

int Run(const Request& request, const CommandStreams& streams, const CommandLineSetting& setting,
        OutputWriter& out) {
  switch (request.command) {
    case Command::kHelp:
      out.Write(kHelp);
      break;
    case Command::kVersion:
      out.Write("keylexicons " + std::string(kVersion) + "\n");
      break;
    case Command::kNumber: {
      // Every word is checked before any is answered; JSON escapes what
      // plain text may not carry.
      std::vector<std::string> words;
      for (const std::string& word : request.operands) {
        try {
          words.push_back(DialableWord(word, request.json));
        } catch (const SearchError& error) {
          throw UsageError(error.what());
        }
      }
      for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string number = DialWord(request.keypad, words[i]);
        out.Write(request.json ? Dumped({{"word", request.operands[i]}, {"number", number}})
                               : number + "\n");
      }
      break;
    }
    default:
      return SpellNumbers(request, streams, setting, out);
  }
  out.Flush();
  return Done(0, setting);
}

}  // namespace

int RunCommandLine(std::span<const std::string_view> args, const CommandStreams& streams,
                   const CommandLineSetting& setting) {
  try {
    OutputWriter out(streams.out);
    return Run(ReadArguments(args), streams, setting, out);
  } catch (const UsageError& error) {
    WriteMessage(streams.err, "keylexicons: " + std::string(error.what()) +
                                  "\nTry 'keylexicons --help' for more information.\n");
  } catch (const SearchError& error) {
    WriteMessage(streams.err, "keylexicons: " + std::string(error.what()) + "\n");
  } catch (const std::bad_alloc&) {
    WriteMessage(streams.err, "keylexicons: out of memory\n");
  }
  return 2;
}

}  // namespace keylex
