// The benchmarks' results: simple statistics over samples and the table that
// `make bench` prints, one row per figure with its baseline and its goal.
#ifndef KEYLEX_BENCH_REPORT_H_
#define KEYLEX_BENCH_REPORT_H_

#include <string>
#include <utility>
#include <vector>

namespace keylex::bench {

// The nearest-rank percentile (0 < p <= 100) of `samples`; 0 when empty.
double Percentile(std::vector<double> samples, double p);
inline double Median(std::vector<double> samples) { return Percentile(std::move(samples), 50); }

enum class Verdict { kInfo, kPass, kMiss, kError };

struct Figure {
  std::string name;
  std::string measured;
  std::string baseline;
  std::string ratio;
  std::string goal;
  Verdict verdict = Verdict::kInfo;
};

class Report {
 public:
  void Add(Figure figure) { figures_.push_back(std::move(figure)); }
  // A figure that could not be measured, with the reason (no note when empty)
  // and the baseline if that was measured.
  void Error(const std::string& name, const std::string& why, const std::string& baseline = "");
  void Note(const std::string& note) { notes_.push_back(note); }
  // Prints the table, the notes and a count of PASS, MISS and ERROR.
  void Print() const;
  bool any_error() const;

 private:
  std::vector<Figure> figures_;
  std::vector<std::string> notes_;
};

// "%.*f" of `value`.
std::string Fixed(double value, int decimals);
// `value` / `floor` as "1.23x", or "-" when the floor is zero.
std::string Ratio(double value, double floor);

}  // namespace keylex::bench

#endif  // KEYLEX_BENCH_REPORT_H_
