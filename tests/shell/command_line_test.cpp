// The command line on word lists made in the test: its output, its errors with
// their messages and statuses, batch input, and --number against option 2.
#include "shell/command_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <nlohmann/json.hpp>
#include <span>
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

// Drives the command line inside the test process and compares its exact output, messages and
// status with what each case expects. The fixture makes a scratch dictionary folder, tests fill it
// with small word lists, and each run gets descriptors on files there unless a test hands it a
// pipe, a device or a terminal. The settings object is shared by the runs of one test, so a change
// to it lasts until the test changes it again. A derived fixture adds an index cache and tells a
// reused cache file from a rebuilt one by its inode. Statuses follow one scheme: 0 when something
// was answered, 1 when no number could be spelt, 2 for an error.
const std::string kTry = "Try 'keylexicons --help' for more information.\n";

// A dictionary folder of its own (scowl/ and words as a test writes them),
// removed at the end.
class CommandLineTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the X's in place and creates the folder, which is why the pattern is a
  // mutable string. Pointing the setting at the new folder keeps lists installed on the machine
  // from changing the answers.
  CommandLineTest() {
    std::string pattern = (fs::temp_directory_path() / "keylex_cli_XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    setting_.dictionary_dir = dir_.string();
  }
  ~CommandLineTest() override { fs::remove_all(dir_); }

  void Write(const std::string& name, const std::string& text) {
    // Making the parent first lets a name carry a folder, as in "scowl/english-words.10"; a folder
    // that already exists is no error.
    fs::create_directories((dir_ / name).parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // next run sees the whole text. Writing a name again replaces its contents.
    std::ofstream(dir_ / name) << text;
  }
  // A scowl installation whose lists hold `words` at their levels; every other
  // list is there, empty.
  void WriteScowl(const std::vector<std::pair<int, std::string>>& words) {
    // Both spellings are created at each level because a missing list is an error of its own, even
    // when the words wanted are in another one.
    for (const int nn : {10, 20, 35, 40, 50, 55, 60, 70, 80, 95}) {
      Write("scowl/english-words." + std::to_string(nn), "");
      Write("scowl/american-words." + std::to_string(nn), "");
    }
    // This overwrites the empty file just made. Two entries with the same level do not add up: the
    // later text replaces the earlier, so words of one level go into one string.
    for (const auto& [nn, text] : words) Write("scowl/english-words." + std::to_string(nn), text);
  }

  // Gives an empty string when the file cannot be opened, so a missing file and an empty one look
  // the same to the caller.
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
    // The marker for "not given" is -2 because -1 is a value under test: it stands for a
    // descriptor that was already closed when the program started.
    streams.in = in != -2 ? in : open((dir_ / "stdin").c_str(), O_RDONLY);
    // O_TRUNC matters because several runs in one test share these file names; without it a short
    // output would keep the tail of a longer earlier one.
    streams.out =
        out != -2 ? out : open((dir_ / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    streams.err = open((dir_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // A direct call, not a child process: the status is the return value, and signal settings and
    // open descriptors are those of the test itself.
    const int status = RunCommandLine(args, streams, setting_);
    // Descriptors passed in stay open and belong to the caller, who may still want to look at
    // their offset or close them in a certain order.
    if (in == -2) close(streams.in);
    if (out == -2) close(streams.out);
    close(streams.err);
    // With a replaced output the stdout file was not touched by this run and may hold an earlier
    // one's text, so the result reports an empty output instead.
    return {status, out == -2 ? Read("stdout") : "", Read("stderr")};
  }

  fs::path dir_;
  // Read afresh by each Run, so tests can switch the list folder, the pipe wait or the cache
  // folder between two runs.
  CommandLineSetting setting_;
};

TEST_F(CommandLineTest, HelpAndVersion) {
  const Result version = Run({"--version"});
  EXPECT_EQ(0, version.status);
  EXPECT_EQ("keylexicons " + std::string(kVersion) + "\n", version.out);
  const Result help = Run({"--words", "--help", "--bogus"});  // the first of them counts
  EXPECT_EQ(0, help.status);
  // Comparing the position with 0 requires the usage line to be the very start of the output, not
  // merely somewhere in it.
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
      {{"--words", "-\xc3\xa9"}, "invalid option -- '\xc3\xa9'"},  // all of a UTF-8 letter
      {{"--words", "-w\xe2\x98\x83", "228"}, "invalid option -- '\xe2\x98\x83'"},
      {{"--number", "\x1b[31mred"}, "invalid character U+001B in word '\\x1B[31mred'"},
      {{"--number", "cat", "a\xc2\x9b" "1m"}, "invalid character U+009B in word 'a\\u009B1m'"},
      {{"--number", "a\x9b" "1m"}, "invalid character byte 0x9B in word 'a\\x9B1m'"},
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
      {{"--number", "--offensive", "cat"}, "--offensive is for --words only"},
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

  // A list that is there but no regular file is named for what it is.
  const std::string first = d + "/scowl/english-words.10";
  fs::remove(first);
  fs::create_symlink("/dev/zero", first);
  EXPECT_EQ("keylexicons: " + first + ": not a regular file or a pipe\n",
            Run({"--words", "228"}).err);
  fs::remove(first);
  ASSERT_EQ(0, mkfifo(first.c_str(), 0600));
  setting_.pipe_wait_ms = 50;
  EXPECT_EQ("keylexicons: " + first + ": nothing came through the pipe in 0.05 s (no writer?)\n",
            Run({"--words", "228"}).err);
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
  // Answers from arguments, answers from standard input, dialled words and the version text are
  // each tried, since a failed write must be noticed in all of them.
  const std::vector<std::vector<std::string_view>> commands = {
      {"--words", "228"}, {"--words"}, {"--number", "cat"}, {"--version"}};
  // Writes to /dev/full fail with "No space left on device", which gives a full disk without
  // filling one.
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    // The input line matters to the "--words" row without a number, which reads standard input;
    // the other commands get their work from the arguments.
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
  // 200000 lines of four bytes make 800000 bytes, far more than a reader would take in before its
  // first answers are written.
  for (int i = 0; i < 200000; ++i) lines += "228\n";
  Write("many", lines);
  const int in = open((dir_ / "many").c_str(), O_RDONLY);
  const int full = open("/dev/full", O_WRONLY);
  const Result r = Run({"--words"}, "", in, full);
  EXPECT_EQ(2, r.status);
  EXPECT_EQ("keylexicons: cannot write the output: No space left on device\n", r.err);
  // The program reads through this same descriptor, so its offset tells how much was consumed:
  // under 200000 bytes means that less than a quarter of the 800000 was read before it stopped.
  EXPECT_LT(lseek(in, 0, SEEK_CUR), 200000) << "read on after the write failed";
  close(in);
  close(full);

  // A reader that went away, with SIGPIPE ignored as some shells leave it.
  int pipe_ends[2];
  ASSERT_EQ(0, pipe(pipe_ends));
  // With the reading end closed, a write to the other end fails with EPIPE once the signal is
  // ignored.
  close(pipe_ends[0]);
  // By default SIGPIPE would kill the whole test process on the first write. The old handler is
  // kept and put back right after the run so that later tests see the usual setting.
  const auto old = signal(SIGPIPE, SIG_IGN);
  const Result gone = Run({"--words"}, lines, -2, pipe_ends[1]);
  signal(SIGPIPE, old);
  close(pipe_ends[1]);
  EXPECT_EQ(2, gone.status);
  EXPECT_EQ("keylexicons: cannot write the output: Broken pipe\n", gone.err);
}

TEST_F(CommandLineTest, StandardInputThatCannotBeReadIsAnError) {
  WriteScowl({{10, "cat\n"}});
  // A folder can be opened for reading, but read() on it fails with "Is a directory", so the error
  // comes from reading and not from opening.
  const int folder = open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
  const Result r = Run({"--words"}, "", folder);
  close(folder);
  EXPECT_EQ(2, r.status);
  EXPECT_EQ("keylexicons: cannot read standard input: Is a directory\n", r.err);
  // The "-" argument names standard input explicitly and must report a closed descriptor just as a
  // run without numbers would.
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
  // A first line exactly as long as the buffer, then more of it: skipped
  // whole, and the next line read.
  Write("overlong", std::string(65536, 'q') + "cat\ndog\n");
  EXPECT_EQ("228:\n364: DOG\n",
            Run({"--words", "--dictionary", (dir_ / "overlong").string(), "228", "364"}).out);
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
  const Result alone = Run({"--words", "0000"});
  EXPECT_EQ(1, alone.status);
  EXPECT_EQ("", alone.out) << "one number: its spellings alone, here none";
  EXPECT_EQ("SKY\n", Run({"--words", "759"}).out);
  EXPECT_EQ("QUIZ\n", Run({"--words", "7849"}).out) << "e161 by default";
  EXPECT_EQ("QUIZ\n", Run({"--words", "--keypad", "classic", "0840"}).out);
  EXPECT_EQ("QUIZ\n", Run({"--words", "--", "QUIZ"}).out);
}

// Standard input is read as a word list is: a byte-order mark at its start
// is passed over.
TEST_F(CommandLineTest, AByteOrderMarkStartingStandardInputIsPassedOver) {
  WriteScowl({{10, "cat\n"}});
  const Result r = Run({"--words"}, "\xef\xbb\xbf" "228\n\xef\xbb\xbf" "228\n");
  EXPECT_EQ(2, r.status);
  EXPECT_EQ("228: CAT\n\n", r.out);
  EXPECT_EQ("keylexicons: line 2: invalid character U+FEFF in number '\\uFEFF228'\n", r.err);
}

// A word list that is standard input leaves no numbers to read there.
TEST_F(CommandLineTest, AWordListThatIsStandardInputIsNoPlaceForNumbers) {
  Write("list", "cat\n");
  const int file = open((dir_ / "list").c_str(), O_RDONLY);
  int pipe_ends[2];
  ASSERT_EQ(0, pipe(pipe_ends));
  ASSERT_EQ(4, write(pipe_ends[1], "cat\n", 4));
  close(pipe_ends[1]);
  const struct {
    int in;
    std::string list;
    std::vector<std::string_view> numbers;
  } cases[] = {
      {file, (dir_ / "list").string(), {}},
      {pipe_ends[0], "/proc/self/fd/" + std::to_string(pipe_ends[0]), {}},
      {pipe_ends[0], "/dev/stdin", {"228", "-"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    std::vector<std::string_view> args = {"--words", "-d", c.list};
    args.insert(args.end(), c.numbers.begin(), c.numbers.end());
    // /dev/stdin is this process's own: the test's standard input stands in.
    const int saved = dup(0);
    if (c.list == "/dev/stdin") dup2(c.in, 0);
    const Result r = Run(args, "", c.in);
    dup2(saved, 0);
    close(saved);
    EXPECT_EQ(2, r.status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ("keylexicons: no NUMBER given, and standard input, where the numbers would be "
              "read, is the word list '" + c.list + "'\n" + kTry,
              r.err);
  }
  close(file);
  close(pipe_ends[0]);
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

  // Output and messages on one descriptor (2>&1): the answers before a
  // message come before it.
  Write("stdin", "228\nbogus!\n");
  CommandStreams streams;
  streams.in = open((dir_ / "stdin").c_str(), O_RDONLY);
  streams.out = streams.err = open((dir_ / "both").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const std::vector<std::string_view> args = {"--words", "--max", "1"};
  EXPECT_EQ(2, RunCommandLine(args, streams, setting_));
  close(streams.in);
  close(streams.out);
  EXPECT_EQ("228: CAT\nkeylexicons: line 2: invalid character '!' in number 'bogus!'\n\n",
            Read("both"));
}

TEST_F(CommandLineTest, NamesAbbreviationsAndContractionsAtTheirLevels) {
  WriteScowl({{10, "cash\n"}});
  // Apostrophes are dropped from listed words: Domino's becomes DOMINOS, 366-4667, and don't
  // becomes DONT, 3668. The five files also show that names, capitalised words, abbreviations and
  // contractions are read beside the plain word lists.
  Write("scowl/english-proper-names.50", "Domino's\n");
  Write("scowl/american-upper.50", "FedEx\n");
  Write("scowl/english-abbreviations.50", "NY\nUSA\n");
  Write("scowl/english-contractions.10", "don't\n");
  Write("scowl/english-upper.80", "Gary\n");
  EXPECT_EQ("1-800-DOMINOS\n", Run({"--words", "--max", "1", "1-800-366-4667"}).out);
  EXPECT_EQ("333-FEDEX\n", Run({"--words", "--max", "1", "333-33339"}).out);
  // NY would fit the remaining 69, as N is on 6 and Y on 9, yet the best answer is expected to
  // keep those two digits.
  EXPECT_EQ("USA-69\n", Run({"--words", "--max", "1", "872-69"}).out);
  EXPECT_EQ("DONT\n", Run({"--words", "3668"}).out);
  // Gary is only in a list of level 80.
  EXPECT_EQ(1, Run({"--words", "4279"}).status);
  EXPECT_EQ("GARY\n", Run({"--words", "--level", "80", "4279"}).out);
}

TEST_F(CommandLineTest, EveryDigitAndTheKeypadOptions) {
  WriteScowl({{10, "flowers\ncar\n"}});
  // CAR spells 227, but without --every-digit the area code stays in digits. The number is typed
  // without hyphens and comes out grouped.
  EXPECT_EQ("1-227-FLOWERS\n", Run({"--words", "--max", "1", "12273569377"}).out);
  // With --every-digit the area code may be spelt too, so CAR now appears and ranks ahead of the
  // plain 227.
  EXPECT_EQ("1-CAR-FLOWERS\n1-227-FLOWERS\n",
            Run({"--words", "--every-digit", "--max", "2", "1-227-356-9377"}).out);
  EXPECT_EQ("1-CAR-FLOWERS\n", Run({"--words", "-e", "-m1", "1-227-356-9377"}).out);
  const Result bad = Run({"--words", "--every-digit=yes", "228"});
  EXPECT_EQ(2, bad.status);
  EXPECT_EQ("keylexicons: option '--every-digit' doesn't allow an argument\n" + kTry, bad.err);
}

TEST_F(CommandLineTest, JsonCountsTheDigitsWordsCover) {
  // CONTACT is 266-8228 exactly, and CONTACTS has one letter more than the number has digits. Both
  // are expected to count 7 covered digits, not 8 for the longer word.
  WriteScowl({{10, "contact\ncontacts\nlowers\n"}});
  // A word past the end covers up to the end; an extension holds no word.
  EXPECT_EQ(
      "{\"number\":\"1-800-266-8228 EXT 1\",\"spellings\":["
      "{\"covered\":7,\"rank\":1,\"text\":\"1-800-CONTACT EXT 1\",\"words\":[\"CONTACT\"]},"
      "{\"covered\":7,\"rank\":2,\"text\":\"1-800-CONTACTS EXT 1\",\"words\":[\"CONTACTS\"]}]}\n",
      Run({"--words", "--json", "1-800-266-8228 EXT 1"}).out);
  // LOWERS is 569377, so it starts one digit into the last seven: the 3 before it stays a digit
  // and 6 digits are covered. The object is matched by its beginning only, which leaves the rest
  // of the line free.
  EXPECT_NE(std::string::npos, Run({"--words", "--json", "800 356 9377"}).out.find(
                                   "{\"covered\":6,\"rank\":1,\"text\":\"800 3-LOWERS\""));
}

// A word read as an initialism no list holds is named as one; the same
// letters as a word of the lists are not.
TEST_F(CommandLineTest, JsonNamesTheInitialismsNoListHolds) {
  WriteScowl({{10, "call\nbut\n"}});
  const std::string out = Run({"--words", "--json", "--max", "20", "1-800-225-5288 x2"}).out;
  EXPECT_NE(std::string::npos,
            out.find("{\"covered\":7,\"initialisms\":[\"ATT\"],\"rank\":")) << out;
  EXPECT_NE(std::string::npos, out.find("\"text\":\"1-800-CALL-ATT x2\",\"words\":[\"CALL\",\"ATT\"]"))
      << out;
  EXPECT_NE(std::string::npos,
            out.find("{\"covered\":7,\"rank\":1,\"text\":\"1-800-CALL-BUT x2\""))
      << out;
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
  // Full-width letters and digits dial as --words reads them; other
  // characters are copied.
  EXPECT_EQ("222-1\xef\xbc\x8d\n",
            Run({"--number", "\xef\xbc\xa1\xef\xbd\x82\xef\xbc\xa3-\xef\xbc\x91\xef\xbc\x8d"}).out);
  // JSON carries a control character escaped.
  EXPECT_EQ("{\"number\":\"\\u001b[16\",\"word\":\"\\u001b[1m\"}\n",
            Run({"--number", "--json", "\x1b[1m"}).out);
}

TEST_F(CommandLineTest, InputBeyondWhatANumberCanBeIsRefusedWithoutBeingStored) {
  WriteScowl({{10, "cat\n"}});
  // One string is just over the limit of 30 digits and the other exactly at it. The second starts
  // with 228 so that CAT can be spelt and 27 twos remain.
  const std::string digits31(31, '2'), digits30 = "228" + std::string(27, '2');
  // 303 characters with three digits in them: the digit count is fine, so it is the length that
  // must be refused. The message quotes the first 40 characters, here blanks, and marks the cut
  // with dots.
  const std::string blanks = std::string(300, ' ') + "228";
  // The views in args point into the strings above, which therefore have to outlive this table.
  // For standard input the limit is 256 bytes a line: an overlong line still yields an empty
  // output line and the reading goes on, both with a newline after it (3 << 20 bytes, 3 MiB) and
  // when the input ends inside it.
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
  // Three letters in three places make 3 x 3 x 3 = 27 words, all dialled 222.
  for (const char a : {'a', 'b', 'c'})
    for (const char b : {'a', 'b', 'c'})
      for (const char c : {'a', 'b', 'c'}) list += std::string{a, b, c, '\n'};
  Write("abc", list);
  const std::string abc = (dir_ / "abc").string();
  const Result r = Run({"--words", "--max", "0", "--dictionary", abc, std::string(30, '2')});
  // Reaching the bound is reported but is no failure: the best spellings are printed and the
  // status stays 0.
  EXPECT_EQ(0, r.status);
  // Each spelling of a single number takes one line, so the newlines count the spellings.
  EXPECT_EQ(10000, std::count(r.out.begin(), r.out.end(), '\n'));
  EXPECT_EQ("keylexicons: '" + std::string(30, '2') +
                "' has more than 10000 spellings; the best 10000 are shown\n",
            r.err);
  // Six digits hold two words in 27 x 27 = 729 ways, or one word at four places in 4 x 27 = 108,
  // far below 10000. The notice must therefore stay away even with --max 0.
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
      // By Unicode's general category: a format character (Arabic letter
      // mark), an enclosing mark, a combining mark, a variation selector, a
      // tag, one unassigned, one of private use, a Hangul filler.
      {"22\xd8\x9c" "8", "invalid character U+061C in number '22\\u061C8'"},
      {"22\xe2\x83\x9d" "8", "invalid character U+20DD in number '22\\u20DD8'"},
      {"22\xe1\xaa\xb0" "8", "invalid character U+1AB0 in number '22\\u1AB08'"},
      {"22\xef\xb8\x8f" "8", "invalid character U+FE0F in number '22\\uFE0F8'"},
      {"22\xf3\xa0\x81\x81" "8", "invalid character U+E0041 in number '22\\U000E00418'"},
      {"22\xcd\xb8" "8", "invalid character U+0378 in number '22\\u03788'"},
      {"22\xee\x80\x80" "8", "invalid character U+E000 in number '22\\uE0008'"},
      {"22\xe3\x85\xa4" "8", "invalid character U+3164 in number '22\\u31648'"},
      // Letters of scripts and blocks that stand as themselves.
      {"22\xe4\xb8\xad" "8", "invalid character U+4E2D '\xe4\xb8\xad' in number '22\xe4\xb8\xad" "8'"},
      {"22\xea\xb0\x80" "8", "invalid character U+AC00 '\xea\xb0\x80' in number '22\xea\xb0\x80" "8'"},
      {"22\xf0\x9f\x98\x80" "8", "invalid character U+1F600 '\xf0\x9f\x98\x80' in number '22\xf0\x9f\x98\x80" "8'"},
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
  // Each row pairs a typed form with the ASCII number that has to give the same answer. The
  // literals are split before "800" and "3569377" because those digits would otherwise be read as
  // part of the hex escape in front of them.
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
    // Comparing with a run on the ASCII form covers the separators as well as the word.
    EXPECT_EQ(Run({"--words", c.ascii}).out, r.out);
    // Two empty outputs would be equal too, so the word itself is checked for.
    EXPECT_NE(std::string::npos, r.out.find("-FLOWERS\n")) << r.out;
    // Only the status is compared here, since answers on standard input carry the number as a
    // prefix and would differ from the run above.
    EXPECT_EQ(0, Run({"--words"}, c.typed + "\n").status);
  }
  // A CR at the end is the same on standard input and as an argument.
  EXPECT_EQ("FLOWERS\n", Run({"--words", "3569377\r"}).out);
  EXPECT_EQ("3569377: FLOWERS\n", Run({"--words"}, "3569377\r\n").out);
}

TEST_F(CommandLineTest, WordListsAreCleanedAndAListWithNoWordIsAnError) {
  // Usable rows hold "cat" in some form; the others leave nothing once lines with other characters
  // are passed over. In "c-t" and "ca3" a hyphen and a digit spoil the word. The explicit length 8
  // keeps the NUL bytes of the UTF-16 row, which a plain literal would end at.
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
    // Each list is tried with a number as an argument and again with the number on standard input,
    // so an unusable list has to be reported the same way in both.
    for (const auto& args : {std::vector<std::string_view>{"--words", "-d", list, "228"},
                             std::vector<std::string_view>{"--words", "-d", list}}) {
      const Result r = Run(args, "228\n");
      if (c.usable) {
        EXPECT_EQ(0, r.status) << r.err;
        // Four arguments mean that the number was among them and the answer has no prefix; with
        // three it was read from standard input and has one.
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

  // A writer that pauses between its lines: the list is read to its end
  // (SIGPIPE ignored, should the reading stop early).
  const auto old = signal(SIGPIPE, SIG_IGN);
  std::thread slow([&] {
    std::ofstream list(fifo);
    list << "act\n" << std::flush;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    list << "cat\n";
  });
  const Result paused = Run({"--words", "--max", "0", "--dictionary", fifo.string(), "228"});
  slow.join();
  signal(SIGPIPE, old);
  EXPECT_EQ(0, paused.status) << paused.err;
  EXPECT_EQ("ACT\nCAT\n", paused.out);
}

TEST_F(CommandLineTest, OptionsAsGnuToolsReadThem) {
  WriteScowl({{10, "cat\nact\nflowers\n"}, {95, "bat\nlowers\n"}});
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
      {{"--words", "-m1", "-3569377"}, "FLOWERS\n"},  // after a cluster with its value
      {{"-w", "-l95", "-m2", "-3569377"}, "FLOWERS\n-3-LOWERS\n"},  // its '-' kept
      {{"--words", "-m1", "-0228"}, "-0-ACT\n"},
      {{"--words", "--max", "10000", "228"}, "ACT\nCAT\n"},  // --max at its bound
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
    // The multiples of 3 from 0 to 99 make 34 entries of "228"; the other 66 are numbers from 1001
    // to 1098.
    numbers.push_back(i % 3 == 0 ? "228" : std::to_string(1000 + i));
    lines += numbers.back() + "\n";
  }
  std::vector<std::string_view> args = {"--words"};
  args.insert(args.end(), numbers.begin(), numbers.end());
  const Result from_args = Run(args);
  const Result from_lines = Run({"--words"}, lines);
  EXPECT_EQ(0, from_args.status);
  // Neither the order nor the prefixes may depend on where the numbers came from.
  EXPECT_EQ(from_lines.out, from_args.out);
  // 34 numbers have the two spellings ACT and CAT and 66 have a single line without one: 34 x 2 +
  // 66 = 134.
  EXPECT_EQ(134, std::count(from_args.out.begin(), from_args.out.end(), '\n'));
}

TEST_F(CommandLineTest, JsonHasOneObjectANumber) {
  WriteScowl({{10, "flowers\n"}, {20, "low\n"}});
  const Result r = Run({"--words", "--json", "--max", "2"}, "1-800-356-9377\n0000\n12$\n");
  EXPECT_EQ(2, r.status);
  // Each output line is parsed by itself, so an object broken over several lines would make the
  // parse fail.
  std::istringstream lines(r.out);
  std::string line;
  std::vector<nlohmann::json> objects;
  while (std::getline(lines, line)) objects.push_back(nlohmann::json::parse(line));
  // The invalid line takes an object as well, which keeps objects and input lines in step. It
  // stops the test if it fails, since the checks below index into the vector.
  ASSERT_EQ(3u, objects.size()) << r.out;
  EXPECT_EQ("1-800-356-9377", objects[0]["number"]);
  ASSERT_EQ(2u, objects[0]["spellings"].size());
  const nlohmann::json& best = objects[0]["spellings"][0];
  EXPECT_EQ(1, best["rank"]);
  EXPECT_EQ("1-800-FLOWERS", best["text"]);
  EXPECT_EQ(nlohmann::json::array({"FLOWERS"}), best["words"]);
  EXPECT_EQ(7, best["covered"]);
  EXPECT_EQ(2, objects[0]["spellings"][1]["rank"]);
  // A number without spellings has an empty array, not a missing key, so a program can loop over
  // it without a special case.
  EXPECT_EQ(nlohmann::json::array(), objects[1]["spellings"]);
  // The invalid line is identified by its place in the input, and its error is the same wording as
  // in the plain messages.
  EXPECT_EQ(3, objects[2]["line"]);
  EXPECT_EQ("invalid character '$' in number '12$'", objects[2]["error"]);
  EXPECT_EQ("{\"number\":\"6833467\",\"word\":\"muffins\"}\n",
            Run({"--number", "--json", "muffins"}).out);
}

// Offensive words and phrases are left out unless --offensive asks, which
// marks them in JSON, the same on every path: the lists scanned for a few
// arguments, the index built for standard input, and the cached index, cold
// and warm. Whole words only: GRASS and BUTTER hold ASS and BUTT.
TEST_F(CommandLineTest, OffensiveSpellingsOnlyWhenAskedAndMarkedTheSameOnEveryPath) {
  WriteScowl({{10, "kkk\nbeg\nblow\njob\njobs\ngrass\nass\nbutter\nbutt\n"}});
  const std::vector<std::string_view> numbers = {"212-555-1234", "256-9562", "2569-5627",
                                                 "288-837", "47277"};
  std::string lines;
  for (const std::string_view number : numbers) lines += std::string(number) + "\n";
  const auto run = [&](std::vector<std::string_view> options, bool batch) {
    std::vector<std::string_view> args = {"--words", "--max", "0"};
    args.insert(args.end(), options.begin(), options.end());
    if (!batch) args.insert(args.end(), numbers.begin(), numbers.end());
    return Run(args, batch ? lines : "");
  };
  const struct {
    const char* way;
    bool cache, batch;
  } ways[] = {{"scanned", false, false},
              {"index built for the input", false, true},
              {"index cache, cold", true, false},
              {"index cache, warm", true, true}};
  std::string first_text, first_json;
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    setting_.cache_dir = way.cache ? (dir_ / "cache").string() : "";
    const Result text = run({}, way.batch), json = run({"--offensive", "--json"}, way.batch);
    ASSERT_EQ(0, text.status) << text.err;
    ASSERT_EQ(0, json.status) << json.err;
    // The default answer is the --offensive one less the spellings marked.
    std::string kept;
    std::vector<std::string> marked;
    std::istringstream objects(json.out);
    for (std::string line; std::getline(objects, line);) {
      const nlohmann::json object = nlohmann::json::parse(line);
      for (const nlohmann::json& spelling : object["spellings"]) {
        const bool offensive = spelling.contains("offensive");
        if (offensive) {
          EXPECT_EQ(true, spelling["offensive"]);
          marked.push_back(spelling["text"]);
        } else {
          kept += object["number"].get<std::string>() + ": " + spelling["text"].get<std::string>() + "\n";
        }
      }
      if (object["number"] == "212-555-1234") {
        EXPECT_EQ("212-KKK-1234", object["spellings"][0]["text"]);
      }
    }
    EXPECT_EQ(kept, text.out);
    for (const std::string_view offensive :
         {"212-KKK-1234", "BLOW-JOB", "BLOW-JOBS", "BUTT-37", "47-ASS"}) {
      EXPECT_NE(marked.end(), std::find(marked.begin(), marked.end(), offensive)) << offensive;
    }
    for (const std::string_view innocent :
         {"212-555-1-BEG\n", " BLOW-562\n", " 256-9-JOB\n", " 2569-JOBS\n", " BUTTER\n",
          " GRASS\n"}) {
      EXPECT_NE(std::string::npos, text.out.find(innocent)) << innocent;
    }
    EXPECT_EQ(0u, text.out.find("212-555-1234: 212-555-1-BEG\n")) << text.out;
    if (first_text.empty()) {
      first_text = text.out;
      first_json = json.out;
    }
    EXPECT_EQ(first_text, text.out);
    EXPECT_EQ(first_json, json.out);
  }
}

TEST_F(CommandLineTest, AnotherFolderOfListsAndTheFallbackSaidAloud) {
  for (const int nn : {10, 20, 35, 40, 50, 55, 60, 70}) {
    Write("mine/english-words." + std::to_string(nn), nn == 10 ? "cat\n" : "");
    Write("mine/american-words." + std::to_string(nn), "");
  }
  setting_.scowl_dir = (dir_ / "mine").string();
  EXPECT_EQ("CAT\n", Run({"--words", "228"}).out);
  // A folder of the user's own is what lacks a list, not the scowl package.
  fs::remove(dir_ / "mine/american-words.10");
  const Result partial = Run({"--words", "228"});
  EXPECT_EQ(2, partial.status);
  EXPECT_EQ("keylexicons: cannot read word list " + dir_.string() +
                "/mine/american-words.10: No such file or directory (KEYLEXICONS_WORDS names " +
                dir_.string() +
                "/mine, which must hold the english- and american-words lists of each level)\n",
            partial.err);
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
                "/words, where a word the language model lacks counts as rare (install the scowl package)\n",
            plain.err);
}

TEST_F(CommandLineTest, ATerminalIsToldWhatTheProgramWaitsFor) {
  WriteScowl({{10, "cat\n"}});
  int terminal = -1, typist = -1;
  // openpty gives a pair: what is written to "typist" arrives at "terminal" as if typed on a
  // keyboard.
  ASSERT_EQ(0, openpty(&typist, &terminal, nullptr, nullptr, nullptr));
  ASSERT_EQ(4, write(typist, "228\n", 4));
  // At the start of a line Ctrl+D makes the terminal report the end of the input, which lets the
  // run finish. Both writes are made before the run, and the terminal holds them until they are
  // read.
  ASSERT_EQ(1, write(typist, "\x04", 1));  // Ctrl+D
  const Result r = Run({"--words"}, "", terminal);
  close(terminal);
  close(typist);
  EXPECT_EQ("228: CAT\n", r.out);
  EXPECT_EQ("keylexicons: type a telephone number and Enter, one a line; Ctrl+D ends\n", r.err);
  // Input from a file gets no hint, so scripts see an empty error stream.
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
  // The program runs on its own thread because the test has to write, wait and read while it is
  // still waiting for input.
  std::thread program([&] {
    const std::vector<std::string_view> args = {"--words"};
    status = RunCommandLine(args, streams, setting_);
  });
  for (const std::string number : {"228", "0000"}) {
    const std::string line = number + "\n";
    EXPECT_EQ(static_cast<ssize_t>(line.size()), write(to_program[1], line.data(), line.size()));
    // The wait is bounded to 10 seconds. If answers were held back until the end of the input, a
    // plain read here would block for good.
    pollfd answer = {from_program[0], POLLIN, 0};
    if (poll(&answer, 1, 10000) != 1) {
      ADD_FAILURE() << "no answer to " << number << " while the input stays open";
      // Leaving the loop, not the test, still reaches the close and the join below, so the thread
      // is ended properly after a failure.
      break;
    }
    char text[64];
    const ssize_t got = read(from_program[0], text, sizeof text);
    // A failed read gives -1, which is raised to 0 so that the string's length cannot become a
    // huge unsigned number.
    EXPECT_EQ(number == "228" ? "228: CAT\n" : "0000:\n",
              std::string(text, std::max<ssize_t>(got, 0)));
  }
  // Closing the writing end is the program's end of input. It has to come before the join, which
  // would otherwise wait for a thread that waits for this pipe.
  close(to_program[1]);
  program.join();
  // Read after the join, so the thread's write to it is complete. One of the two numbers was
  // spelt, hence 0.
  EXPECT_EQ(0, status);
  for (const int fd : {to_program[0], from_program[0], from_program[1], streams.err}) close(fd);
}

// The index cache: a folder of the test's own, the one file in it, and what
// the answers are without a cache.
class IndexCacheTest : public CommandLineTest {
 protected:
  // The words overlap on purpose: PAINT, PAINTER and PAINTERS share their beginning, GOT, HOT, GNU
  // and GOV share their digits. The three levels let runs with different --level values need
  // different indexes.
  IndexCacheTest() {
    WriteScowl({{10, "a\ni\ngot\nhot\njunk\npaint\npainter\npainters\nmuffin\nmuffins\nflower\n"
                     "flowers\ncontact\ncontacts\nact\ncat\nbat\n"},
                {35, "gnu\ngov\nlowers\nrain\nsago\nover\n"},
                {70, "scion\ninter\nDomino's\n"}});
    // The path is only named here; the folder is left for the program to make.
    cache_ = dir_ / "cache";
  }

  // Runs with the cache off, then on; the answers with the cache on.
  Result RunBoth(const std::vector<std::string_view>& args, const std::string& input,
                 Result& off) {
    // An empty cache folder turns the cache off. The setting stays on after the second run, so a
    // plain Run that follows uses the cache.
    setting_.cache_dir.clear();
    off = Run(args, input);
    setting_.cache_dir = cache_.string();
    return Run(args, input);
  }

  // The cache's files (all but the temporary ones of a write never finished).
  std::vector<fs::path> Files() {
    std::vector<fs::path> files;
    // Before the first cached run the folder does not exist, and iterating over it would throw.
    if (!fs::is_directory(cache_)) return files;
    for (const auto& entry : fs::directory_iterator(cache_)) files.push_back(entry.path());
    // Folders are listed in no fixed order; sorting lets two results be compared directly.
    std::sort(files.begin(), files.end());
    return files;
  }

  static ino_t Inode(const fs::path& path) {
    struct stat info;
    // lstat looks at a link itself and not at its target, which the symbolic link case needs. A
    // path that is not there gives 0.
    return lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
  }

  struct Ended {
    int status = -1;  // -1 when a signal ended it
    int signal = 0;
    std::string out;
  };
  // Runs the command line in a child process, its standard input and output
  // pipes: `in_child` first there (a limit), then `talk` here with the write
  // end of its input and the read end of its output (what it reads it adds
  // to `out`); then the rest of the output is read and the child awaited.
  Ended RunInChild(const std::vector<std::string_view>& args,
                   const std::function<void()>& in_child,
                   const std::function<void(int in, int out, std::string& read)>& talk = {}) {
    int input[2], output[2];
    if (pipe(input) != 0 || pipe(output) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
      close(input[1]);
      close(output[0]);
      in_child();
      CommandStreams streams;
      streams.in = input[0];
      streams.out = output[1];
      streams.err = open((dir_ / "child-stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      _exit(RunCommandLine(args, streams, setting_));
    }
    close(input[0]);
    close(output[1]);
    Ended ended;
    if (talk) talk(input[1], output[0], ended.out);
    close(input[1]);
    char buffer[4096];
    for (ssize_t got; (got = read(output[0], buffer, sizeof buffer)) > 0;) {
      ended.out.append(buffer, static_cast<std::size_t>(got));
    }
    close(output[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) ended.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) ended.signal = WTERMSIG(status);
    return ended;
  }

  // Every path under `root`, and its owner and mode, without following links.
  static std::vector<std::string> Tree(const fs::path& root) {
    std::vector<std::string> tree;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
      struct stat info;
      lstat(it->path().c_str(), &info);
      tree.push_back(it->path().string() + " " + std::to_string(info.st_uid) + " " +
                     std::to_string(info.st_mode));
    }
    std::sort(tree.begin(), tree.end());
    return tree;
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
    // Each case starts without a cache, so the first cached run has to build the index and the
    // second can read it.
    fs::remove_all(cache_);
    Result off;
    const Result cold = RunBoth(c.args, c.input, off);
    EXPECT_EQ(off.out, cold.out);
    EXPECT_EQ(off.err, cold.err);
    EXPECT_EQ(off.status, cold.status);
    const std::vector<fs::path> made = Files();
    // Stops the test here if no file was made, since made[0] is used next.
    ASSERT_EQ(1u, made.size());
    const ino_t inode = Inode(made[0]);
    // Run and not RunBoth: the cache is still on from the call before, and the file it made is
    // still there.
    const Result warm = Run(c.args, c.input);
    EXPECT_EQ(off.out, warm.out);
    EXPECT_EQ(off.err, warm.err);
    EXPECT_EQ(off.status, warm.status);
    EXPECT_EQ(made, Files());
    EXPECT_EQ(inode, Inode(made[0])) << "the warm run reads the file it found";
  }
  // One file for each keypad and level; --dictionary lists are not cached.
  fs::remove_all(cache_);
  // These runs differ in keypad or level and each needs its own index: the default, classic, and
  // level 35. The fourth run reads a list named by --dictionary and must add nothing, which leaves
  // 3 files.
  Run({"--words", "228"});
  Run({"--words", "--keypad", "classic", "228"});
  Run({"--words", "--level", "35", "228"});
  Run({"--words", "--dictionary", (dir_ / "scowl/english-words.10").string(), "228"});
  EXPECT_EQ(3u, Files().size());
  struct stat info;
  ASSERT_EQ(0, stat(cache_.c_str(), &info));
  // The cache folder is open to its owner alone.
  EXPECT_EQ(0700u, info.st_mode & 0777);
}

// Each stamp of a list (its size, time and inode) rebuilds the index when it
// changes, and the folder's stamp when a list is added.
TEST_F(IndexCacheTest, AListThatChangesRebuildsTheIndex) {
  const fs::path list = dir_ / "scowl/english-words.35";
  // Sets access and modification times alike, with nanoseconds, so that a time taken before a
  // change can be put back exactly.
  const auto set_time = [](const fs::path& path, const timespec& when) {
    const timespec times[2] = {when, when};
    ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0));
  };
  const auto time_of = [](const fs::path& path) {
    struct stat info;
    stat(path.c_str(), &info);
    return info.st_mtim;
  };
  // The rows run in order on the same lists, so each starts from what the one before left. The
  // second finds "gnu" at byte 0 and "gov" at byte 4 and overwrites them without changing the
  // size.
  const struct {
    const char* change;
    std::function<void()> make;
  } cases[] = {
      {"a word added", [&] { std::ofstream(list, std::ios::app) << "painted\n"; }},
      {"a word changed in place, same size, a later time",
       [&] {
         // The time is read before the edit and set one second later afterwards, so the change
         // shows even where the clock of the file system is coarse.
         const timespec before = time_of(list);
         std::fstream file(list, std::ios::in | std::ios::out);
         file.seekp(0);
         file << "gnv";  // the same size: GNU-JUNK becomes GNV-JUNK, GOV-JUNK goes
         file.seekp(4);
         file << "gox";
         // Closing writes out the buffered bytes, which would otherwise update the file's time
         // after it was set.
         file.close();
         set_time(list, {before.tv_sec + 1, before.tv_nsec});
       }},
      {"replaced by another file of the same size and time",
       [&] {
         // Both times are taken first because creating the new file already changes the folder's
         // time.
         const timespec list_time = time_of(list), folder_time = time_of(list.parent_path());
         const std::string text = Read("scowl/english-words.35");
         // Three letters replace three, so the size is the same as before.
         Write("scowl/new", "pai" + text.substr(3));
         set_time(dir_ / "scowl/new", list_time);
         // The rename puts a file with another inode under the old name. With size and both times
         // restored, the inode is the stamp that is left to give the change away.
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
    // Builds the index from the lists before the change. The numbers are chosen to meet the edits:
    // 683-3469 is MUFFINZ, and 724-6837 is PAINTER.
    RunBoth({"--words", "--max", "0", "724-6837", "683-3469", "468-5865"}, "", off);
    const std::vector<fs::path> made = Files();
    ASSERT_EQ(1u, made.size());
    const ino_t inode = Inode(made[0]);
    c.make();
    // RunBoth answers without the cache first, so the expected text comes from the changed lists
    // themselves and not from a fixed string.
    const Result changed = RunBoth({"--words", "--max", "0", "724-6837", "683-3469", "468-5865"},
                                   "", off);
    EXPECT_NE(inode, Inode(made[0])) << "rebuilt";
    EXPECT_EQ(off.out, changed.out);
    // The rebuilt index takes the old file's name, so a changed list does not leave a second file
    // behind.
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
  // Sets the 32-bit number at `at`.
  const auto store = [](const fs::path& file, long at, std::uint32_t value) {
    std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
    bytes.seekp(at);
    bytes.write(reinterpret_cast<const char*>(&value), sizeof value);
  };
  // The header's field of the longest word's length, which its checksum
  // alone guards.
  constexpr long kLongestWordField = 48;
  // Where the largest array begins: the table of the arrays' places (offset
  // and size, 64 bits each) follows the header's 64 fixed bytes. Of the
  // test's few words it is the bits of the six-digit prefixes.
  const auto largest_array = [](const fs::path& file) {
    constexpr long kArrayTable = 64, kArrays = 10;
    std::ifstream bytes(file, std::ios::binary);
    std::uint64_t best_offset = 0, best_size = 0;
    for (long a = 0; a < kArrays; ++a) {
      std::uint64_t place[2] = {};
      bytes.seekg(kArrayTable + 16 * a);
      bytes.read(reinterpret_cast<char*>(place), sizeof place);
      if (place[1] > best_size) best_offset = place[0], best_size = place[1];
    }
    EXPECT_GT(best_size, 100000u);
    return static_cast<long>(best_offset);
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
      {"the longest word's length set to 3",
       [&](const fs::path& f) { store(f, kLongestWordField, 3); }, false},
      // A block no lookup of the batch reads: a batch checks every block at
      // open.
      {"a byte far into the prefix bits flipped, in a batch",
       [&](const fs::path& f) { flip(f, largest_array(f) + 100000); }, true},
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
  // Done for the name of the cache file, which the next steps need, and for the answer without a
  // cache.
  RunBoth({"--words", "724-6837"}, "", off);
  const std::vector<fs::path> made = Files();
  ASSERT_EQ(1u, made.size());
  // A folder where the file would be is left alone.
  fs::remove(made[0]);
  // The folder has something in it, so a file cannot be renamed over it, and "inside" shows
  // afterwards whether anything was removed.
  fs::create_directories(made[0] / "inside");
  Result again;
  EXPECT_EQ(off.out, RunBoth({"--words", "724-6837"}, "", again).out);
  // The same obstacle on the way through standard input, compared with its own run without the
  // cache because these answers carry the prefix.
  const Result batch = RunBoth({"--words"}, "724-6837\n", again);
  EXPECT_EQ(again.out, batch.out);
  EXPECT_TRUE(fs::is_directory(made[0] / "inside"));
  EXPECT_EQ(made, Files()) << "no temporary file left";
  // A folder that cannot be made (a file where one of its folders would be).
  Write("plain", "");
  // "plain" is a regular file, so no folder can be made below it and the index has nowhere to go.
  // The answers and the status must not suffer.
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
  // Leaves a file with a given age by setting its time back; Write wants a name relative to the
  // scratch folder, hence the conversion.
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
  // With the index gone the next run has to write one, and it is that write which clears old
  // temporary files.
  fs::remove(file);
  EXPECT_EQ(off.out, Run({"--words", "724-6837"}).out);
  // The expected names are in the sorted order that Files gives. Only the hour-old file with a
  // six-character ending on the index's own name is gone; the same age with seven characters, or
  // on another name, does not count.
  EXPECT_EQ((std::vector<fs::path>{file, file + ".Ab3xYz7", file + ".Qw9rTy",
                                   cache_ / "notes.Ab3xYz"}),
            Files());
}

// Without scowl the plain list is cached too, and every run says that it
// reads it.
TEST_F(IndexCacheTest, ThePlainListIsCachedAndStillSaidAloud) {
  fs::remove_all(dir_ / "scowl");
  Write("words", "cat\nact\n");
  Result off;
  const Result cold = RunBoth({"--words", "228"}, "", off);
  EXPECT_NE(std::string::npos, off.err.find("the scowl word lists are missing")) << off.err;
  ASSERT_EQ(1u, Files().size());
  const ino_t inode = Inode(Files()[0]);
  const Result warm = Run({"--words", "228"});
  EXPECT_EQ(inode, Inode(Files()[0])) << "the warm run reads the file";
  for (const Result* r : {&cold, &warm}) {
    EXPECT_EQ(off.out, r->out);
    EXPECT_EQ(off.err, r->err);
  }
}

// A good index of another question (another folder, another level) in the
// place of this question's file is not this question's index: the lists
// answer, and a file of its own replaces it.
TEST_F(IndexCacheTest, AnotherQuestionsIndexInItsPlaceIsNotUsed) {
  setting_.cache_dir = cache_.string();
  // A short question with few lists; the asker's folder has a long name, so
  // that its question alone is longer than the other's whole key.
  Run({"--words", "--level", "10", "228"});
  ASSERT_EQ(1u, Files().size());
  const fs::path other = dir_ / "other";
  fs::rename(Files()[0], other);
  const fs::path far = dir_ / std::string(200, 'd') / std::string(200, 'e');
  fs::create_directories(far);
  fs::create_directory_symlink(dir_ / "scowl", far / "scowl");
  setting_.dictionary_dir = far.string();
  EXPECT_EQ("ACT\n", Run({"--words", "-m1", "228"}).out);
  ASSERT_EQ(1u, Files().size());
  const fs::path own = Files()[0];
  fs::rename(other, own);
  const ino_t foreign = Inode(own);
  const Result r = Run({"--words", "-m1", "228"});
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ("ACT\n", r.out);
  EXPECT_NE(foreign, Inode(own)) << "replaced";
}

// The file's name is the checksum of the question the key begins with, less
// its first line (the program's version): a new version's index replaces the
// old one's file.
TEST_F(IndexCacheTest, TheFileIsNamedByTheQuestionWithoutTheVersion) {
  setting_.cache_dir = cache_.string();
  Run({"--words", "228"});
  ASSERT_EQ(1u, Files().size());
  std::ifstream file(Files()[0], std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(file), {});
  const std::string_view key = WordIndex::KeyOf(std::as_bytes(std::span(bytes)));
  const std::string version_line = "keylexicons " + std::string(kVersion) + "\n";
  ASSERT_TRUE(key.starts_with(version_line)) << key;
  // The question: the lines after the version up to the stamps.
  const std::size_t stamps = key.find("\nscowl ");
  ASSERT_NE(std::string_view::npos, stamps) << key;
  const std::string_view question = key.substr(version_line.size(), stamps + 1 - version_line.size());
  EXPECT_EQ(IndexFileName(question), Files()[0].filename().string());
  // The same name as every version before: the default lists' file of a
  // version that wrote another format is replaced, not left beside.
  EXPECT_EQ("index-e92bcf765a71bf52",
            IndexFileName("keypad e161\nshortest 1\nlevel 70\nfolder /usr/share/dict\n"));
}

// Another folder of lists (KEYLEXICONS_WORDS) never gets the index of the
// one before it.
TEST_F(IndexCacheTest, AnotherFolderOfListsGetsItsOwnAnswers) {
  setting_.cache_dir = cache_.string();
  for (const auto& [folder, word] : {std::pair("A", "cat"), std::pair("B", "act")}) {
    for (const int nn : {10, 20, 35, 40, 50, 55, 60, 70}) {
      Write(std::string(folder) + "/english-words." + std::to_string(nn), nn == 10 ? word : "");
      Write(std::string(folder) + "/american-words." + std::to_string(nn), "");
    }
  }
  setting_.scowl_dir = (dir_ / "A").string();
  EXPECT_EQ("CAT\n", Run({"--words", "228"}).out);
  setting_.scowl_dir = (dir_ / "B").string();
  EXPECT_EQ("ACT\n", Run({"--words", "228"}).out);
}

// A limit on the size of files (SIGXFSZ) fails the write of the index: the
// unfinished file is removed and the lists answer.
TEST_F(IndexCacheTest, ALimitOnTheSizeOfFilesFailsTheWriteAndTheListsAnswer) {
  setting_.cache_dir.clear();
  const std::string expected = Run({"--words", "724-6837"}).out;
  const std::string lines = Run({"--words"}, "724-6837\n").out;
  setting_.cache_dir = cache_.string();
  const auto limit = [] {
    const rlimit small = {16 * 1024, 16 * 1024};  // an index is larger
    setrlimit(RLIMIT_FSIZE, &small);
  };
  for (const bool batch : {false, true}) {
    SCOPED_TRACE(batch ? "standard input" : "an argument");
    fs::remove_all(cache_);
    const Ended ended = RunInChild(
        batch ? std::vector<std::string_view>{"--words"}
              : std::vector<std::string_view>{"--words", "724-6837"},
        limit, [&](int in, int, std::string&) {
          if (batch) {
            ASSERT_EQ(9, write(in, "724-6837\n", 9));
          }
        });
    EXPECT_EQ(0, ended.signal);
    EXPECT_EQ(0, ended.status);
    EXPECT_EQ(batch ? lines : expected, ended.out);
    EXPECT_EQ(std::vector<fs::path>{}, Files()) << "no unfinished file left";
  }
}

// Another process cuts the mapped file short (truncate, or cp over it) in the
// middle of a batch: the run reads zeros where it would have faulted, gives
// the file up and answers every number from the lists.
TEST_F(IndexCacheTest, AFileCutShortWhileMappedIsGivenUpAndEveryNumberAnswered) {
  const std::string input = "2282\n6833467\n724-6837\n";
  setting_.cache_dir.clear();
  const Result off = Run({"--words", "--max", "3"}, input);
  ASSERT_EQ(0, off.status);
  // Emptied, where every read faults; or its last page (the words' letters)
  // cut off, where the lookups would go on without a fault or a damaged
  // value and find the words' letters zeros.
  for (const bool whole : {true, false}) {
    SCOPED_TRACE(whole ? "emptied" : "the last page cut off");
    fs::remove_all(cache_);
    setting_.cache_dir = cache_.string();
    Run({"--words", "--max", "3"}, input);
    const std::vector<fs::path> made = Files();
    ASSERT_EQ(1u, made.size());
    const std::uintmax_t cut = whole ? 0 : (fs::file_size(made[0]) - 1) / 4096 * 4096;
    const Ended ended =
        RunInChild({"--words", "--max", "3"}, [] {}, [&](int in, int out, std::string& read_out) {
          ASSERT_EQ(5, write(in, "2282\n", 5));
          // The first number's answer, then the file cut.
          const std::size_t first = off.out.find("\n6833467:") + 1;
          char buffer[256];
          while (read_out.size() < first) {
            const ssize_t got = read(out, buffer, std::min(sizeof buffer, first - read_out.size()));
            ASSERT_GT(got, 0);
            read_out.append(buffer, static_cast<std::size_t>(got));
          }
          fs::resize_file(made[0], cut);
          const std::string rest = input.substr(5);
          ASSERT_EQ(static_cast<ssize_t>(rest.size()), write(in, rest.data(), rest.size()));
        });
    EXPECT_EQ(0, ended.signal) << "killed by " << strsignal(ended.signal);
    EXPECT_EQ(0, ended.status);
    EXPECT_EQ(off.out, ended.out);
    EXPECT_GT(fs::file_size(made[0]), cut) << "written anew";
  }
}

// The index of --dictionary grows with the words it keeps: a large list of
// few words needs no room for its size (the address space limited in a
// child; the sanitizers' shadow memory cannot run under such a limit).
TEST_F(IndexCacheTest, ALargeListOfFewWordsNeedsNoRoomForItsSize) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the address space of a sanitizer build cannot be limited";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
  GTEST_SKIP() << "the address space of a sanitizer build cannot be limited";
#endif
#endif
  const fs::path list = dir_ / "large";
  std::ofstream(list) << "cat\n";
  fs::resize_file(list, 256u << 20);  // a hole: one overlong line of zeros
  std::ofstream(list, std::ios::app) << "\nact\n";
  const std::string path = list.string();
  const Ended ended = RunInChild({"--words", "--max", "0", "-d", path, "228"}, [] {
    // What the process has mapped now and 128 MB more.
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    const rlim_t bytes = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (128u << 20);
    const rlimit limit = {bytes, bytes};
    setrlimit(RLIMIT_AS, &limit);
  });
  EXPECT_EQ(0, ended.status) << Read("child-stderr");
  EXPECT_EQ("ACT\nCAT\n", ended.out);
}

// The cache folder: made in a loop, never HOME, never inside another user's
// folder, never through a link, never one that others may write in; where it
// cannot be used, nothing is made and the lists answer.
TEST_F(IndexCacheTest, OnlyAFolderOfTheUsersOwnIsMadeOrUsed) {
  const bool root = geteuid() == 0;
  constexpr uid_t kOther = 4242;
  const fs::path t = dir_ / "t";
  const auto folder = [&](const fs::path& path, fs::perms mode, bool other = false) {
    fs::create_directories(path);
    fs::permissions(path, mode);
    if (other) {
      ASSERT_EQ(0, chown(path.c_str(), kOther, kOther));
    }
  };
  std::string deep = (t / "x").string();
  for (int i = 0; i < 65000; ++i) deep += "/a";
  const struct {
    const char* what;
    bool needs_root;
    std::function<void()> make;
    fs::path cache;
    std::size_t existing;
    bool used;
  } cases[] = {
      {"a path too long to use", false, [] {}, deep, 0, false},
      {"HOME missing", false, [] {}, t / "home/.cache/keylexicons", (t / "home").string().size(),
       false},
      {"HOME of another user", true, [&] { folder(t / "home", fs::perms::owner_all, true); },
       t / "home/.cache/keylexicons", (t / "home").string().size(), false},
      {"inside another user's folder", true,
       [&] { folder(t / "theirs", fs::perms::owner_all | fs::perms::group_exec, true); },
       t / "theirs/kc", 0, false},
      {"another user's folder", true, [&] { folder(t / "theirs", fs::perms::owner_all, true); },
       t / "theirs", 0, false},
      {"a link in a shared folder to a folder of the user's",
       false,
       [&] {
         folder(t / "shared", fs::perms::all | fs::perms::sticky_bit);
         folder(t / "private", fs::perms::owner_all);
         fs::create_directory_symlink(t / "private", t / "shared/kc");
       },
       t / "shared/kc", 0, false},
      {"a folder others may write in", false,
       [&] { folder(t / "open", fs::perms::owner_all | fs::perms::group_all); }, t / "open", 0,
       false},
      {"made in a shared folder", false,
       [&] { folder(t / "shared", fs::perms::all | fs::perms::sticky_bit); },
       t / "shared/a/b/kc", 0, true},
      {"made in HOME", false, [&] { folder(t / "home", fs::perms::owner_all); },
       t / "home/.cache/keylexicons", (t / "home").string().size(), true},
  };
  setting_.cache_dir.clear();
  const std::string expected = Run({"--words", "724-6837"}).out;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs_root && !root) continue;
    fs::remove_all(t);
    fs::create_directories(t);
    c.make();
    const std::vector<std::string> before = Tree(t);
    setting_.cache_dir = c.cache.string();
    setting_.cache_dir_existing = c.existing;
    for (const auto& args : {std::vector<std::string_view>{"--words", "724-6837"},
                             std::vector<std::string_view>{"--words"}}) {
      const Result r = Run(args, "724-6837\n");
      EXPECT_EQ(0, r.status);
      EXPECT_EQ(args.size() == 1 ? "724-6837: " + expected.substr(0, expected.find('\n') + 1)
                                 : expected,
                args.size() == 1 ? r.out.substr(0, r.out.find('\n') + 1) : r.out);
    }
    if (!c.used) {
      EXPECT_EQ(before, Tree(t)) << "nothing made or written";
    } else {
      std::size_t files = 0;
      for (const auto& entry : fs::directory_iterator(c.cache)) files += entry.is_regular_file();
      EXPECT_EQ(1u, files);
      struct stat info;
      ASSERT_EQ(0, stat(c.cache.c_str(), &info));
      EXPECT_EQ(0700u, info.st_mode & 0777);
    }
  }
  setting_.cache_dir_existing = 0;
}

// The levels that read the same lists share one file; the folder's files
// are kept within the bound, the least recently used removed first.
TEST_F(IndexCacheTest, OneFileForEachSetOfListsAndTheFolderBounded) {
  setting_.cache_dir = cache_.string();
  for (const char* level : {"70", "71", "79", ""}) {
    std::vector<std::string_view> args = {"--words", "724-6837"};
    if (*level != '\0') args.insert(args.end(), {"--level", level});
    Run(args);
  }
  for (const char* level : {"10", "15", "19"}) Run({"--words", "--level", level, "724-6837"});
  EXPECT_EQ(2u, Files().size());

  // Without scowl the plain list's index answers no --level.
  fs::remove_all(dir_ / "scowl");
  fs::remove_all(cache_);
  Write("words", "paint\n");
  EXPECT_EQ("PAINT-37\n", Run({"--words", "724-6837"}).out);
  const Result level = Run({"--words", "--level", "70", "724-6837"});
  EXPECT_EQ(2, level.status);
  EXPECT_NE(std::string::npos, level.err.find("--level needs the scowl word lists")) << level.err;

  // Two old files of 40 MB (sparse), the index of the default level last
  // used long ago but used now, and then a new index: the oldest goes.
  // (The run marks a file it reads whose access time is over an hour old;
  // under relatime the kernel itself does so after a change of the times.)
  const auto used_ago = [](const fs::path& path, int hours) {
    const timespec when = {time(nullptr) - 3600 * hours, 0};
    const timespec times[2] = {when, when};
    ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0));
  };
  const std::vector<fs::path> plain = Files();
  ASSERT_EQ(1u, plain.size());
  const fs::path oldest = cache_ / "index-00000000000000aa", older = cache_ / "index-00000000000000bb";
  for (const auto& [path, hours] : {std::pair{oldest, 3}, std::pair{older, 2}}) {
    std::ofstream(path) << "x";
    fs::resize_file(path, 40u << 20);
    used_ago(path, hours);
  }
  used_ago(plain[0], 5);
  Run({"--words", "724-6837"});  // a warm run marks its file used
  Run({"--words", "--keypad", "classic", "724-6837"});
  const std::vector<fs::path> kept = Files();
  ASSERT_EQ(3u, kept.size());
  EXPECT_FALSE(fs::exists(oldest));
  EXPECT_TRUE(fs::exists(older));
  EXPECT_TRUE(fs::exists(plain[0])) << "marked as used by the warm run";
}

// A variable that is not an absolute path is passed over; of HOME's form,
// HOME itself is never made.
TEST(CacheFolderTest, FromTheEnvironment) {
  const struct {
    const char *own, *xdg, *home;
    std::string folder;
    std::size_t existing;
  } cases[] = {
      {"/c", "/x", "/h", "/c", 0},
      {"0", "/x", "/h", "", 0},
      {"", "/x", "/h", "", 0},
      {"c", "/x", "/h", "/x/keylexicons", 0},
      {"./c", nullptr, "/h", "/h/.cache/keylexicons", 2},
      {nullptr, "/x", "/h", "/x/keylexicons", 0},
      {nullptr, "x", "/h", "/h/.cache/keylexicons", 2},
      {nullptr, "", "/h", "/h/.cache/keylexicons", 2},
      {nullptr, nullptr, "/home/u", "/home/u/.cache/keylexicons", 7},
      {nullptr, nullptr, "", "", 0},
      {nullptr, nullptr, "h", "", 0},
      {nullptr, nullptr, nullptr, "", 0},
  };
  for (const auto& c : cases) {
    const CacheFolder folder = CacheFolderFrom(c.own, c.xdg, c.home);
    EXPECT_EQ(c.folder, folder.path)
        << (c.own ? c.own : "-") << " " << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-");
    EXPECT_EQ(c.existing, folder.existing) << c.folder;
  }
}

}  // namespace
}  // namespace keylex
