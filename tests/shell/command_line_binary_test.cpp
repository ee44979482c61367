// The real program with the word lists installed on this machine (scowl, which
// `make` installs): well-known spellings come out, in the documented order.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace {

struct Output {
  int status;
  std::string text;
};

// Runs the program through the shell; `redirections` come after the program's
// own (standard error to the output read here, input from `input`). `cache` is
// its index cache folder, "0" for none.
Output RunProgram(const std::string& args, const std::string& input = "/dev/null",
                  const std::string& redirections = "", const std::string& cache = "0") {
  const std::string command = "KEYLEXICONS_CACHE='" + cache + "' " + std::string(KEYLEX_PROGRAM) +
                              " " + args + " <" + input + " 2>&1 " + redirections;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {-1, ""};
  std::string text;
  char buffer[4096];
  while (const std::size_t got = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, got);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

// The line's index in `text`, or npos.
std::size_t LineAt(const std::string& text, const std::string& line) {
  if (text.rfind(line + "\n", 0) == 0) return 0;
  const std::size_t at = text.find("\n" + line + "\n");
  return at == std::string::npos ? at : at + 1;
}

TEST(CommandLineBinaryTest, FindsWellKnownSpellingsInTheInstalledLists) {
  const Output out = RunProgram("--words 1-800-356-9377 724-6837 683-3467 1-800-468-5865");
  ASSERT_EQ(0, out.status) << out.text;
  EXPECT_EQ(std::string::npos, out.text.find('\x1b')) << "no terminal control";
  for (const char* line : {"1-800-356-9377: 1-800-FLOWERS", "724-6837: PAINTER",
                           "724-6837: PAINT-37", "683-3467: MUFFINS"}) {
    EXPECT_NE(std::string::npos, LineAt(out.text, line)) << line << " in\n" << out.text;
  }
  const std::size_t got = LineAt(out.text, "1-800-468-5865: 1-800-GOT-JUNK");
  const std::size_t gnu = LineAt(out.text, "1-800-468-5865: 1-800-GNU-JUNK");
  ASSERT_NE(std::string::npos, got) << out.text;
  ASSERT_NE(std::string::npos, gnu) << out.text;
  EXPECT_LT(got, gnu);
}

// The ways in give the same answers, over many numbers of every kind:
// arguments (one scan of the lists without a cache) and standard input (an
// index built for the run), and both through the index cache, cold and warm.
TEST(CommandLineBinaryTest, ArgumentsAndStandardInputAgree) {
  std::mt19937 random(17);
  std::uniform_int_distribution<int> digit(0, 9), length(4, 12);
  std::string args, lines;
  for (int i = 0; i < 150; ++i) {
    std::string number;
    const int n = length(random);
    for (int d = 0; d < n; ++d) number += static_cast<char>('0' + digit(random));
    if (i % 3 == 0) number = "1" + number.substr(0, 10);
    args += " " + number;
    lines += number + "\n";
  }
  char path[] = "/tmp/keylex_numbers_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(static_cast<ssize_t>(lines.size()), write(fd, lines.data(), lines.size()));
  close(fd);
  // With the offensive words, marked in JSON, too.
  for (const std::string options : {"--words --max 8", "--words --max 8 --offensive --json"}) {
    SCOPED_TRACE(options);
    const Output by_lines = RunProgram(options, path);
    const Output by_arguments = RunProgram(options + args);
    EXPECT_EQ(0, by_arguments.status);
    EXPECT_EQ(by_arguments.text, by_lines.text);
    char folder[] = "/tmp/keylex_cache_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    for (const char* run : {"cold", "warm"}) {
      SCOPED_TRACE(run);
      EXPECT_EQ(by_arguments.text, RunProgram(options + args, "/dev/null", "", folder).text);
      EXPECT_EQ(by_lines.text, RunProgram(options, path, "", folder).text);
    }
    std::filesystem::remove_all(folder);
  }
  unlink(path);
}

// 555 spells KKK: with the installed lists, no answer of 555-1234 holds it
// unless --offensive asks, which puts it first.
TEST(CommandLineBinaryTest, NoOffensiveSpellingUnlessAsked) {
  const Output plain = RunProgram("--words 212-555-1234");
  ASSERT_EQ(0, plain.status) << plain.text;
  EXPECT_EQ(std::string::npos, plain.text.find("KKK")) << plain.text;
  const Output asked = RunProgram("--words --offensive --max 1 212-555-1234");
  EXPECT_EQ("212-KKK-1234\n", asked.text);
}

TEST(CommandLineBinaryTest, ReadsNumbersFromStandardInput) {
  char path[] = "/tmp/keylex_numbers_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const std::string numbers = "683-3467\n0000\n";
  ASSERT_EQ(static_cast<ssize_t>(numbers.size()), write(fd, numbers.data(), numbers.size()));
  close(fd);
  const Output out = RunProgram("--words --max 1", path);
  unlink(path);
  EXPECT_EQ(0, out.status);
  EXPECT_EQ("683-3467: MUFFINS\n0000:\n", out.text);
}

TEST(CommandLineBinaryTest, ClosedOutputAndUnreadableInputAreErrors) {
  const struct {
    std::string args, input, redirections, text;
  } cases[] = {
      {"--words 3569377", "/dev/null", ">&-",
       "keylexicons: cannot write the output: Bad file descriptor\n"},
      {"--number abc", "/dev/null", ">&-",
       "keylexicons: cannot write the output: Bad file descriptor\n"},
      {"--words", "/", "", "keylexicons: cannot read standard input: Is a directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args + " " + c.redirections);
    const Output out = RunProgram(c.args, c.input, c.redirections);
    EXPECT_EQ(2, out.status);
    EXPECT_EQ(c.text, out.text);
  }
}

// A run ends with its command's status once its output is out, from the
// warm cache as from the lists: a number with no spelling is 1, and output
// the system refuses (a full disk) is still reported, 2.
TEST(CommandLineBinaryTest, EndsWithTheCommandsStatusOnceItsOutputIsOut) {
  char folder[] = "/tmp/keylex_cache_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(folder));
  const struct {
    std::string args, redirections, text;
    int status;
  } cases[] = {
      {"--words --max 1 7246837", "", "PAINTER\n", 0},
      {"--words 0000", "", "", 1},
      {"--words --max 1 7246837", ">/dev/full",
       "keylexicons: cannot write the output: No space left on device\n", 2},
      {"--version", ">/dev/full", "keylexicons: cannot write the output: No space left on device\n",
       2},
  };
  for (const char* cache : {"0", "cold", "warm"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(cache) + ": " + c.args + " " + c.redirections);
      const Output out =
          RunProgram(c.args, "/dev/null", c.redirections, cache[0] == '0' ? "0" : folder);
      EXPECT_EQ(c.status, out.status);
      EXPECT_EQ(c.text, out.text);
    }
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
