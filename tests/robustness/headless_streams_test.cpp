// The real program, headless (standard input a pipe, standard output a file),
// fed byte streams: a table of paths through every screen, then a thousand
// random streams biased towards the keys the screens react to. Every run must
// end by itself with status 0, print nothing on standard error (a sanitizer
// report included), and, in a UTF-8 locale, send no raw control byte other
// than CR and LF to standard output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"

namespace keylex::robustness {
namespace {

constexpr char kProgram[] = KEYLEX_PROGRAM_PATH;
constexpr std::chrono::milliseconds kRunLimit{30000};
constexpr int kRandomStreams = 1000;
constexpr std::uint64_t kDefaultSeed = 20240617;

const std::vector<std::string> kUtf8Locale = {"LC_ALL=C.UTF-8"};
const std::vector<std::string> kPlainLocale = {"LC_ALL=C"};

int Parallel() {
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cores, 2u, 8u));
}

// The first byte that breaks UTF-8 or is a control other than CR and LF, or
// -1 when there is none.
long FirstBadByte(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if ((c < 32 && c != '\r' && c != '\n') || c == 127) return static_cast<long>(i);
      ++i;
      continue;
    }
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    if (length == 0 || c > 0xF4 || i + length > text.size()) return static_cast<long>(i);
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return static_cast<long>(i + k);
    }
    i += length;
  }
  return -1;
}

// Everything wrong with one run, or "" when it ended as it must.
std::string Problems(const HeadlessRun& run, const HeadlessResult& result) {
  std::string problems;
  if (!result.exited || result.status != 0) problems += "ended by " + DescribeEnd(result) + "\n";
  if (!result.errors.empty()) {
    problems += "standard error:\n" + result.errors.substr(0, 4000) + "\n";
  }
  const bool utf8 = std::find(run.environment.begin(), run.environment.end(), kUtf8Locale[0]) !=
                    run.environment.end();
  if (utf8) {
    const long bad = FirstBadByte(result.output);
    if (bad >= 0) {
      problems += "raw byte " + std::to_string(static_cast<unsigned char>(result.output[bad])) +
                  " at offset " + std::to_string(bad) + " of standard output\n";
    }
  }
  return problems;
}

std::string Reproduce(const HeadlessRun& run) {
  std::string command = "printf '" + PrintfFormat(run.input) + "' | env";
  for (const std::string& setting : run.environment) command += " " + setting;
  return command + " " + kProgram + " > /tmp/out";
}

// Runs every stream in both locales and fails the test for each bad run,
// up to a few; `label` says which run it was. Returns how many runs reached a
// line input (its prompt is in the output).
int RunAll(const std::vector<std::string>& streams,
           const std::function<std::string(std::size_t)>& label) {
  std::vector<HeadlessRun> runs;
  for (std::size_t i = 0; i < streams.size(); ++i) {
    runs.push_back({streams[i], i % 2 == 0 ? kUtf8Locale : kPlainLocale});
  }
  int failures = 0;
  int line_inputs = 0;
  RunHeadless(kProgram, runs, Parallel(), kRunLimit,
              [&](std::size_t i, const HeadlessResult& result) {
                if (result.output.find("KEYLEXICON: ") != std::string::npos ||
                    result.output.find("characters): ") != std::string::npos) {
                  ++line_inputs;
                }
                const std::string problems = Problems(runs[i], result);
                if (problems.empty() || ++failures > 5) return;
                ADD_FAILURE() << label(i) << "\n"
                              << problems << "to run it again:\n  " << Reproduce(runs[i]);
              });
  EXPECT_LE(failures, 5) << failures << " runs failed in all; the first five are shown";
  return line_inputs;
}

TEST(HeadlessStreamsTest, PathsThroughEveryScreenEndCleanly) {
  using namespace std::string_literals;
  const std::string kEsc = "\x1b";
  const std::vector<std::string> streams = {
      "",                                                      // ends on the title
      "x",                                                     // on the menu
      "x" + kEsc,                                              // Esc on the menu
      "x1",                                                    // in option 1's line input
      "x1\x03",                                                // Ctrl+C in line input
      "x15551234\r",                                           // on the key selection screen
      "x15551234\r" + kEsc + "[A" + "\x00\x48\x00\x50 \r\t"s,  // keys on it
      "x1555-12.34/5678\r\x1b\x1b" + kEsc,                     // separators, then back out
      "x1" + std::string(300, '9') + "\r",                     // a line past 255 characters
      "x1abc\r",                                               // refused number
      "x1\"123\" x\r\"456\r",                      // redo from start, then a quoted value
      "x2",                                        // in option 2's line input
      "x2MUFFINS\r",                               // on the result, waiting for a key
      "x2muffins   \rz" + kEsc,                    // result, menu, Esc
      "x2a,b\r" + std::string(20, '\x7f') + "\r",  // redo, then backspaces
      "x2\x01\x04\x16\x1a\x7f\x08\t\x14\x12"s + "ABCDEFGHIJKL\r",  // controls typed
      "x2\x03",                                                    // Ctrl+C in option 2
      "x\x00\x01\xff\xfe"s,                                        // odd bytes on the menu
  };
  const int line_inputs =
      RunAll(streams, [&](std::size_t i) { return "stream " + std::to_string(i); });
  EXPECT_EQ(line_inputs, 14);  // every stream that chooses an option
}

