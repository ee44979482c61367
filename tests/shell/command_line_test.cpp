// The command line on word lists made in the test: its output, its errors with
// their messages and statuses, batch input, and --number against option 2.
#include "shell/command_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "convert/convert_screen.h"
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
    streams.out = out != -2 ? out : open((dir_ / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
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
  const Result r = Run({"--words", "--max", "4", "1-800-468-5865"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("1-800-GOT-JUNK\n1-800-HOT-JUNK\n1-800-GOV-JUNK\n1-800-GNU-JUNK\n", r.out);
  EXPECT_EQ("", r.err);
  // HUN (486) is only in the list of level 80.
  EXPECT_EQ("HUN\n", Run({"--words", "--level", "80", "486"}).out);
  EXPECT_EQ(1, Run({"--words", "486"}).status);
  EXPECT_EQ(1, Run({"--words", "--level", "20", "5865"}).status);
}

TEST_F(CommandLineTest, PlainListsHaveNoCommonness) {
  Write("words", "hot\ngot\ngnu\njunk\nGod\n");
  EXPECT_EQ("GNU-JUNK\nGOT-JUNK\n", Run({"--words", "--max", "2", "468-5865"}).out);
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
  EXPECT_EQ("SKY\n", Run({"--words", "--keypad", "e161", "759"}).out);
  EXPECT_EQ("QUIZ\n", Run({"--words", "0840"}).out);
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
    EXPECT_EQ(shown + "\n", Run({"--number", word}).out);
  }
  const Result r = Run({"--number", "muffins", "QUIZ", "1-800-flowers"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("6833467\n0840\n1-800-3569377\n", r.out);
  EXPECT_EQ("7849\n", Run({"--number", "--keypad", "e161", "quiz"}).out);
}

}  // namespace
}  // namespace keylex
