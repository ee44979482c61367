// Reading /proc/PID/stat, schedstat and status.
#include "proc_stats.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace keylex::bench {
namespace {

// Each reader loads a whole /proc file as text through one helper and picks its figures out of
// that copy. An empty result means that the file could not be opened or lacked the expected mark,
// for instance because the process is gone.
std::optional<std::string> ReadWhole(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::optional<CpuTime> ReadCpuTime(pid_t pid) {
  const std::string base = "/proc/" + std::to_string(pid);
  const std::optional<std::string> stat = ReadWhole(base + "/stat");
  if (!stat) return std::nullopt;
  // The command name in brackets may hold blanks; the fields after it are
  // numbered from 3 (state). utime and stime are fields 14 and 15.
  const std::size_t close = stat->rfind(')');
  if (close == std::string::npos) return std::nullopt;
  // Skips the bracket and the blank after it, so the first word read is field 3.
  std::istringstream fields(stat->substr(close + 2));
  std::string field;
  CpuTime time;
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number == 14 || number == 15) time.ticks += std::stoull(field);
  }
  // A missing schedstat is no failure: nanoseconds then stays 0 and the ticks are still returned.
  if (const std::optional<std::string> sched = ReadWhole(base + "/schedstat")) {
    std::istringstream in(*sched);
    in >> time.nanoseconds;
  }
  return time;
}

long TicksPerSecond() { return sysconf(_SC_CLK_TCK); }

std::optional<std::uint64_t> ReadPeakResidentKib(pid_t pid) {
  const std::optional<std::string> status =
      ReadWhole("/proc/" + std::to_string(pid) + "/status");
  if (!status) return std::nullopt;
  const std::size_t at = status->find("VmHWM:");
  if (at == std::string::npos) return std::nullopt;
  // Moves past the six characters of the label; the extraction skips the blanks and stops at the
  // unit.
  std::istringstream in(status->substr(at + 6));
  std::uint64_t kib = 0;
  if (!(in >> kib)) return std::nullopt;
  return kib;
}

}  // namespace keylex::bench
