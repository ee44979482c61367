// The command line on word lists made in the test: its output, its errors with
// their messages and statuses, batch input, and --number against option 2.
#include "shell/command_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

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

  struct Result {
    int status;
    std::string out, err;
  };
  Result Run(std::vector<std::string_view> args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = RunCommandLine(args, in, out, err, setting_);
    return {status, out.str(), err.str()};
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
  EXPECT_NE(std::string::npos, help.out.find("--keypad NAME"));
  EXPECT_EQ("", help.err);
}

TEST_F(CommandLineTest, UsageErrorsSayWhatAndPointToHelp) {
  WriteScowl({{10, "cat\n"}});
  const struct {
    std::vector<std::string_view> args;
    std::string message;
  } cases[] = {
      {{"--bogus"}, "unrecognized option '--bogus'"},
      {{"--words", "-x"}, "unrecognized option '-x'"},
      {{"228"}, "give --words or --number"},
      {{"--keypad", "e161"}, "give --words or --number"},
      {{"--number"}, "--number needs a WORD"},
      {{"--words", "228", "--max"}, "option '--max' needs a value"},
      {{"--words", "--max", "x", "228"}, "invalid --max 'x' (a whole number, 0 for all)"},
      {{"--words", "--max=-1", "228"}, "invalid --max '-1' (a whole number, 0 for all)"},
      {{"--words", "--level", "5", "228"}, "invalid level '5' (a number from 10 to 95)"},
      {{"--words", "--keypad=itu", "228"}, "invalid keypad 'itu' (classic or e161)"},
      {{"--words", "--number", "228"}, "--words and --number cannot be used together"},
      {{"--help=yes"}, "option '--help' takes no value"},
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
      "1-800-GOT-JUNK\n1-800-468-JUNK\n1-800-HOT-JUNK\n1-800-GOV-JUNK\n1-800-GOT-5865\n"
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
  EXPECT_EQ("GOT-JUNK\n468-JUNK\nHOT-JUNK\n", Run({"--words", "--max", "3", "468-5865"}).out);
  Write("mine", "Junk\npaint\n");
  const std::string mine = (dir_ / "mine").string();
  EXPECT_EQ("PAINT-37\n", Run({"--words", "--dictionary", mine, "724-6837"}).out);
  EXPECT_EQ("PAINT-37\n", Run({"--words", "--dictionary=" + mine, "724-6837"}).out);
}

TEST_F(CommandLineTest, OutputThatCannotBeWrittenIsAnError) {
  WriteScowl({{10, "cat\n"}});
  const std::vector<std::vector<std::string_view>> commands = {
      {"--words", "228"}, {"--words"}, {"--number", "cat"}, {"--version"}};
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    std::istringstream in("228\n");
    std::ostream broken(nullptr);  // every write fails
    std::ostringstream err;
    EXPECT_EQ(2, RunCommandLine(args, in, broken, err, setting_));
    EXPECT_EQ("keylexicons: cannot write the output\n", err.str());
  }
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
  EXPECT_EQ("228: ACT\n2-2-8: ACT\n", two.out);
  const Result neither = Run({"--words", "0000", "111"});
  EXPECT_EQ(1, neither.status);
  EXPECT_EQ("", neither.out);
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
  EXPECT_EQ("468-5865: GOT-JUNK\n468-5865: 468-JUNK\n228: CAT\n", r.out);
  EXPECT_EQ("keylexicons: invalid character '$' in number '12$'\n", r.err);

  EXPECT_EQ(0, Run({"--words"}, "0000\n228").status);
  const Result none = Run({"--words"}, "0000\n111\n");
  EXPECT_EQ(1, none.status);
  EXPECT_EQ("", none.out);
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
  WriteScowl({{10, "flowers\ntut\n"}});
  EXPECT_EQ("1-888-FLOWERS\n", Run({"--words", "--max", "1", "18883569377"}).out);
  EXPECT_EQ("1-TUT-FLOWERS\n1-888-FLOWERS\n",
            Run({"--words", "--every-digit", "--max", "2", "1-888-356-9377"}).out);
  const Result bad = Run({"--words", "--every-digit=yes", "228"});
  EXPECT_EQ(2, bad.status);
  EXPECT_EQ("keylexicons: option '--every-digit' takes no value\n" + kTry, bad.err);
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

}  // namespace
}  // namespace keylex
