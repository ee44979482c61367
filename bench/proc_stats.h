// What the kernel tells about a running process: the processor time it has
// used and its peak resident memory, read from /proc.
#ifndef KEYLEX_BENCH_PROC_STATS_H_
#define KEYLEX_BENCH_PROC_STATS_H_

#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace keylex::bench {

struct CpuTime {
  // utime + stime from /proc/PID/stat, in clock ticks.
  std::uint64_t ticks = 0;
  // Time on the processor from /proc/PID/schedstat, in nanoseconds (a finer
  // clock than the ticks; 0 when the kernel does not provide it).
  std::uint64_t nanoseconds = 0;
};

std::optional<CpuTime> ReadCpuTime(pid_t pid);
// Clock ticks per second, for CpuTime::ticks.
long TicksPerSecond();
// VmHWM from /proc/PID/status, in KiB: the peak resident set of the process
// since its last exec.
std::optional<std::uint64_t> ReadPeakResidentKib(pid_t pid);

}  // namespace keylex::bench

#endif  // KEYLEX_BENCH_PROC_STATS_H_
