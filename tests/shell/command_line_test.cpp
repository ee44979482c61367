// The command line on word lists made in the test: its output, its errors with
// their messages and statuses, batch input, and --number against option 2.
#include "shell/command_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "convert/convert_screen.h"
#include "shell/index_cache.h"
#include "shell/version.h"

namespace keylex {
namespace {

namespace fs = std::filesystem;

const std::string kTry = "Try 'keylexicons --help' for more information.\n";

// A dictionary folder of its own (scowl/ and words as a test writes them),
// removed at the end.
class CommandLineTest : public ::testing::Test {
 protected:
  CommandLineTest() {
    std::string pattern = (fs::temp_directory_path() / "keylex_cli_XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    setting_.dictionary_dir = dir_.string();
  }
  ~CommandLineTest() override { fs::remove_all(dir_); }

  void Write(const std::string& name, const std::string& text) {
    fs::create_directories((dir_ / name).parent_path());
    std::ofstream(dir_ / name) << text;
  }
  // A scowl installation whose lists hold `words` at their levels; every other
  // list is there, empty.
  void WriteScowl(const std::vector<std::pair<int, std::string>>& words) {
    for (const int nn : {10, 20, 35, 40, 50, 55, 60, 70, 80, 95}) {
      Write("scowl/english-words." + std::to_string(nn), "");
      Write("scowl/american-words." + std::to_string(nn), "");
    }
    for (const auto& [nn, text] : words) Write("scowl/english-words." + std::to_string(nn), text);
  }

  std::string Read(const std::string& name) {
    std::ifstream file(dir_ / name);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  struct Result {
    int status;
    std::string out, err;
  };
  // Runs the command line with `input` on standard input and the output and
  // errors in files; `in` and `out`, when not -2, replace those descriptors.
  Result Run(std::vector<std::string_view> args, const std::string& input = "", int in = -2,
             int out = -2) {
    Write("stdin", input);
    CommandStreams streams;
    streams.in = in != -2 ? in : open((dir_ / "stdin").c_str(), O_RDONLY);
    streams.out =
        out != -2 ? out : open((dir_ / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    streams.err = open((dir_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int status = RunCommandLine(args, streams, setting_);
    if (in == -2) close(streams.in);
    if (out == -2) close(streams.out);
    close(streams.err);
    return {status, out == -2 ? Read("stdout") : "", Read("stderr")};
  }

  fs::path dir_;
  CommandLineSetting setting_;
};

TEST_F(CommandLineTest, HelpAndVersion) {
  const Result version = Run({"--version"});
  EXPECT_EQ(0, version.status);
  EXPECT_EQ("keylexicons " + std::string(kVersion) + "\n", version.out);
  const Result help = Run({"--words", "--help", "--bogus"});  // the first of them counts
  EXPECT_EQ(0, help.status);
  EXPECT_EQ(0u, help.out.find("Usage: keylexicons\n"));
  EXPECT_NE(std::string::npos, help.out.find("--keypad=NAME"));
  EXPECT_EQ("", help.err);
}

TEST_F(CommandLineTest, UsageErrorsSayWhatAndPointToHelp) {
  WriteScowl({{10, "cat\n"}});
  const struct {
    std::vector<std::string_view> args;
    std::string message;
  } cases[] = {
      {{"--bogus"}, "unrecognized option '--bogus'"},
      {{"--words", "-x"}, "invalid option -- 'x'"},
      {{"--words", "--bogus=\x1b[2J"}, "unrecognized option '--bogus=\\x1B[2J'"},
      {{"228"}, "give --words or --number"},
      {{"--keypad", "e161"}, "give --words or --number"},
      {{"--number"}, "--number needs a WORD"},
      {{"--words", "228", "--max"}, "option '--max' requires an argument"},
      {{"--words", "228", "-m"}, "option requires an argument -- 'm'"},
      {{"--words", "--max", "x", "228"}, "invalid --max 'x' (0 to 10000; 0 for all)"},
      {{"--words", "--max=-1", "228"}, "invalid --max '-1' (0 to 10000; 0 for all)"},
      {{"--words", "--max", "-1", "228"}, "invalid --max '-1' (0 to 10000; 0 for all)"},
      {{"--words", "-m10001", "228"}, "invalid --max '10001' (0 to 10000; 0 for all)"},
      {{"--words", "--level", "5", "228"}, "invalid level '5' (a number from 10 to 95)"},
      {{"--words", "--level", "9", "228"}, "invalid level '9' (a number from 10 to 95)"},
      {{"--words", "-l96", "228"}, "invalid level '96' (a number from 10 to 95)"},
      {{"--number", "--max", "3", "cat"}, "--max is for --words only"},
      {{"--number", "-d", "/nonexistent", "cat"}, "--dictionary is for --words only"},
      {{"--number", "--level=20", "cat"}, "--level is for --words only"},
      {{"--words", "--keypad=itu", "228"}, "invalid keypad 'itu' (classic or e161)"},
      {{"--words", "--number", "228"}, "--words and --number cannot be used together"},
      {{"--help=yes"}, "option '--help' doesn't allow an argument"},
      {{"--words", "228", "1-800-$"}, "invalid character '$' in number '1-800-$'"},
      {{"--words", "--dictionary", "f", "--level", "20", "228"},
       "--level chooses among the scowl lists; it cannot go with --dictionary"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const Result r = Run(c.args);
    EXPECT_EQ(2, r.status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ("keylexicons: " + c.message + "\n" + kTry, r.err);
  }
}

TEST_F(CommandLineTest, WordListsThatCannotBeReadAreNamedWithHowToGetThem) {
  const std::string d = dir_.string();
  const Result none = Run({"--words", "228"});
  EXPECT_EQ(2, none.status);
  EXPECT_EQ("keylexicons: no word list: " + d + "/scowl/english-words.10 and " + d +
                "/words are missing (install the scowl or wamerican package, or give "
                "--dictionary FILE)\n",
            none.err);

  const Result level = Run({"--words", "--level", "35", "228"});
  EXPECT_EQ(2, level.status);
  EXPECT_EQ("keylexicons: --level needs the scowl word lists, but " + d +
                "/scowl/english-words.10 is missing (install the scowl package, or give "
                "--dictionary FILE)\n",
            level.err);

  const Result missing = Run({"--words", "--dictionary", d + "/nothing", "228"});
  EXPECT_EQ(2, missing.status);
  EXPECT_EQ("keylexicons: cannot read word list " + d + "/nothing: No such file or directory\n",
            missing.err);

  const Result folder = Run({"--words", "--dictionary", d}, "228\n");
  EXPECT_EQ(2, folder.status);
  EXPECT_EQ("keylexicons: cannot read word list " + d + ": Is a directory\n", folder.err);

  WriteScowl({});
  fs::remove(dir_ / "scowl/american-words.35");
  const Result partial = Run({"--words", "228"});
  EXPECT_EQ(2, partial.status);
  EXPECT_EQ("keylexicons: cannot read word list " + d +
                "/scowl/american-words.35: No such file or directory (reinstall the scowl "
                "package)\n",
            partial.err);
  EXPECT_EQ("", partial.out);
}

TEST_F(CommandLineTest, ScowlLevelsUpTo70ByDefaultBothSpellingsOfEnglish) {
  WriteScowl({{10, "got\nhot\n"}, {35, "junk\n"}, {50, "gnu\n"}, {80, "hun\n"}});
  Write("scowl/american-words.20", "gov\n");
  const Result r = Run({"--words", "--max", "6", "1-800-468-5865"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(
      "1-800-GOT-JUNK\n1-800-HOT-JUNK\n1-800-468-JUNK\n1-800-GOV-JUNK\n1-800-GOT-5865\n"
      "1-800-GNU-JUNK\n",
      r.out);
  EXPECT_EQ("", r.err);
  // HUN (486) is only in the list of level 80.
  EXPECT_EQ("HUN\n", Run({"--words", "--level", "80", "486"}).out);
  EXPECT_EQ(1, Run({"--words", "486"}).status);
  EXPECT_EQ(1, Run({"--words", "--level", "20", "5865"}).status);
}

TEST_F(CommandLineTest, PlainListsAreRankedByTheCorpusAlone) {
  Write("words", "hot\ngot\ngnu\njunk\n");
  EXPECT_EQ("GOT-JUNK\nHOT-JUNK\n468-JUNK\n", Run({"--words", "--max", "3", "468-5865"}).out);
  Write("mine", "Junk\npaint\n");
  const std::string mine = (dir_ / "mine").string();
  EXPECT_EQ("PAINT-37\n", Run({"--words", "--dictionary", mine, "724-6837"}).out);
  EXPECT_EQ("PAINT-37\n", Run({"--words", "--dictionary=" + mine, "724-6837"}).out);
}

TEST_F(CommandLineTest, OutputThatCannotBeWrittenIsAnErrorWithItsReason) {
  WriteScowl({{10, "cat\n"}});
  const std::vector<std::vector<std::string_view>> commands = {
      {"--words", "228"}, {"--words"}, {"--number", "cat"}, {"--version"}};
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    const Result r = Run(args, "228\n", -2, full);
    EXPECT_EQ(2, r.status);
    EXPECT_EQ("keylexicons: cannot write the output: No space left on device\n", r.err);
    // A descriptor closed when the program started.
    const Result closed = Run(args, "228\n", -2, -1);
    EXPECT_EQ(2, closed.status);
    EXPECT_EQ("keylexicons: cannot write the output: Bad file descriptor\n", closed.err);
  }
  close(full);
}

TEST_F(CommandLineTest, BatchStopsAtTheFirstFailedWrite) {
  WriteScowl({{10, "cat\n"}});
  std::string lines;
  for (int i = 0; i < 200000; ++i) lines += "228\n";
  Write("many", lines);
  const int in = open((dir_ / "many").c_str(), O_RDONLY);
  const int full = open("/dev/full", O_WRONLY);
  const Result r = Run({"--words"}, "", in, full);
  EXPECT_EQ(2, r.status);
  EXPECT_EQ("keylexicons: cannot write the output: No space left on device\n", r.err);
  EXPECT_LT(lseek(in, 0, SEEK_CUR), 200000) << "read on after the write failed";
  close(in);
  close(full);

  // A reader that went away, with SIGPIPE ignored as some shells leave it.
  int pipe_ends[2];
  ASSERT_EQ(0, pipe(pipe_ends));
  close(pipe_ends[0]);
  const auto old = signal(SIGPIPE, SIG_IGN);
  const Result gone = Run({"--words"}, lines, -2, pipe_ends[1]);
  signal(SIGPIPE, old);
  close(pipe_ends[1]);
  EXPECT_EQ(2, gone.status);
  EXPECT_EQ("keylexicons: cannot write the output: Broken pipe\n", gone.err);
}

TEST_F(CommandLineTest, StandardInputThatCannotBeReadIsAnError) {
  WriteScowl({{10, "cat\n"}});
  const int folder = open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
  const Result r = Run({"--words"}, "", folder);
  close(folder);
  EXPECT_EQ(2, r.status);
  EXPECT_EQ("keylexicons: cannot read standard input: Is a directory\n", r.err);
  const Result closed = Run({"--words", "-"}, "", -1);
  EXPECT_EQ(2, closed.status);
  EXPECT_EQ("keylexicons: cannot read standard input: Bad file descriptor\n", closed.err);
}

TEST_F(CommandLineTest, LongListsAreReadWholeLineByLine) {
  // Lists larger than the reading buffer: words cut by its ends, a line far
  // longer than it that ends in a word, a last line without a newline.
  std::string list;
  while (list.size() < 200000)
    list += "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n";
  for (std::size_t at = 65536 - 2; at < list.size(); at += 65536) list.insert(at, "\ncat\n");
  list += std::string(100000, 'x') + "bat\nact";
  Write("big", list);
  const std::string big = (dir_ / "big").string();
  EXPECT_EQ("ACT\nCAT\n", Run({"--words", "--max", "0", "--dictionary", big, "228"}).out);
  EXPECT_EQ("228: ACT\n228: CAT\n", Run({"--words", "--max", "0", "--dictionary", big}, "228").out);
}

TEST_F(CommandLineTest, SeveralNumbersArePrefixedAndTheStatusSaysIfAnyWasSpelt) {
  WriteScowl({{10, "cat\nact\n"}, {20, "quiz\nsky\n"}});
  const Result two = Run({"--words", "228", "0000", "--max", "1", "2-2-8"});
  EXPECT_EQ(0, two.status);
  EXPECT_EQ("228: ACT\n0000:\n2-2-8: ACT\n", two.out);
  const Result neither = Run({"--words", "0000", "111"});
  EXPECT_EQ(1, neither.status);
  EXPECT_EQ("0000:\n111:\n", neither.out) << "a line for every number";
  EXPECT_EQ("", neither.err);
  EXPECT_EQ("SKY\n", Run({"--words", "759"}).out);
  EXPECT_EQ("QUIZ\n", Run({"--words", "7849"}).out) << "e161 by default";
  EXPECT_EQ("QUIZ\n", Run({"--words", "--keypad", "classic", "0840"}).out);
  EXPECT_EQ("QUIZ\n", Run({"--words", "--", "QUIZ"}).out);
}

TEST_F(CommandLineTest, BatchReadsOneNumberALine) {
  WriteScowl({{10, "got\nhot\njunk\ncat\n"}});
  const Result r = Run({"--words", "--max", "2"}, "468-5865\n\n  0000  \n12$\n228\r\n");
  EXPECT_EQ(2, r.status) << "an invalid line";
  EXPECT_EQ("468-5865: GOT-JUNK\n468-5865: HOT-JUNK\n\n0000:\n\n228: CAT\n", r.out)
      << "every line gets a line";
  EXPECT_EQ("keylexicons: line 4: invalid character '$' in number '12$'\n", r.err);

  EXPECT_EQ(0, Run({"--words"}, "0000\n228").status);
  const Result none = Run({"--words"}, "0000\n111\n");
  EXPECT_EQ(1, none.status);
  EXPECT_EQ("0000:\n111:\n", none.out);
  // "-" is standard input, between the numbers of the command line.
  EXPECT_EQ("0000:\n228: CAT\n111:\n", Run({"--words", "0000", "-", "111"}, "228\n").out);
  EXPECT_EQ(1, Run({"--words"}, "").status);
}

TEST_F(CommandLineTest, NamesAbbreviationsAndContractionsAtTheirLevels) {
  WriteScowl({{10, "cash\n"}});
  Write("scowl/english-proper-names.50", "Domino's\n");
  Write("scowl/american-upper.50", "FedEx\n");
  Write("scowl/english-abbreviations.50", "NY\nUSA\n");
  Write("scowl/english-contractions.10", "don't\n");
  Write("scowl/english-upper.80", "Gary\n");
  EXPECT_EQ("1-800-DOMINOS\n", Run({"--words", "--max", "1", "1-800-366-4667"}).out);
  EXPECT_EQ("333-FEDEX\n", Run({"--words", "--max", "1", "333-33339"}).out);
  EXPECT_EQ("USA-69\n", Run({"--words", "--max", "1", "872-69"}).out);
  EXPECT_EQ("DONT\n", Run({"--words", "3668"}).out);
  // Gary is only in a list of level 80.
  EXPECT_EQ(1, Run({"--words", "4279"}).status);
  EXPECT_EQ("GARY\n", Run({"--words", "--level", "80", "4279"}).out);
}

TEST_F(CommandLineTest, EveryDigitAndTheKeypadOptions) {
  WriteScowl({{10, "flowers\ncar\n"}});
  EXPECT_EQ("1-227-FLOWERS\n", Run({"--words", "--max", "1", "12273569377"}).out);
  EXPECT_EQ("1-CAR-FLOWERS\n1-227-FLOWERS\n",
            Run({"--words", "--every-digit", "--max", "2", "1-227-356-9377"}).out);
  EXPECT_EQ("1-CAR-FLOWERS\n", Run({"--words", "-e", "-m1", "1-227-356-9377"}).out);
  const Result bad = Run({"--words", "--every-digit=yes", "228"});
  EXPECT_EQ(2, bad.status);
  EXPECT_EQ("keylexicons: option '--every-digit' doesn't allow an argument\n" + kTry, bad.err);
}

TEST_F(CommandLineTest, JsonCountsTheDigitsWordsCover) {
  WriteScowl({{10, "contact\ncontacts\nlowers\n"}});
  // A word past the end covers up to the end; an extension holds no word.
  EXPECT_EQ(
      "{\"number\":\"1-800-266-8228 EXT 1\",\"spellings\":["
      "{\"covered\":7,\"rank\":1,\"text\":\"1-800-CONTACT EXT 1\",\"words\":[\"CONTACT\"]},"
      "{\"covered\":7,\"rank\":2,\"text\":\"1-800-CONTACTS EXT 1\",\"words\":[\"CONTACTS\"]}]}\n",
      Run({"--words", "--json", "1-800-266-8228 EXT 1"}).out);
  EXPECT_NE(std::string::npos, Run({"--words", "--json", "800 356 9377"}).out.find(
                                   "{\"covered\":6,\"rank\":1,\"text\":\"800 3-LOWERS\""));
}

TEST_F(CommandLineTest, NumberDialsAsOptionTwoDoesWithoutItsCut) {
  const std::vector<std::string> words = {"muffins", "QUIZ",   "1-800-flo",
                                          "MY CAR",  "x\xE9y", "0123456789"};
  for (const std::string& word : words) {
    SCOPED_TRACE(word);
    testing::Session s;
    s.terminal.Type(word + "\rx");
    s.conversions.WordToNumber();
    const std::string shown =
        testing::TextAt(s.terminal.shown(), 16, 30, static_cast<int>(word.size()));
    EXPECT_EQ(shown + "\n", Run({"--number", "--keypad", "classic", word}).out);
  }
  const Result r = Run({"--number", "muffins", "QUIZ", "1-800-flowers"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("6833467\n7849\n1-800-3569377\n", r.out) << "e161 by default";
  EXPECT_EQ("0840\n", Run({"--number", "--keypad", "classic", "quiz"}).out);
}

TEST_F(CommandLineTest, InputBeyondWhatANumberCanBeIsRefusedWithoutBeingStored) {
  WriteScowl({{10, "cat\n"}});
  const std::string digits31(31, '2'), digits30 = "228" + std::string(27, '2');
  const std::string blanks = std::string(300, ' ') + "228";
  const struct {
    std::vector<std::string_view> args;
    std::string input, out, err;
    int status;
  } cases[] = {
      {{"--words", digits31},
       "",
       "",
       "keylexicons: number '2222222222222222222222222222222' has 31 digits (a number has at "
       "most 30)\n" +
           kTry,
       2},
      {{"--words", digits30, "--max", "1"}, "", "CAT-" + std::string(27, '2') + "\n", "", 0},
      {{"--words", blanks},
       "",
       "",
       "keylexicons: number '" + std::string(40, ' ') +
           "'... is too long (a number has at most "
           "30 digits)\n" +
           kTry,
       2},
      // A line of megabytes is reported by its number, not repeated, and the
      // next line is still answered.
      {{"--words"},
       std::string(3 << 20, '2') + "\n228\n",
       "\n228: CAT\n",
       "keylexicons: line 1: longer than 256 bytes (a number has at most 30 digits)\n",
       2},
      {{"--words"},
       "228\n" + std::string(100000, '7'),
       "228: CAT\n\n",
       "keylexicons: line 2: longer than 256 bytes (a number has at most 30 digits)\n",
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    const Result r = Run(c.args, c.input);
    EXPECT_EQ(c.status, r.status);
    EXPECT_EQ(c.out, r.out);
    EXPECT_EQ(c.err, r.err);
  }
}

TEST_F(CommandLineTest, AllSpellingsStopAtTheBoundAndSaySo) {
  // Every three-letter word of 2s: a number of 2s has more spellings than any
  // memory holds.
  std::string list;
  for (const char a : {'a', 'b', 'c'})
    for (const char b : {'a', 'b', 'c'})
      for (const char c : {'a', 'b', 'c'}) list += std::string{a, b, c, '\n'};
  Write("abc", list);
  const std::string abc = (dir_ / "abc").string();
  const Result r = Run({"--words", "--max", "0", "--dictionary", abc, std::string(30, '2')});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(10000, std::count(r.out.begin(), r.out.end(), '\n'));
  EXPECT_EQ("keylexicons: '" + std::string(30, '2') +
                "' has more than 10000 spellings; the best 10000 are shown\n",
            r.err);
  EXPECT_EQ("", Run({"--words", "--max", "0", "--dictionary", abc, "222222"}).err);
}

TEST_F(CommandLineTest, MessagesQuoteWhatWasTypedSafely) {
  WriteScowl({{10, "cat\n"}});
  const struct {
    std::string typed, message;
  } cases[] = {
      {"5\x1b[2J", "invalid character U+001B in number '5\\x1B[2J'"},
      {"5\x7f", "invalid character U+007F in number '5\\x7F'"},
      {std::string("22\0008", 4), "invalid character U+0000 in number '22\\x008'"},
      {"1-800-\xe2\x98\x83",
       "invalid character U+2603 '\xe2\x98\x83' in number '1-800-\xe2\x98\x83'"},
      {"22\xe2\x80\x8e"
       "8",
       "invalid character U+200E in number '22\\u200E8'"},
      {"22\xe2", "invalid character byte 0xE2 in number '22\\xE2'"},
      {"it's 2\\", "invalid character '\\'' in number 'it\\'s 2\\\\'"},
      {"2\r8", "invalid character U+000D in number '2\\r8'"},
      {std::string(50, '2') + "$",
       "invalid character '$' in number '" + std::string(40, '2') + "'..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const Result r = Run({"--words"}, "228\n" + c.typed + "\n");
    EXPECT_EQ(2, r.status);
    EXPECT_EQ("228: CAT\n\n", r.out);
    EXPECT_EQ("keylexicons: line 2: " + c.message + "\n", r.err);
  }
}

TEST_F(CommandLineTest, DashesSpacesAndDigitsOfOtherScriptsAreTheirAsciiForms) {
  WriteScowl({{10, "flowers\n"}});
  const struct {
    std::string typed, ascii;
  } cases[] = {
      {"1\xe2\x80\x91"
       "800\xe2\x80\x91"
       "3569377",
       "1-800-3569377"},  // non-breaking hyphens
      {"1\xe2\x80\x93"
       "800\xe2\x80\x94"
       "3569377",
       "1-800-3569377"},  // en and em dashes
      {"1\xc2\xa0"
       "800\xe2\x80\xaf"
       "3569377",
       "1 800 3569377"},                       // no-break, narrow spaces
      {"1\t800\t3569377\r", "1 800 3569377"},  // tabs, and a CR at the end
      {"\xef\xbc\x91-\xef\xbc\x98\xef\xbc\x90\xef\xbc\x90-3569377", "1-800-3569377"},  // full width
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const Result r = Run({"--words", c.typed});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(Run({"--words", c.ascii}).out, r.out);
    EXPECT_NE(std::string::npos, r.out.find("-FLOWERS\n")) << r.out;
    EXPECT_EQ(0, Run({"--words"}, c.typed + "\n").status);
  }
  // A CR at the end is the same on standard input and as an argument.
  EXPECT_EQ("FLOWERS\n", Run({"--words", "3569377\r"}).out);
  EXPECT_EQ("3569377: FLOWERS\n", Run({"--words"}, "3569377\r\n").out);
}

TEST_F(CommandLineTest, WordListsAreCleanedAndAListWithNoWordIsAnError) {
  const struct {
    std::string list;
    bool usable;
  } cases[] = {
      {"\xef\xbb\xbf"
       "cat\n",
       true},               // byte-order mark
      {"cat  \t\n", true},  // trailing blanks
      {"cat \r\n", true},
      {"dog\rcat\r", true},  // CR line ends only
      {"cat", true},
      {"CAT\n", true},          // capitals are matched without case
      {"c-t\nca3\n", false},
      {std::string("c\0a\0t\0\n\0", 8), false},  // UTF-16
      {"\x01\x02\xff\xfe", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    Write("list", c.list);
    const std::string list = (dir_ / "list").string();
    for (const auto& args : {std::vector<std::string_view>{"--words", "-d", list, "228"},
                             std::vector<std::string_view>{"--words", "-d", list}}) {
      const Result r = Run(args, "228\n");
      if (c.usable) {
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ(args.size() == 4 ? "CAT\n" : "228: CAT\n", r.out);
      } else {
        EXPECT_EQ(2, r.status);
        EXPECT_EQ(
            "keylexicons: " + list + ": no usable words (one word a line, letters a-z)\n",
            r.err);
      }
    }
  }
}

TEST_F(CommandLineTest, WordListsAreRegularFilesOrPipes) {
  const Result zero = Run({"--words", "--dictionary", "/dev/zero", "228"});
  EXPECT_EQ(2, zero.status);
  EXPECT_EQ("keylexicons: /dev/zero: not a regular file or a pipe\n", zero.err);

  // A list over 4 GiB (a sparse file, read no further than its size).
  const fs::path huge = dir_ / "huge";
  std::ofstream(huge) << "cat\n";
  fs::resize_file(huge, (std::uintmax_t{1} << 32) + 4096);
  const Result big = Run({"--words", "--dictionary", huge.string(), "228"});
  EXPECT_EQ(2, big.status);
  EXPECT_EQ("keylexicons: " + huge.string() + ": word lists larger than 4 GiB are not read\n",
            big.err);

  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  setting_.pipe_wait_ms = 100;
  const Result lonely = Run({"--words", "--dictionary", fifo.string(), "228"});
  EXPECT_EQ(2, lonely.status);
  EXPECT_EQ(
      "keylexicons: " + fifo.string() + ": nothing came through the pipe in 0.1 s (no writer?)\n",
      lonely.err);

  setting_.pipe_wait_ms = 10000;
  std::thread writer([&] { std::ofstream(fifo) << "cat\nact\n"; });
  const Result piped = Run({"--words", "--max", "0", "--dictionary", fifo.string(), "228"});
  writer.join();
  EXPECT_EQ(0, piped.status) << piped.err;
  EXPECT_EQ("ACT\nCAT\n", piped.out);
}

TEST_F(CommandLineTest, OptionsAsGnuToolsReadThem) {
  WriteScowl({{10, "cat\nact\nflowers\n"}, {95, "bat\n"}});
  Write("one", "cab\n");
  Write("two", "abc\n");
  const std::string one = (dir_ / "one").string(), two = (dir_ / "two").string();
  const struct {
    std::vector<std::string_view> args;
    std::string out;
  } cases[] = {
      {{"-w", "-m", "1", "228"}, "ACT\n"},
      {{"--words", "--max=1", "228"}, "ACT\n"},
      {{"--wo", "--ma", "1", "228"}, "ACT\n"},   // abbreviations
      {{"-wm1", "228"}, "ACT\n"},                // a cluster with its value
      {{"228", "-m", "1", "--words"}, "ACT\n"},  // options after the operand
      {{"--words", "-3569377"}, "FLOWERS\n"},    // a negative number is a number
      {{"--words", "--max", "1", "-3569377"}, "FLOWERS\n"},
      {{"-n", "--", "-abc"}, "-222\n"},  // `--` ends the options
      {{"--number", "--", "--words"}, "--96737\n"},
      {{"-w", "-l", "10", "-m0", "228"}, "ACT\nCAT\n"},  // --level at its bounds
      {{"-w", "-l", "95", "-m0", "228"}, "ACT\nCAT\nBAT\n"},  // the model counts bat
      {{"-w", "-d", one, "-d", two, "-m0", "222"}, "CAB\nABC\n"},  // every --dictionary
      {{"-V"}, "keylexicons " + std::string(kVersion) + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Result r = Run(c.args);
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(c.out, r.out);
  }
  EXPECT_EQ(0u, Run({"-h"}).out.find("Usage: keylexicons\n"));
}

TEST_F(CommandLineTest, ManyArgumentsAnswerAsManyLinesDo) {
  WriteScowl({{10, "cat\nact\n"}});
  std::vector<std::string> numbers;
  std::string lines;
  for (int i = 0; i < 100; ++i) {
    numbers.push_back(i % 3 == 0 ? "228" : std::to_string(1000 + i));
    lines += numbers.back() + "\n";
  }
  std::vector<std::string_view> args = {"--words"};
  args.insert(args.end(), numbers.begin(), numbers.end());
  const Result from_args = Run(args);
  const Result from_lines = Run({"--words"}, lines);
  EXPECT_EQ(0, from_args.status);
  EXPECT_EQ(from_lines.out, from_args.out);
  EXPECT_EQ(134, std::count(from_args.out.begin(), from_args.out.end(), '\n'));
}

TEST_F(CommandLineTest, JsonHasOneObjectANumber) {
  WriteScowl({{10, "flowers\n"}, {20, "low\n"}});
  const Result r = Run({"--words", "--json", "--max", "2"}, "1-800-356-9377\n0000\n12$\n");
  EXPECT_EQ(2, r.status);
  std::istringstream lines(r.out);
  std::string line;
  std::vector<nlohmann::json> objects;
  while (std::getline(lines, line)) objects.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(3u, objects.size()) << r.out;
  EXPECT_EQ("1-800-356-9377", objects[0]["number"]);
  ASSERT_EQ(2u, objects[0]["spellings"].size());
  const nlohmann::json& best = objects[0]["spellings"][0];
  EXPECT_EQ(1, best["rank"]);
  EXPECT_EQ("1-800-FLOWERS", best["text"]);
  EXPECT_EQ(nlohmann::json::array({"FLOWERS"}), best["words"]);
  EXPECT_EQ(7, best["covered"]);
  EXPECT_EQ(2, objects[0]["spellings"][1]["rank"]);
  EXPECT_EQ(nlohmann::json::array(), objects[1]["spellings"]);
  EXPECT_EQ(3, objects[2]["line"]);
  EXPECT_EQ("invalid character '$' in number '12$'", objects[2]["error"]);
  EXPECT_EQ("{\"number\":\"6833467\",\"word\":\"muffins\"}\n",
            Run({"--number", "--json", "muffins"}).out);
}

TEST_F(CommandLineTest, AnotherFolderOfListsAndTheFallbackSaidAloud) {
  for (const int nn : {10, 20, 35, 40, 50, 55, 60, 70}) {
    Write("mine/english-words." + std::to_string(nn), nn == 10 ? "cat\n" : "");
    Write("mine/american-words." + std::to_string(nn), "");
  }
  setting_.scowl_dir = (dir_ / "mine").string();
  EXPECT_EQ("CAT\n", Run({"--words", "228"}).out);
  setting_.scowl_dir = dir_.string();
  const Result none = Run({"--words", "228"});
  EXPECT_EQ(2, none.status);
  EXPECT_EQ(
      "keylexicons: KEYLEXICONS_WORDS names " + dir_.string() + ", which has no english-words.10\n",
      none.err);

  setting_.scowl_dir.reset();
  Write("words", "cat\n");
  const Result plain = Run({"--words", "228"});
  EXPECT_EQ("CAT\n", plain.out);
  EXPECT_EQ("keylexicons: the scowl word lists are missing; reading " + dir_.string() +
                "/words, whose words are all equally common (install the scowl package)\n",
            plain.err);
}

TEST_F(CommandLineTest, ATerminalIsToldWhatTheProgramWaitsFor) {
  WriteScowl({{10, "cat\n"}});
  int terminal = -1, typist = -1;
  ASSERT_EQ(0, openpty(&typist, &terminal, nullptr, nullptr, nullptr));
  ASSERT_EQ(4, write(typist, "228\n", 4));
  ASSERT_EQ(1, write(typist, "\x04", 1));  // Ctrl+D
  const Result r = Run({"--words"}, "", terminal);
  close(terminal);
  close(typist);
  EXPECT_EQ("228: CAT\n", r.out);
  EXPECT_EQ("keylexicons: type a telephone number and Enter, one a line; Ctrl+D ends\n", r.err);
  EXPECT_EQ("", Run({"--words"}, "228\n").err) << "no prompt when the input is no terminal";
}

TEST_F(CommandLineTest, EachAnswerIsOutBeforeTheNextLineIsAwaited) {
  // A program that writes one number and waits for its answer before the next.
  WriteScowl({{10, "cat\n"}});
  int to_program[2], from_program[2];
  ASSERT_EQ(0, pipe(to_program));
  ASSERT_EQ(0, pipe(from_program));
  CommandStreams streams;
  streams.in = to_program[0];
  streams.out = from_program[1];
  streams.err = open("/dev/null", O_WRONLY);
  int status = -1;
  std::thread program([&] {
    const std::vector<std::string_view> args = {"--words"};
    status = RunCommandLine(args, streams, setting_);
  });
  for (const std::string number : {"228", "0000"}) {
    const std::string line = number + "\n";
    EXPECT_EQ(static_cast<ssize_t>(line.size()), write(to_program[1], line.data(), line.size()));
    pollfd answer = {from_program[0], POLLIN, 0};
    if (poll(&answer, 1, 10000) != 1) {
      ADD_FAILURE() << "no answer to " << number << " while the input stays open";
      break;
    }
    char text[64];
    const ssize_t got = read(from_program[0], text, sizeof text);
    EXPECT_EQ(number == "228" ? "228: CAT\n" : "0000:\n",
              std::string(text, std::max<ssize_t>(got, 0)));
  }
  close(to_program[1]);
  program.join();
  EXPECT_EQ(0, status);
  for (const int fd : {to_program[0], from_program[0], from_program[1], streams.err}) close(fd);
}

// The index cache: a folder of the test's own, the one file in it, and what
// the answers are without a cache.
class IndexCacheTest : public CommandLineTest {
 protected:
  IndexCacheTest() {
    WriteScowl({{10, "a\ni\ngot\nhot\njunk\npaint\npainter\npainters\nmuffin\nmuffins\nflower\n"
                     "flowers\ncontact\ncontacts\nact\ncat\nbat\n"},
                {35, "gnu\ngov\nlowers\nrain\nsago\nover\n"},
                {70, "scion\ninter\nDomino's\n"}});
    cache_ = dir_ / "cache";
  }

  // Runs with the cache off, then on; the answers with the cache on.
  Result RunBoth(const std::vector<std::string_view>& args, const std::string& input,
                 Result& off) {
    setting_.cache_dir.clear();
    off = Run(args, input);
    setting_.cache_dir = cache_.string();
    return Run(args, input);
  }

  // The cache's files (all but the temporary ones of a write never finished).
  std::vector<fs::path> Files() {
    std::vector<fs::path> files;
    if (!fs::is_directory(cache_)) return files;
    for (const auto& entry : fs::directory_iterator(cache_)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
  }

  static ino_t Inode(const fs::path& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
  }

  fs::path cache_;
};

TEST_F(IndexCacheTest, TheSameAnswersWithTheCacheOffColdAndWarm) {
  const struct {
    std::vector<std::string_view> args;
    std::string input;
  } cases[] = {
      {{"--words", "724-6837"}, ""},
      {{"--words", "--max", "5", "1-800-356-9377", "1-800-266-8228", "683-3467"}, ""},
      {{"--words", "--keypad", "classic", "-e", "--max", "0", "228", "3664667"}, ""},
      {{"--words", "--json", "--max", "2", "1-800-468-5865"}, ""},
      {{"--words", "--level", "20", "724-6837"}, ""},
      {{"--words", "0000"}, ""},
      {{"--words"}, "683-3467\n1-800-356-9377 x12\nbogus!\n\n228\n1-800-366-4667\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    fs::remove_all(cache_);
    Result off;
    const Result cold = RunBoth(c.args, c.input, off);
    EXPECT_EQ(off.out, cold.out);
    EXPECT_EQ(off.err, cold.err);
    EXPECT_EQ(off.status, cold.status);
    const std::vector<fs::path> made = Files();
    ASSERT_EQ(1u, made.size());
    const ino_t inode = Inode(made[0]);
    const Result warm = Run(c.args, c.input);
    EXPECT_EQ(off.out, warm.out);
    EXPECT_EQ(off.err, warm.err);
    EXPECT_EQ(off.status, warm.status);
    EXPECT_EQ(made, Files());
    EXPECT_EQ(inode, Inode(made[0])) << "the warm run reads the file it found";
  }
  // One file for each keypad and level; --dictionary lists are not cached.
  fs::remove_all(cache_);
  Run({"--words", "228"});
  Run({"--words", "--keypad", "classic", "228"});
  Run({"--words", "--level", "35", "228"});
  Run({"--words", "--dictionary", (dir_ / "scowl/english-words.10").string(), "228"});
  EXPECT_EQ(3u, Files().size());
  struct stat info;
  ASSERT_EQ(0, stat(cache_.c_str(), &info));
  EXPECT_EQ(0700u, info.st_mode & 0777);
}

// Each stamp of a list (its size, time and inode) rebuilds the index when it
// changes, and the folder's stamp when a list is added.
TEST_F(IndexCacheTest, AListThatChangesRebuildsTheIndex) {
  const fs::path list = dir_ / "scowl/english-words.35";
  const auto set_time = [](const fs::path& path, const timespec& when) {
    const timespec times[2] = {when, when};
    ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0));
  };
  const auto time_of = [](const fs::path& path) {
    struct stat info;
    stat(path.c_str(), &info);
    return info.st_mtim;
  };
  const struct {
    const char* change;
    std::function<void()> make;
  } cases[] = {
      {"a word added", [&] { std::ofstream(list, std::ios::app) << "painted\n"; }},
      {"a word changed in place, same size, a later time",
       [&] {
         const timespec before = time_of(list);
         std::fstream file(list, std::ios::in | std::ios::out);
         file.seekp(0);
         file << "gnv";  // the same size: GNU-JUNK becomes GNV-JUNK, GOV-JUNK goes
         file.seekp(4);
         file << "gox";
         file.close();
         set_time(list, {before.tv_sec + 1, before.tv_nsec});
       }},
      {"replaced by another file of the same size and time",
       [&] {
         const timespec list_time = time_of(list), folder_time = time_of(list.parent_path());
         const std::string text = Read("scowl/english-words.35");
         Write("scowl/new", "pai" + text.substr(3));
         set_time(dir_ / "scowl/new", list_time);
         fs::rename(dir_ / "scowl/new", list);
         set_time(list.parent_path(), folder_time);
       }},
      {"a list added to the folder",
       [&] { Write("scowl/english-proper-names.35", "Painter\nMuffinz\n"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    fs::remove_all(cache_);
    Result off;
    RunBoth({"--words", "--max", "0", "724-6837", "683-3469", "468-5865"}, "", off);
    const std::vector<fs::path> made = Files();
    ASSERT_EQ(1u, made.size());
    const ino_t inode = Inode(made[0]);
    c.make();
    const Result changed = RunBoth({"--words", "--max", "0", "724-6837", "683-3469", "468-5865"},
                                   "", off);
    EXPECT_NE(inode, Inode(made[0])) << "rebuilt";
    EXPECT_EQ(off.out, changed.out);
    EXPECT_EQ(made, Files());
  }
}

TEST_F(IndexCacheTest, ADamagedOrForeignFileIsReplacedAndTheAnswersStayRight) {
  const std::vector<std::string_view> args = {"--words", "--max", "0", "724-6837", "1-800-266-8228"};
  const std::string input = "724-6837\n1-800-266-8228\n";
  const auto resize = [](std::uintmax_t (*size)(std::uintmax_t)) {
    return [size](const fs::path& file) { fs::resize_file(file, size(fs::file_size(file))); };
  };
  // Flips the byte at `at` (from the end when negative).
  const auto flip = [](const fs::path& file, long at) {
    std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
    bytes.seekg(at, at < 0 ? std::ios::end : std::ios::beg);
    const std::streamoff where = bytes.tellg();
    const char c = static_cast<char>(bytes.get());
    bytes.seekp(where);
    bytes.put(static_cast<char>(c ^ 0x20));
  };
  // The header's size, where the arrays begin (a 32-bit number at 32).
  const auto header_size = [](const fs::path& file) {
    std::ifstream bytes(file, std::ios::binary);
    bytes.seekg(32);
    std::uint32_t size = 0;
    bytes.read(reinterpret_cast<char*>(&size), sizeof size);
    return static_cast<long>(size);
  };
  // The last letter of the last word: the last byte of the file that is not
  // padding.
  const auto last_letter = [](const fs::path& file) {
    std::ifstream bytes(file, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(bytes), {});
    return static_cast<long>(text.find_last_not_of('\0'));
  };
  const struct {
    const char* damage;
    std::function<void(const fs::path&)> make;
    bool in_batch;  // standard input (the file checked at once), else arguments
  } cases[] = {
      {"emptied", resize([](std::uintmax_t) -> std::uintmax_t { return 0; }), false},
      {"cut inside the header", resize([](std::uintmax_t) -> std::uintmax_t { return 40; }), false},
      {"cut inside the table of arrays",
       resize([](std::uintmax_t) -> std::uintmax_t { return 150; }), false},
      {"cut inside the arrays", resize([](std::uintmax_t n) { return n / 2; }), false},
      {"one byte short", resize([](std::uintmax_t n) { return n - 1; }), false},
      {"one byte short, in a batch", resize([](std::uintmax_t n) { return n - 1; }), true},
      {"a byte of the header's numbers flipped", [&](const fs::path& f) { flip(f, 41); }, false},
      {"a byte of the key flipped", [&](const fs::path& f) { flip(f, 250); }, false},
      {"the first byte of the arrays flipped",
       [&](const fs::path& f) { flip(f, header_size(f)); }, false},
      {"a letter flipped", [&](const fs::path& f) { flip(f, last_letter(f)); }, false},
      {"a letter flipped, in a batch", [&](const fs::path& f) { flip(f, last_letter(f)); }, true},
      {"another file", [](const fs::path& f) { std::ofstream(f) << "not an index\n"; }, false},
      {"the index of the other keypad",
       [&](const fs::path& f) {
         const fs::path own = dir_ / "own";
         fs::rename(f, own);
         Run({"--words", "--keypad", "classic", "228"});
         std::vector<fs::path> files = Files();
         ASSERT_EQ(1u, files.size());
         fs::rename(files[0], f);
         fs::remove(own);
       },
       false},
      {"a symbolic link to a good copy",
       [&](const fs::path& f) {
         fs::rename(f, dir_ / "copy");
         fs::create_symlink(dir_ / "copy", f);
       },
       false},
  };
  const std::vector<std::string_view> batch = {"--words", "--max", "0"};
  setting_.cache_dir.clear();
  const std::string by_args = Run(args).out, by_lines = Run(batch, input).out;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damage);
    fs::remove_all(cache_);
    setting_.cache_dir = cache_.string();
    const auto run = [&] { return c.in_batch ? Run(batch, input) : Run(args); };
    EXPECT_EQ(c.in_batch ? by_lines : by_args, run().out);
    const std::vector<fs::path> made = Files();
    ASSERT_EQ(1u, made.size());
    c.make(made[0]);
    const ino_t damaged_inode = Inode(made[0]);
    const Result damaged = run();
    EXPECT_EQ(c.in_batch ? by_lines : by_args, damaged.out);
    EXPECT_EQ(0, damaged.status);
    // Replaced by a good file, which the next run reads as it is.
    EXPECT_EQ(made, Files());
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(made[0])));
    const ino_t inode = Inode(made[0]);
    EXPECT_NE(damaged_inode, inode) << "the damage was noticed";
    EXPECT_EQ(c.in_batch ? by_lines : by_args, run().out);
    EXPECT_EQ(inode, Inode(made[0]));
  }
}

TEST_F(IndexCacheTest, WithoutAUsableFolderOrFileTheListsAnswer) {
  Result off;
  RunBoth({"--words", "724-6837"}, "", off);
  const std::vector<fs::path> made = Files();
  ASSERT_EQ(1u, made.size());
  // A folder where the file would be is left alone.
  fs::remove(made[0]);
  fs::create_directories(made[0] / "inside");
  Result again;
  EXPECT_EQ(off.out, RunBoth({"--words", "724-6837"}, "", again).out);
  const Result batch = RunBoth({"--words"}, "724-6837\n", again);
  EXPECT_EQ(again.out, batch.out);
  EXPECT_TRUE(fs::is_directory(made[0] / "inside"));
  EXPECT_EQ(made, Files()) << "no temporary file left";
  // A folder that cannot be made (a file where one of its folders would be).
  Write("plain", "");
  cache_ = dir_ / "plain/cache";
  const Result unusable = RunBoth({"--words", "724-6837"}, "", again);
  EXPECT_EQ(off.out, unusable.out);
  EXPECT_EQ(0, unusable.status);
}

// A write that never finished (the run killed before the rename) leaves its
// temporary file; the next write removes those old enough not to be another
// run's write in progress, and nothing else.
TEST_F(IndexCacheTest, AnUnfinishedWriteIsRemovedOnceItIsOld) {
  Result off;
  RunBoth({"--words", "724-6837"}, "", off);
  const std::vector<fs::path> made = Files();
  ASSERT_EQ(1u, made.size());
  const std::string file = made[0].string();
  const auto left = [&](const std::string& path, int minutes_ago) {
    Write(fs::relative(path, dir_).string(), "an unfinished index");
    const timespec when = {time(nullptr) - 60 * minutes_ago, 0};
    const timespec times[2] = {when, when};
    ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0));
  };
  left(file + ".Ab3xYz", 60);                   // stale: removed
  left(file + ".Qw9rTy", 1);                    // another run's, in progress: kept
  left(file + ".Ab3xYz7", 60);                  // not a name of ours: kept
  left((cache_ / "notes.Ab3xYz").string(), 60);  // likewise
  fs::remove(file);
  EXPECT_EQ(off.out, Run({"--words", "724-6837"}).out);
  EXPECT_EQ((std::vector<fs::path>{file, file + ".Ab3xYz7", file + ".Qw9rTy",
                                   cache_ / "notes.Ab3xYz"}),
            Files());
}

TEST(CacheFolderTest, FromTheEnvironment) {
  const struct {
    const char *own, *xdg, *home;
    std::string folder;
  } cases[] = {
      {"/c", "/x", "/h", "/c"},
      {"0", "/x", "/h", ""},
      {"", "/x", "/h", ""},
      {nullptr, "/x", "/h", "/x/keylexicons"},
      {nullptr, "x", "/h", "/h/.cache/keylexicons"},
      {nullptr, "", "/h", "/h/.cache/keylexicons"},
      {nullptr, nullptr, "/h", "/h/.cache/keylexicons"},
      {nullptr, nullptr, "", ""},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.folder, CacheFolderFrom(c.own, c.xdg, c.home))
        << (c.own ? c.own : "-") << " " << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-");
  }
}

}  // namespace
}  // namespace keylex
