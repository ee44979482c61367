// How well the word search finds the spellings real vanity numbers use: the
// rank of each known spelling among a number's answers, and the share found
// first, in the first 5 and in the first 20, on the whole set and on each half. Shared by the quality test and
// the word search benchmark.
#ifndef KEYLEX_TOOLS_VANITY_QUALITY_H_
#define KEYLEX_TOOLS_VANITY_QUALITY_H_

#include <cstddef>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace keylex::quality {

// One row of a set: the digits as dialled, the known spelling, whether the
// spelling runs past the number's end.
struct Example {
  std::string digits;
  std::string spelled;
  bool overlong = false;
};

// Reads a tab-separated set with the header digits, spelled, has_qz,
// overlong, source. Empty when the file cannot be read.
inline std::vector<Example> ReadExamples(const std::string& path) {
  std::vector<Example> examples;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Example e;
    std::string has_qz, overlong;
    if (!std::getline(fields, e.digits, '\t') || !std::getline(fields, e.spelled, '\t') ||
        !std::getline(fields, has_qz, '\t') || !std::getline(fields, overlong, '\t')) {
      continue;
    }
    e.overlong = overlong == "yes";
    examples.push_back(e);
  }
  return examples;
}

// A spelling's letters and digits alone: POP-CORN and POPCORN are the same
// letters on the same keys, told apart only by where a hyphen stands, and
// +1-514-AUTOBUS, as advertised, is what 15142886287 spells as 1-514-AUTOBUS.
inline std::string Bare(const std::string& spelling) {
  std::string bare;
  for (const char c : spelling) {
    if (c != '-' && c != '+') bare += c;
  }
  return bare;
}

struct Figures {
  int fitting = 0, first = 0, top5 = 0, top20 = 0;  // of the spellings that fit
  int overlong = 0, overlong_top20 = 0;
  std::vector<int> ranks;  // 1-based for each example, 0 when not in the answers
  // What the ranking achieves on the whole set, as a floor that a change
  // must not fall below (the goals are higher: see Goals()).
  bool MeetsFloor() const {
    return 100 * first >= 67 * fitting && 100 * top5 >= 80 * fitting &&
           100 * top20 >= 91 * fitting && 100 * overlong_top20 >= 88 * overlong;
  }
  std::string Text() const {
    const auto share = [](int n, int of) {
      return std::to_string(n) + "/" + std::to_string(of) + " (" +
             std::to_string(of == 0 ? 0 : (200 * n + of) / (2 * of)) + "%)";
    };
    return "first " + share(first, fitting) + ", top 5 " + share(top5, fitting) + ", top 20 " +
           share(top20, fitting) + ", overlong in the top 20 " + share(overlong_top20, overlong);
  }
};

// The halves of a set: the ranking's weights are fitted on the rows of
// kFitted (the first, third, fifth ... of the file) alone, and judged on the
// others as well.
enum class Part { kWhole, kFitted, kOther };

// `answers` holds each example's spellings, best first, in the order of
// `examples`; only the rows of `part` are counted (ranks holds them all).
inline Figures Measure(const std::vector<Example>& examples,
                       const std::vector<std::vector<std::string>>& answers,
                       Part part = Part::kWhole) {
  Figures f;
  for (std::size_t i = 0; i < examples.size(); ++i) {
    int rank = 0;
    for (std::size_t r = 0; r < answers[i].size() && rank == 0; ++r) {
      if (Bare(answers[i][r]) == Bare(examples[i].spelled)) rank = static_cast<int>(r) + 1;
    }
    f.ranks.push_back(rank);
    if (part != Part::kWhole && (i % 2 == 0) != (part == Part::kFitted)) continue;
    const bool top20 = rank >= 1 && rank <= 20;
    if (examples[i].overlong) {
      ++f.overlong;
      f.overlong_top20 += top20;
    } else {
      ++f.fitting;
      f.first += rank == 1;
      f.top5 += rank >= 1 && rank <= 5;
      f.top20 += top20;
    }
  }
  return f;
}

}  // namespace keylex::quality

#endif  // KEYLEX_TOOLS_VANITY_QUALITY_H_
