// Benchmarks of the word search (`make bench`): whole runs of the program beside
// letterize and a --version run, the quality of its answers on the vanity
// number set, and searches timed inside the process against the number's
// length and the dictionary's size. Prints a table; a missed goal prints MISS,
// the exit status stays 0.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "search/number_scanner.h"
#include "search/phone_number.h"
#include "search/spellings.h"
#include "search/word_index.h"
#include "shell/word_lists.h"
#include "vanity_quality.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct RunResult {
  double ms;
  long max_rss_kib;
  double cpu_ms;  // processor time, user and system
};

// Runs `argv` with standard input from `input` and output to /dev/null.
RunResult Spawn(const std::vector<std::string>& args, const std::string& input) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return {-1, 0, -1};
  int status;
  rusage usage;
  wait4(pid, &status, 0, &usage);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  const auto to_ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return {ms, usage.ru_maxrss, to_ms(usage.ru_utime) + to_ms(usage.ru_stime)};
}

// The index cache the programs spawned from now on use: a folder, or "0" for
// none. The bench never lets them use the user's own.
void UseCache(const std::string& folder) { setenv("KEYLEXICONS_CACHE", folder.c_str(), 1); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A temporary file holding `text`; its path.
std::string TemporaryFile(const std::string& text) {
  char path[] = "/tmp/keylex_bench_input_XXXXXX";
  const int fd = mkstemp(path);
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return written ? path : "";
}

// PASS and MISS counts of the rows printed so far.
struct Verdicts {
  int pass = 0, miss = 0;
};

void Row(Verdicts& verdicts, const char* figure, const std::string& measured,
         const std::string& baseline, const std::string& ratio, const char* goal,
         const char* verdict) {
  std::printf("| %-44s | %-22s | %-26s | %-6s | %-24s | %-4s |\n", figure, measured.c_str(),
              baseline.c_str(), ratio.c_str(), goal, verdict);
  if (std::string_view(verdict) == "PASS") ++verdicts.pass;
  if (std::string_view(verdict) == "MISS") ++verdicts.miss;
}

std::string Format(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string RandomDigits(std::mt19937& random, int length, char lowest) {
  std::uniform_int_distribution<int> digit(lowest - '0', 9);
  std::string digits;
  for (int i = 0; i < length; ++i) digits += static_cast<char>('0' + digit(random));
  return digits;
}

// The words of the scowl lists up to level 95, small a-z only, one a line.
// (The search reads more entries than these; the table below is about growth.)
std::string AllWords() {
  std::string words;
  const auto files = keylex::ChooseWordLists("/usr/share/dict", {}, 95);
  keylex::ReadWordLists(files, [&](std::string_view text, int) {
    std::size_t p = 0;
    while (p < text.size()) {
      std::size_t end = text.find('\n', p);
      if (end == std::string_view::npos) end = text.size();
      const std::string_view w = text.substr(p, end - p);
      if (!w.empty() &&
          std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
        words.append(w);
        words += '\n';
      }
      p = end + 1;
    }
  });
  return words;
}

// Microseconds for one search (matches and spellings, --max 20) of `numbers`.
double SearchMicros(const keylex::WordIndex& index, const std::vector<std::string>& numbers) {
  const auto start = Clock::now();
  std::size_t total = 0;
  for (const std::string& digits : numbers) {
    const keylex::PhoneNumber number = keylex::ParsePhoneNumber(digits, keylex::Keypad::kE161);
    total += keylex::BestSpellings(number, index.Matches(number.spelled()), 20).size();
  }
  const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  if (total == 0) std::printf("(no spelling found)\n");
  return us / static_cast<double>(numbers.size());
}

// The spellings one --words call gives for `number`, best first.
std::vector<std::string> Answers(const std::string& program, const std::string& number) {
  std::vector<std::string> lines;
  FILE* pipe = popen((program + " --words " + number + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return lines;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    lines.push_back(text);
  }
  pclose(pipe);
  return lines;
}

// The text a command writes on standard output.
std::string OutputOf(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// The bench's own reading of the offensive-word lists the program is built
// with (src/search/data), written apart from the program's matcher so that
// it checks it: every form of every listed word is made from the rules the
// manual page gives (the program instead takes a word's endings off), and a
// spelling's words and phrases are looked up among them.
class OffensiveForms {
 public:
  explicit OffensiveForms(const std::string& folder) {
    std::ifstream json_file(folder + "/naughty-words-en.json");
    std::vector<std::string> entries = nlohmann::json::parse(json_file);
    for (const std::string& line : Lines(folder + "/offensive-extra.txt")) entries.push_back(line);
    for (const std::string& entry : entries) {
      std::vector<std::string> words;
      if (!Fold(entry, words)) continue;
      const std::string last = words.back();
      words.pop_back();
      std::string head;
      for (const std::string& w : words) head += w + " ";
      for (const std::string& form : Forms(last)) forms_.insert(head + form);
      longest_phrase_ = std::max(longest_phrase_, words.size() + 1);
    }
    for (const std::string& line : Lines(folder + "/offensive-innocent.txt")) {
      for (const std::string& form : Forms(line)) innocent_.insert(form);
    }
  }

  bool loaded() const { return !forms_.empty(); }

  // Whether the spelling (a line of text output, less "NUMBER: ") holds an
  // offensive word or phrase: its runs of capitals, in small letters, alone
  // or a few in a row with no digit between.
  bool Holds(std::string_view spelling) const {
    std::vector<std::pair<std::string, bool>> words;  // and whether a digit came before
    bool digit = false;
    for (std::size_t i = 0; i < spelling.size();) {
      if (spelling[i] < 'A' || spelling[i] > 'Z') {
        digit |= spelling[i] >= '0' && spelling[i] <= '9';
        ++i;
        continue;
      }
      std::string word;
      for (; i < spelling.size() && spelling[i] >= 'A' && spelling[i] <= 'Z'; ++i) {
        word += static_cast<char>(spelling[i] - 'A' + 'a');
      }
      words.emplace_back(word, digit);
      digit = false;
    }
    for (std::size_t i = 0; i < words.size(); ++i) {
      std::string run;
      for (std::size_t j = i; j < words.size() && j - i < longest_phrase_; ++j) {
        if (j > i && words[j].second) break;
        const bool last_innocent = innocent_.contains(words[j].first);
        run += (j > i ? " " : "") + words[j].first;
        if (!last_innocent && forms_.contains(run)) return true;
      }
    }
    return false;
  }

 private:
  static std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
      if (!line.empty() && line[0] != '#') lines.push_back(line);
    }
    return lines;
  }

  // An entry in small letters, apostrophes dropped, split at spaces and
  // hyphens; false when it holds any other character.
  static bool Fold(const std::string& entry, std::vector<std::string>& words) {
    std::string word;
    for (const char c : entry + " ") {
      if (c == ' ' || c == '-') {
        if (!word.empty()) words.push_back(word);
        word.clear();
      } else if (c >= 'a' && c <= 'z') {
        word += c;
      } else if (c >= 'A' && c <= 'Z') {
        word += static_cast<char>(c - 'A' + 'a');
      } else if (c != '\'') {
        return false;
      }
    }
    return !words.empty();
  }

  // A word and its forms: -s; -es after s, x, z, ch, sh and o; -ed, -er,
  // -ers and -ing as they are, after a final e dropped, after the last
  // consonant doubled, with k after a final c; -ies ... -iest for a final y.
  static std::vector<std::string> Forms(const std::string& word) {
    std::vector<std::string> forms = {word, word + "s"};
    for (const char* end : {"s", "x", "z", "ch", "sh", "o"}) {
      if (word.ends_with(end)) forms.push_back(word + "es");
    }
    const char last = word.back();
    const bool vowel = std::string_view("aeiou").find(last) != std::string_view::npos;
    for (const std::string suffix : {"ed", "er", "ers", "ing"}) {
      if (last != 'c') forms.push_back(word + suffix);
      if (last == 'e') forms.push_back(word.substr(0, word.size() - 1) + suffix);
      if (!vowel && last != 's' && last != 'y') forms.push_back(word + last + suffix);
      if (last == 'c') forms.push_back(word + "k" + suffix);
    }
    if (last == 'y') {
      for (const char* suffix : {"ies", "ied", "ier", "iers", "iest"}) {
        forms.push_back(word.substr(0, word.size() - 1) + suffix);
      }
    }
    return forms;
  }

  std::set<std::string, std::less<>> forms_, innocent_;
  std::size_t longest_phrase_ = 1;
};

// Offensive spellings among the first 20 answers of every 555 number
// (212-555-0000 to 212-555-9999) and of 3,000 random North American numbers
// (a fixed seed), default options: none may come. The same numbers with
// --offensive say how many would (the program's own marks in JSON), and the
// bench's reading of the lists checks both.
void Taste(Verdicts& verdicts, const std::string& program) {
  const OffensiveForms forms(KEYLEX_OFFENSIVE_DATA);
  if (!forms.loaded()) {
    std::printf("| %-44s | ERROR: cannot read %s\n", "Taste", KEYLEX_OFFENSIVE_DATA);
    return;
  }
  std::mt19937 random(24);
  std::vector<std::string> sets[2];
  for (int n = 0; n < 10000; ++n) sets[0].push_back(Format("212-555-%04.0f", n));
  for (int n = 0; n < 3000; ++n) {
    const std::string area = RandomDigits(random, 1, '2') + RandomDigits(random, 2, '0');
    const std::string exchange = RandomDigits(random, 1, '2') + RandomDigits(random, 2, '0');
    sets[1].push_back(area + "-" + exchange + "-" + RandomDigits(random, 4, '0'));
  }
  const char* names[] = {"Taste: offensive in first 20, every 555", "Taste: the same, 3,000 random numbers"};
  int disagree = 0, marked_total = 0;
  for (int s = 0; s < 2; ++s) {
    std::string lines;
    for (const std::string& number : sets[s]) lines += number + "\n";
    const std::string input = TemporaryFile(lines);
    // Default options: text, "NUMBER: SPELLING" a line.
    int found = 0, spellings = 0;
    std::istringstream text(OutputOf(program + " --words < " + input + " 2>/dev/null"));
    for (std::string line; std::getline(text, line);) {
      const std::size_t colon = line.find(": ");
      if (colon == std::string::npos) continue;
      ++spellings;
      found += forms.Holds(std::string_view(line).substr(colon + 2));
    }
    // With --offensive, in JSON: the program's marks, and the bench's count.
    int marked = 0, first = 0;
    std::istringstream json(
        OutputOf(program + " --words --offensive --json < " + input + " 2>/dev/null"));
    for (std::string line; std::getline(json, line);) {
      const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
      if (object.is_discarded() || !object.contains("spellings")) continue;
      for (const nlohmann::json& spelling : object["spellings"]) {
        const bool mark = spelling.contains("offensive") && spelling["offensive"] == true;
        const bool holds = forms.Holds(spelling["text"].get<std::string>());
        marked += mark;
        disagree += mark != holds;
        first += mark && spelling["rank"] == 1;
      }
    }
    unlink(input.c_str());
    marked_total += marked;
    Row(verdicts, names[s], Format("%.0f", found) + " of " + std::to_string(spellings),
        "--offensive " + std::to_string(marked) + ", " + std::to_string(first) + " first", "-",
        "0 without --offensive", found == 0 && spellings > 0 ? "PASS" : "MISS");
  }
  Row(verdicts, "Taste: program's marks = the bench's lists",
      std::to_string(disagree) + " differ", std::to_string(marked_total) + " marked", "-",
      "none differ", disagree == 0 && marked_total > 0 ? "PASS" : "MISS");
}

}  // namespace

// The inputs that once took gigabytes: peak memory of the whole process, which
// must stay bounded whatever the number, the line or --max.
void WorstInputs(Verdicts& verdicts, const std::string& program, std::mt19937& random) {
  constexpr double kGoalKib = 64 * 1024;
  const auto row = [&](const char* figure, const RunResult& run) {
    Row(verdicts, figure, Format("%.0f KiB", static_cast<double>(run.max_rss_kib)),
        Format("%.0f ms", run.ms), "-", "peak <= 64 MiB",
        run.max_rss_kib <= kGoalKib ? "PASS" : "MISS");
  };
  const std::string twos(30, '2');
  row("--max 0, 30 digits of 2 (10,000 spellings)",
      Spawn({program, "--words", "--max", "0", twos}, "/dev/null"));
  row("--max 10000, 30 random digits",
      Spawn({program, "--words", "--max", "10000", RandomDigits(random, 30, '2')}, "/dev/null"));
  // Written a megabyte at a time: the bench's own peak is where each child's
  // count starts (the child begins in the parent's memory until it executes).
  const std::string long_line = TemporaryFile("");
  {
    const int fd = open(long_line.c_str(), O_WRONLY | O_APPEND);
    const std::string megabyte(1'000'000, '2');
    for (int i = 0; i < 40; ++i) {
      if (write(fd, megabyte.data(), megabyte.size()) < 0) break;
    }
    if (write(fd, "\n228\n", 5) < 0) std::perror(long_line.c_str());
    close(fd);
  }
  row("A 40,000,000-digit line on standard input", Spawn({program, "--words"}, long_line));
  unlink(long_line.c_str());
  std::vector<std::string> huge = {program, "--words"};
  for (int i = 0; i < 14; ++i) huge.push_back(std::string(130'000, '2'));
  row("14 arguments of 130,000 digits (refused)", Spawn(huge, "/dev/null"));

  // Many numbers cost the same as arguments and as lines.
  std::vector<std::string> args = {program, "--words"};
  std::string lines;
  for (int i = 0; i < 80000; ++i) {
    args.push_back(RandomDigits(random, 10, '0'));
    lines += args.back() + "\n";
  }
  const std::string numbers = TemporaryFile(lines);
  std::vector<double> as_args, as_lines;
  long args_rss = 0, lines_rss = 0;
  for (int i = 0; i < 3; ++i) {
    const RunResult a = Spawn(args, "/dev/null"), l = Spawn({program, "--words"}, numbers);
    as_args.push_back(a.ms);
    as_lines.push_back(l.ms);
    args_rss = a.max_rss_kib;
    lines_rss = l.max_rss_kib;
  }
  unlink(numbers.c_str());
  const double ratio = Median(as_args) / Median(as_lines);
  Row(verdicts, "80,000 numbers as arguments", Format("%.0f ms", Median(as_args)),
      Format("on stdin %.0f ms", Median(as_lines)), Format("%.2fx", ratio), "<= 1.5x the lines",
      ratio <= 1.5 ? "PASS" : "MISS");
  rusage own;
  getrusage(RUSAGE_SELF, &own);
  std::printf(
      "  (peak %ld KiB as arguments, %ld KiB as lines; the bench's own peak, below which no\n"
      "  figure of this table can go, is %ld KiB)\n",
      args_rss, lines_rss, own.ru_maxrss);
}

int main(int argc, char** argv) {
  const std::string program = argc > 1 ? argv[1] : KEYLEX_BENCH_PROGRAM;
  const int runs = 101;
  std::printf("word search benchmarks: %s, %d runs of each process\n\n", program.c_str(), runs);
  std::printf("| %-44s | %-22s | %-26s | %-6s | %-24s | %-4s |\n", "Figure", "Measured", "Baseline",
              "Ratio", "Goal", "");
  std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(24, '-').c_str(),
              std::string(28, '-').c_str(), std::string(8, '-').c_str(),
              std::string(26, '-').c_str(), std::string(6, '-').c_str());

  // The index cache of the runs: a warm one (written by the first run), a
  // cold one (emptied before each run), or none.
  char folder[] = "/tmp/keylex_bench_cache_XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const std::string warm = std::string(folder) + "/warm", cold = std::string(folder) + "/cold";
  UseCache(warm);
  Spawn({program, "--words", "7246837"}, "/dev/null");

  Verdicts verdicts;
  // One --words call against letterize, in turns, with the warm cache; then
  // without a cache and with a cold one, against letterize again (apart, so
  // that their reading and writing does not slow the first).
  std::vector<double> ours, theirs, start_up, first, uncached, theirs_again;
  UseCache(warm);
  for (int i = 0; i < runs; ++i) {
    ours.push_back(Spawn({program, "--words", "7246837"}, "/dev/null").ms);
    theirs.push_back(Spawn({"letterize", "7246837"}, "/dev/null").ms);
    start_up.push_back(Spawn({program, "--version"}, "/dev/null").ms);
  }
  for (int i = 0; i < runs; ++i) {
    UseCache("0");
    uncached.push_back(Spawn({program, "--words", "7246837"}, "/dev/null").ms);
    theirs_again.push_back(Spawn({"letterize", "7246837"}, "/dev/null").ms);
    // Fewer of the slow first runs.
    if (i % 4 == 0) {
      std::filesystem::remove_all(cold);
      UseCache(cold);
      first.push_back(Spawn({program, "--words", "7246837"}, "/dev/null").ms);
    }
  }
  const double one = Median(ours), letterize = Median(theirs), version = Median(start_up);
  const double letterize_again = Median(theirs_again);
  Row(verdicts, "--words 7246837, whole process, median", Format("%.2f ms", one),
      Format("letterize %.2f ms", letterize), Format("%.2fx", one / letterize),
      "<= 1x letterize, <= 20 ms", one <= letterize && one <= 20 ? "PASS" : "MISS");
  Row(verdicts, "--version, whole process, median", Format("%.2f ms", version),
      Format("letterize %.2f ms", letterize), Format("%.2fx", version / letterize),
      "<= 1x letterize", version <= letterize ? "PASS" : "MISS");
  Row(verdicts, "--words 7246837, no cache (scan)", Format("%.2f ms", Median(uncached)),
      Format("letterize %.2f ms", letterize_again),
      Format("%.2fx", Median(uncached) / letterize_again), "<= 20 ms",
      Median(uncached) <= 20 ? "PASS" : "MISS");
  Row(verdicts, "--words 7246837, cold cache (build, write)", Format("%.2f ms", Median(first)),
      Format("letterize %.2f ms", letterize_again),
      Format("%.2fx", Median(first) / letterize_again), "(once per change of lists)", "");

  // Batch: 50,000 random 10-digit numbers, less a run that only loads, with
  // the warm cache and without one. (With the cache the load takes a few
  // milliseconds, and a short batch would time mostly the processor's climb
  // to its full clock, which the 100 ms of a build have done before.) The
  // figure is the least processor time of a dozen runs in turns: on a shared
  // machine a run's wall time also holds the time it waited for a processor,
  // and a difference of two medians moved by a third from run to run.
  std::mt19937 random(13);
  char path[] = "/tmp/keylex_bench_numbers_XXXXXX";
  const int fd = mkstemp(path);
  std::string numbers;
  constexpr int kBatch = 50000;
  for (int i = 0; i < kBatch; ++i) numbers += RandomDigits(random, 10, '0') + "\n";
  if (write(fd, numbers.data(), numbers.size()) != static_cast<ssize_t>(numbers.size())) return 1;
  close(fd);
  for (const bool cached : {true, false}) {
    UseCache(cached ? warm : "0");
    std::vector<double> batch, load;
    for (int i = 0; i < 12; ++i) {
      batch.push_back(Spawn({program, "--words"}, path).cpu_ms);
      load.push_back(Spawn({program, "--words"}, "/dev/null").cpu_ms);
    }
    const double least_load = *std::min_element(load.begin(), load.end());
    const double rate =
        kBatch / ((*std::min_element(batch.begin(), batch.end()) - least_load) / 1000);
    Row(verdicts,
        cached ? "Batch, 50,000 random 10-digit numbers" : "Batch, the same, no cache (build)",
        Format("%.0f numbers/s", rate), Format("load alone %.1f ms", least_load), "-",
        ">= 150,000/s after load", rate >= 150000 ? "PASS" : "MISS");
  }
  unlink(path);

  // Memory: the index of the default lists over a --version run, mapped
  // from the warm cache (checked whole, as standard input has it), and built.
  const double files_kib = static_cast<double>(keylex::SizeOfWordLists(
                               keylex::ChooseWordLists("/usr/share/dict", {}, std::nullopt))) /
                           1024;
  for (const bool cached : {true, false}) {
    UseCache(cached ? warm : "0");
    std::vector<double> loaded_rss, version_rss;
    for (int i = 0; i < 11; ++i) {
      loaded_rss.push_back(
          static_cast<double>(Spawn({program, "--words"}, "/dev/null").max_rss_kib));
      version_rss.push_back(
          static_cast<double>(Spawn({program, "--version"}, "/dev/null").max_rss_kib));
    }
    const double added = Median(loaded_rss) - Median(version_rss);
    Row(verdicts,
        cached ? "Peak RSS added by the default lists' index" : "The same, no cache (built)",
        Format("%.0f KiB", added), Format("lists %.0f KiB", files_kib),
        Format("%.2fx", added / files_kib), "<= 3x the files",
        added <= 3 * files_kib ? "PASS" : "MISS");
    std::printf("  (--version peak %.0f KiB, loaded %.0f KiB)\n", Median(version_rss),
                Median(loaded_rss));
  }
  std::printf("\n");
  UseCache(warm);
  // Quality: the known spellings of the vanity number set among the answers
  // of one --words call, default options.
  const auto examples = keylex::quality::ReadExamples(KEYLEX_VANITY_SET);
  std::vector<std::vector<std::string>> answers;
  for (const auto& example : examples) {
    answers.push_back(Answers(program, example.digits));
  }
  const auto quality = keylex::quality::Measure(examples, answers);
  const auto share = [&](int n) {
    return std::to_string(n) + " of " + std::to_string(quality.fitting) +
           Format(" (%.0f%%)", 100.0 * n / std::max(1, quality.fitting));
  };
  Row(verdicts, "Vanity set: known spelling first", share(quality.first), "-", "-",
      ">= 70% of those that fit", 10 * quality.first >= 7 * quality.fitting ? "PASS" : "MISS");
  Row(verdicts, "Vanity set: in the first 5", share(quality.top5), "-", "-", ">= 85%",
      100 * quality.top5 >= 85 * quality.fitting ? "PASS" : "MISS");
  Row(verdicts, "Vanity set: in the first 20", share(quality.top20), "-", "-", ">= 95%",
      100 * quality.top20 >= 95 * quality.fitting ? "PASS" : "MISS");
  Row(verdicts, "Vanity set: overlong words in the first 20",
      std::to_string(quality.overlong_top20) + " of " + std::to_string(quality.overlong), "-", "-",
      ">= 90%", 10 * quality.overlong_top20 >= 9 * quality.overlong ? "PASS" : "MISS");
  // The weights are fitted on one half of the set: each half's figures.
  using keylex::quality::Part;
  std::printf("  (fitted half: %s;\n   other half: %s)\n",
              keylex::quality::Measure(examples, answers, Part::kFitted).Text().c_str(),
              keylex::quality::Measure(examples, answers, Part::kOther).Text().c_str());
  std::printf("  (ranks:");
  for (std::size_t i = 0; i < examples.size(); ++i) {
    std::printf(" %s %d%s", examples[i].spelled.c_str(), quality.ranks[i],
                i + 1 < examples.size() ? "," : ")\n\n");
  }
  UseCache("0");
  WorstInputs(verdicts, program, random);
  // After the worst inputs, whose figures start from the bench's own peak,
  // which the answers read here would raise.
  std::printf("\n");
  UseCache(warm);
  Taste(verdicts, program);
  std::filesystem::remove_all(folder);
  std::printf("Goals: %d PASS, %d MISS\n\n", verdicts.pass, verdicts.miss);

  // Growth of one search, inside the process.
  const std::string all = AllWords();
  std::printf(
      "One search through the index (matches + best 20), microseconds, random numbers of "
      "digits 2-9,\nand one scan of the same list for one number:\n\n");
  std::printf("| words   | length:");
  for (int length = 4; length <= 15; ++length) std::printf(" %6d", length);
  std::printf(" | one-pass scan, 7 digits |\n");
  for (const std::size_t size : {10000u, 50000u, 100000u, 200000u, 500000u}) {
    std::string list;
    std::size_t count = 0, p = 0;
    while (count < size && p < all.size()) {
      const std::size_t end = all.find('\n', p);
      list.append(all, p, end + 1 - p);
      p = end + 1;
      ++count;
    }
    keylex::WordIndex index(keylex::Keypad::kE161, 1);
    index.Add(list, 0);
    index.Build();
    std::printf("| %7zu |        ", count);
    for (int length = 4; length <= 15; ++length) {
      std::vector<std::string> sample;
      for (int i = 0; i < 2000; ++i) sample.push_back(RandomDigits(random, length, '2'));
      std::printf(" %6.1f", SearchMicros(index, sample));
    }
    // The command line's way: the list scanned once for a number known in advance.
    const std::vector<std::string> seven = {"7246837"};
    const auto start = Clock::now();
    for (int i = 0; i < 50; ++i) {
      keylex::NumberScanner scanner(keylex::Keypad::kE161, seven, 1);
      scanner.Scan(list, 0);
    }
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / 50;
    std::printf(" | %15.0f us      |\n", us);
  }
  return 0;
}
