// Choosing the default word lists, and reading word lists in chunks of whole
// lines through one small buffer.
#include "shell/word_lists.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <set>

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

// The names in a folder, in one pass over it: cheaper than trying to open
// each optional list, most of which no level has.
std::set<std::string, std::less<>> NamesIn(const std::string& folder) {
  std::set<std::string, std::less<>> names;
  if (DIR* const dir = opendir(folder.c_str())) {
    while (const dirent* const entry = readdir(dir)) names.emplace(entry->d_name);
    closedir(dir);
  }
  return names;
}

}  // namespace

std::vector<WordListFile> ChooseWordLists(const std::string& dictionary_dir,
                                          const std::optional<std::string>& dictionary,
                                          std::optional<int> level) {
  if (dictionary) return {{*dictionary, 0, ""}};
  const std::string scowl = dictionary_dir + "/scowl/";
  const std::string plain = dictionary_dir + "/words";
  if (IsFile(scowl + "english-words.10")) {
    const auto present = NamesIn(scowl);
    std::vector<WordListFile> files;
    for (const int nn : kScowlLevels) {
      if (nn > level.value_or(kDefaultScowlLevel)) break;
      for (const char* list : kScowlWordLists) {
        files.push_back({scowl + list + std::to_string(nn), nn, "reinstall the scowl package"});
      }
      for (const char* list : kScowlOtherLists) {
        const std::string name = list + std::to_string(nn);
        if (!present.contains(name)) continue;
        files.push_back({scowl + name, nn, "reinstall the scowl package", true});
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
  // A small buffer, reused: it stays in the processor's cache, where reading a
  // whole file into fresh memory would fault in and copy every page of it.
  constexpr std::size_t kChunk = 64 * 1024;
  const std::unique_ptr<char[]> buffer(new char[kChunk]);
  for (const WordListFile& file : files) {
    const int fd = open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && file.optional) continue;
    // A folder fails at its first read (EISDIR), which saves a stat of each
    // of the many lists.
    if (fd < 0) Unreadable(file, errno);
    std::size_t kept = 0;   // the start of a line that the last chunk cut
    bool overlong = false;  // dropping a line longer than the buffer, up to its end
    while (true) {
      if (kept == kChunk) {
        overlong = true;
        kept = 0;
      }
      const ssize_t got = read(fd, buffer.get() + kept, kChunk - kept);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        const int error = errno;
        close(fd);
        Unreadable(file, error);
      }
      if (got == 0) break;
      std::string_view text(buffer.get(), kept + static_cast<std::size_t>(got));
      if (overlong) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) continue;  // kept is 0: all of it dropped
        text.remove_prefix(end + 1);
        overlong = false;
      }
      const std::size_t last_newline = text.rfind('\n');
      const std::size_t whole = last_newline == std::string_view::npos ? 0 : last_newline + 1;
      if (whole > 0) visit(text.substr(0, whole), file.level);
      kept = text.size() - whole;
      std::memmove(buffer.get(), text.data() + whole, kept);
    }
    close(fd);
    if (kept > 0 && !overlong) visit(std::string_view(buffer.get(), kept), file.level);
  }
}

}  // namespace keylex
