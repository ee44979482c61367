// Choosing the default word lists, and reading word lists with open, fstat and
// one read each.
#include "shell/word_lists.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "search/phone_number.h"

namespace keylex {
namespace {

constexpr std::string_view kScowlRemedy = "install the scowl package, or give --dictionary FILE";

bool IsFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

[[noreturn]] void Unreadable(const WordListFile& file, int error) {
  std::string message = "cannot read word list " + file.path + ": " + std::strerror(error);
  if (!file.remedy.empty()) message += " (" + file.remedy + ")";
  throw SearchError(message);
}

}  // namespace

std::vector<WordListFile> ChooseWordLists(const std::string& dictionary_dir,
                                          const std::optional<std::string>& dictionary,
                                          std::optional<int> level) {
  if (dictionary) return {{*dictionary, 0, ""}};
  const std::string scowl = dictionary_dir + "/scowl/";
  const std::string plain = dictionary_dir + "/words";
  if (IsFile(scowl + "english-words.10")) {
    std::vector<WordListFile> files;
    for (const int nn : kScowlLevels) {
      if (nn > level.value_or(kDefaultScowlLevel)) break;
      for (const char* list : {"english-words.", "american-words."}) {
        files.push_back({scowl + list + std::to_string(nn), nn, "reinstall the scowl package"});
      }
    }
    return files;
  }
  if (level) {
    throw SearchError("--level needs the scowl word lists, but " + scowl +
                      "english-words.10 is missing (" + std::string(kScowlRemedy) + ")");
  }
  if (IsFile(plain)) return {{plain, 0, "install the wamerican package"}};
  throw SearchError("no word list: " + scowl + "english-words.10 and " + plain +
                    " are missing (install the scowl or wamerican package, or give "
                    "--dictionary FILE)");
}

std::size_t SizeOfWordLists(const std::vector<WordListFile>& files) {
  std::size_t total = 0;
  for (const WordListFile& file : files) {
    struct stat info;
    if (stat(file.path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      total += static_cast<std::size_t>(info.st_size);
    }
  }
  return total;
}

void ReadWordLists(const std::vector<WordListFile>& files,
                   const std::function<void(std::string_view text, int level)>& visit) {
  std::string buffer;
  for (const WordListFile& file : files) {
    const int fd = open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Unreadable(file, errno);
    struct stat info;
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
      const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
      close(fd);
      Unreadable(file, error);
    }
    // One read for a regular file; more only for a pipe or a file still growing.
    buffer.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t filled = 0;
    while (true) {
      if (filled == buffer.size()) buffer.resize(buffer.size() * 2 + 4096);
      const ssize_t got = read(fd, buffer.data() + filled, buffer.size() - filled);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        const int error = errno;
        close(fd);
        Unreadable(file, error);
      }
      if (got == 0) break;
      filled += static_cast<std::size_t>(got);
      if (S_ISREG(info.st_mode) && filled == static_cast<std::size_t>(info.st_size)) break;
    }
    close(fd);
    visit(std::string_view(buffer.data(), filled), file.level);
  }
}

}  // namespace keylex
