// The development set of public vanity numbers through the real program and
// the installed word lists, with the default options: the known spelling is
// first for at least half of the numbers it fits, in the first 5 for 80%, in
// the first 20 for 90%, and every spelling that runs past the number's end is
// in the first 20. Both ways in (arguments and standard input) agree.
#include "vanity_quality.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using keylex::quality::Example;

// The program without its index cache, whose answers are the same.
std::string RunProgram(const std::string& args) {
  const std::string command = "KEYLEXICONS_CACHE=0 " + std::string(KEYLEX_PROGRAM) + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string text;
  char buffer[4096];
  while (const std::size_t got = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, got);
  pclose(pipe);
  return text;
}

// Each example's answers from output lines "NUMBER: SPELLING".
std::vector<std::vector<std::string>> Answers(const std::vector<Example>& examples,
                                              const std::string& text) {
  std::vector<std::vector<std::string>> answers(examples.size());
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    const std::size_t colon = line.find(": ");
    for (std::size_t i = 0; i < examples.size() && colon != std::string::npos; ++i) {
      if (line.compare(0, colon, examples[i].digits) == 0)
        answers[i].push_back(line.substr(colon + 2));
    }
  }
  return answers;
}

TEST(VanityQualityTest, DevelopmentSetMeetsTheTargets) {
  const std::vector<Example> examples = keylex::quality::ReadExamples(KEYLEX_VANITY_SET);
  ASSERT_EQ(16u, examples.size()) << KEYLEX_VANITY_SET;
  std::string args, lines;
  for (const Example& e : examples) {
    args += " " + e.digits;
    lines += e.digits + "\n";
  }
  const auto by_arguments = Answers(examples, RunProgram("--words" + args));
  char path[] = "/tmp/keylex_vanity_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(static_cast<ssize_t>(lines.size()), write(fd, lines.data(), lines.size()));
  close(fd);
  const auto by_lines = Answers(examples, RunProgram(std::string("--words <") + path));
  unlink(path);
  EXPECT_EQ(by_arguments, by_lines);

  const auto f = keylex::quality::Measure(examples, by_arguments);
  std::string ranks;
  for (std::size_t i = 0; i < examples.size(); ++i) {
    ranks += "  " + examples[i].spelled + ": " + std::to_string(f.ranks[i]) + "\n";
  }
  EXPECT_TRUE(f.MeetsTargets()) << "of " << f.fitting << " that fit: first " << f.first
                                << ", top 5 " << f.top5 << ", top 20 " << f.top20 << "; of "
                                << f.overlong << " overlong, top 20 " << f.overlong_top20 << "\n"
                                << ranks;
  // No toll-free prefix is spelled: every answer keeps the digits before the
  // subscriber's seven.
  for (std::size_t i = 0; i < examples.size(); ++i) {
    const std::string& digits = examples[i].digits;
    if (digits.size() != 11) continue;
    const std::string prefix = "1-" + digits.substr(1, 3) + "-";
    for (const std::string& answer : by_arguments[i]) {
      EXPECT_EQ(0u, answer.rfind(prefix, 0)) << answer;
    }
  }
}

}  // namespace