// Redirected output is lines ending in CR LF, in a UTF-8 locale too (where
// every other byte below 32 is its code page 437 glyph).
TEST(HeadlessStreamsTest, RedirectedLinesEndInCrLf) {
  bool ran = false;
  RunHeadless(kProgram, {{"x2muffins\rx\x1b", kUtf8Locale}}, 1, kRunLimit,
              [&](std::size_t, const HeadlessResult& result) {
                ran = true;
                EXPECT_EQ("exit 0", DescribeEnd(result));
                EXPECT_NE(std::string::npos, result.output.find("6833467\r\n")) << result.output;
                for (std::size_t at = result.output.find('\n'); at != std::string::npos;
                     at = result.output.find('\n', at + 1)) {
                  ASSERT_TRUE(at > 0 && result.output[at - 1] == '\r') << "a bare LF at " << at;
                }
              });
  EXPECT_TRUE(ran);
}

// Builds streams from pieces of the kinds of typing the screens react to.
class StreamMaker {
 public:
  explicit StreamMaker(std::uint64_t seed) : rng_(seed) {}

  std::string Make() {
    std::string stream;
    // Most streams leave the title and choose an option, to reach the
    // line input and the screens after it.
    switch (Below(8)) {
      case 0:
        break;
      case 1:
      case 2:
      case 3:
        stream += Any() + "1";
        break;
      default:
        stream += Any() + "2";
        break;
    }
    const int pieces = Below(25);
    for (int i = 0; i < pieces; ++i) stream += Piece();
    return stream;
  }

 private:
  int Below(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }
  std::string Any() { return std::string(1, static_cast<char>(Below(256))); }
  std::string Run(const char* alphabet, int max) {
    const std::string_view letters(alphabet);
    std::string run;
    for (int n = 1 + Below(max); n > 0; --n)
      run += letters[static_cast<std::size_t>(Below(static_cast<int>(letters.size())))];
    return run;
  }

  std::string Piece() {
    switch (Below(16)) {
      case 0:
      case 1:
        return Run("0123456789", 12);
      case 2:
        return Run("0123456789-./ ", 14);
      case 3:
      case 4:
        return Run("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 12);
      case 5:
      case 6:
        return "\r";
      case 7:
        return "\x1b";
      case 8:
        return Below(2) == 0 ? "1" : "2";
      case 9:
        return Run(" \",'", 4);
      case 10:
        return std::string(1, static_cast<char>(Below(32)));  // a control
      case 11:
        return Run("\x7f\x08\t", 3);
      case 12:
        return std::string(static_cast<std::size_t>(200 + Below(100)),
                           static_cast<char>('0' + Below(10)));
      case 13:
        return Below(4) == 0 ? "\x03" : "\x1b[A";
      case 14:
        return std::string(1, static_cast<char>(128 + Below(128)));
      default:
        return Any();
    }
  }

  std::mt19937_64 rng_;
};

TEST(HeadlessStreamsTest, ThousandRandomStreamsEndCleanly) {
  std::uint64_t seed = kDefaultSeed;
  if (const char* text = std::getenv("KEYLEX_ROBUSTNESS_SEED"))
    seed = std::strtoull(text, nullptr, 10);
  std::printf("seed %llu (set KEYLEX_ROBUSTNESS_SEED to choose another)\n",
              static_cast<unsigned long long>(seed));
  StreamMaker maker(seed);
  std::vector<std::string> streams;
  for (int i = 0; i < kRandomStreams; ++i) streams.push_back(maker.Make());
  const int line_inputs = RunAll(streams, [&](std::size_t i) {
    return "seed " + std::to_string(seed) + ", stream " + std::to_string(i);
  });
  // The streams are made to reach the options; far fewer would mean that the
  // runs no longer get past the title and menu.
  EXPECT_GE(line_inputs, kRandomStreams / 2);
}

}  // namespace
}  // namespace keylex::robustness
