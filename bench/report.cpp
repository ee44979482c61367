// Statistics and the printed table.
#include "report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace keylex::bench {
namespace {

// Turns benchmark results into a table for people to read. Figures and notes gather in a Report,
// and Print reads them without changing them: one pass over the figures finds the column widths, a
// second prints the rows and counts the verdicts, and the notes and totals follow. Cells arrive as
// finished text, for which Fixed and Ratio do the number formatting.
const char* VerdictText(Verdict verdict) {
  switch (verdict) {
    case Verdict::kPass:
      return "PASS";
    case Verdict::kMiss:
      return "MISS";
    case Verdict::kError:
      return "ERROR";
    case Verdict::kInfo:
      break;
  }
  return "";
}

}  // namespace

double Percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  // Ranks count from 1. Ten samples at p = 50 give rank 5, so sorted index 4: the lower of the two
  // middle samples, not their mean. The clamp keeps a rank of 0 or one past the end inside the
  // vector.
  const auto rank = static_cast<std::size_t>(std::ceil(p / 100 * static_cast<double>(samples.size())));
  return samples[std::clamp<std::size_t>(rank, 1, samples.size()) - 1];
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string Ratio(double value, double floor) {
  if (floor == 0) return "-";
  return Fixed(value / floor, 2) + "x";
}

// The row alone makes any_error() true, so an error without a reason still counts.
void Report::Error(const std::string& name, const std::string& why,
                   const std::string& baseline) {
  Add({name, "n/a", baseline, "", "", Verdict::kError});
  if (!why.empty()) Note(name + ": " + why);
}

bool Report::any_error() const {
  return std::any_of(figures_.begin(), figures_.end(),
                     [](const Figure& f) { return f.verdict == Verdict::kError; });
}

void Report::Print() const {
  const std::vector<std::string> heads = {"Figure", "Measured", "Baseline", "Ratio", "Goal", ""};
  std::vector<std::size_t> widths;
  for (const std::string& head : heads) widths.push_back(head.size());
  auto cells = [](const Figure& f) {
    return std::vector<std::string>{f.name, f.measured, f.baseline, f.ratio, f.goal,
                                    VerdictText(f.verdict)};
  };
  // Widths must be final before the first row is printed, heads included.
  for (const Figure& f : figures_) {
    const std::vector<std::string> row = cells(f);
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  auto print_row = [&](const std::vector<std::string>& row) {
    std::string line = "|";
    for (std::size_t i = 0; i < row.size(); ++i) {
      line += " " + row[i] + std::string(widths[i] - row[i].size(), ' ') + " |";
    }
    std::printf("%s\n", line.c_str());
  };
  print_row(heads);
  std::string rule = "|";
  for (std::size_t width : widths) rule += std::string(width + 2, '-') + "|";
  std::printf("%s\n", rule.c_str());
  int pass = 0;
  int miss = 0;
  int error = 0;
  for (const Figure& f : figures_) {
    print_row(cells(f));
    // Each comparison adds 0 or 1; kInfo rows enter none of the totals.
    pass += f.verdict == Verdict::kPass;
    miss += f.verdict == Verdict::kMiss;
    error += f.verdict == Verdict::kError;
  }
  if (!notes_.empty()) std::printf("\n");
  for (const std::string& note : notes_) std::printf("- %s\n", note.c_str());
  std::printf("\nGoals: %d PASS, %d MISS, %d ERROR\n", pass, miss, error);
}

}  // namespace keylex::bench
