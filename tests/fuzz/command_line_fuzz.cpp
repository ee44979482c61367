// Fuzz target for the command line. The input is its arguments, each ended by
// a NUL, then a second NUL, then the bytes of standard input; the word lists are
// a small scowl folder written at start-up.
//
// Invariants: the exit status is 0, 1 or 2; the output is whole lines; and,
// with the fuzzer's memory and time limits (run_fuzzer.sh), no input makes the
// run grow or last without bound.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "shell/command_line.h"

namespace keylex::fuzz {
namespace {

constexpr std::size_t kMostArguments = 64;

CommandLineSetting& Setting() {
  static CommandLineSetting setting;
  return setting;
}

// The folder of the word lists, removed when the fuzzer exits.
std::filesystem::path& ListsFolder() {
  static std::filesystem::path folder;
  return folder;
}

// A file in memory holding `bytes`, at its start.
int MemoryFile(std::string_view bytes) {
  const int fd = memfd_create("keylex_fuzz", MFD_CLOEXEC);
  KEYLEX_FUZZ_CHECK(fd >= 0, "memfd_create failed");
  if (!bytes.empty()) {
    KEYLEX_FUZZ_CHECK(write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()), "write");
  }
  lseek(fd, 0, SEEK_SET);
  return fd;
}

std::string Contents(int fd) {
  std::string text;
  lseek(fd, 0, SEEK_SET);
  char buffer[65536];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  return text;
}

}  // namespace
}  // namespace keylex::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("keylex_cli_fuzz_" + std::to_string(getpid()));
  keylex::fuzz::ListsFolder() = dir;
  std::atexit([] { std::filesystem::remove_all(keylex::fuzz::ListsFolder()); });
  fs::create_directories(dir / "scowl");
  for (const int nn : {10, 20, 35, 40, 50, 55, 60, 70, 80, 95}) {
    for (const char* list : {"english-words.", "american-words."}) {
      std::ofstream(dir / "scowl" / (list + std::to_string(nn)))
          << (nn == 10 ? "cat\nact\nbat\nflowers\nlow\ngot\njunk\nabc\ncab\n" : "sky\nquiz\n");
    }
  }
  std::ofstream(dir / "words") << "\xEF\xBB\xBF"
                                  "cat \r\ndog\rpaint\n";
  keylex::fuzz::Setting().dictionary_dir = dir.string();
  keylex::fuzz::Setting().pipe_wait_ms = 10;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace keylex;
  using namespace keylex::fuzz;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> texts;
  std::size_t at = 0;
  while (at < bytes.size() && bytes[at] != '\0' && texts.size() < kMostArguments) {
    const std::size_t end = std::min(bytes.find('\0', at), bytes.size());
    texts.emplace_back(bytes.substr(at, end - at));
    at = end + 1;
  }
  if (at < bytes.size() && bytes[at] == '\0') ++at;
  if (texts.empty()) return 0;  // no arguments: the full-screen program, not fuzzed here
  const std::vector<std::string_view> args(texts.begin(), texts.end());

  CommandStreams streams;
  streams.in = MemoryFile(at < bytes.size() ? bytes.substr(at) : std::string_view());
  streams.out = MemoryFile("");
  streams.err = MemoryFile("");
  const int status = RunCommandLine(args, streams, Setting());
  const std::string out = Contents(streams.out);
  for (const int fd : {streams.in, streams.out, streams.err}) close(fd);

  KEYLEX_FUZZ_CHECK(status >= 0 && status <= 2, "status " + std::to_string(status));
  KEYLEX_FUZZ_CHECK(out.empty() || out.back() == '\n', "output ends inside a line");
  return 0;
}
