// The development set of public vanity numbers (79) through the real program
// and the installed word lists, with the default options: the share of known
// spellings first, in the first 5 and in the first 20, and of those that run
// past the number's end in the first 20, stay at what the ranking achieves
// (Figures::MeetsFloor()). Both ways in (arguments and standard input) agree.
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
  ASSERT_EQ(79u, examples.size()) << KEYLEX_VANITY_SET;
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

  using keylex::quality::Measure;
  const auto f = Measure(examples, by_arguments);
  std::string ranks;
  for (std::size_t i = 0; i < examples.size(); ++i) {
    ranks += "  " + examples[i].spelled + ": " + std::to_string(f.ranks[i]) + "\n";
  }
  using keylex::quality::Part;
  EXPECT_TRUE(f.MeetsFloor()) << "whole: " << f.Text() << "\nfitted half: "
                              << Measure(examples, by_arguments, Part::kFitted).Text()
                              << "\nother half: "
                              << Measure(examples, by_arguments, Part::kOther).Text() << "\n"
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
