// Runs the real program as a child process with standard input a pipe that is
// fed a byte stream and then closed, standard output and standard error
// captured in files: the headless setting of scripted use. Several children
// run at once, each bounded in time.
#ifndef KEYLEX_TESTS_ROBUSTNESS_CHILD_PROCESS_H_
#define KEYLEX_TESTS_ROBUSTNESS_CHILD_PROCESS_H_

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace keylex::robustness {

struct HeadlessRun {
  std::string input;                     // what standard input delivers, then its end
  std::vector<std::string> environment;  // NAME=value, added to the test's own
};

struct HeadlessResult {
  bool exited = false;     // ended by exit(), not by a signal or the time limit
  int status = -1;         // exit status when `exited`
  int signal = 0;          // the signal that ended it, if one did
  bool timed_out = false;  // still running at the time limit, and killed
  std::string output;      // standard output
  std::string errors;      // standard error
};

// Runs `program` once for each of `runs`, at most `parallel` at a time, each
// killed after `limit`. `done` is called with each result, in the order of
// `runs`, from the calling thread.
void RunHeadless(const std::string& program, const std::vector<HeadlessRun>& runs, int parallel,
                 std::chrono::milliseconds limit,
                 const std::function<void(std::size_t, const HeadlessResult&)>& done);

// A readable description of how a run ended: "exit 0", "signal 11", "timed out".
std::string DescribeEnd(const HeadlessResult& result);

// `bytes` as a format for the shell's printf ('ab\033\015'), for a failure
// message: printable characters as they are, every other byte in octal.
std::string PrintfFormat(const std::string& bytes);

}  // namespace keylex::robustness

#endif  // KEYLEX_TESTS_ROBUSTNESS_CHILD_PROCESS_H_
