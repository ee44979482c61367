// Choosing the default word lists, and reading word lists in chunks of whole
// lines through one small buffer.
#include "shell/word_lists.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

#include "search/phone_number.h"

namespace keylex {
namespace {

constexpr std::string_view kScowlRemedy = "install the scowl package, or give --dictionary FILE";

// Whether there is something at `path` (what it is, and whether it can be
// read, reading it tells).
bool IsThere(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

[[noreturn]] void Unreadable(const WordListFile& file, int error) {
  std::string message = "cannot read word list " + file.path + ": " + std::strerror(error);
  if (!file.remedy.empty()) message += " (" + file.remedy + ")";
  throw SearchError(message);
}

// Opens a word list: a regular file, or a pipe, which is opened without
// waiting for a writer and then waited on for at most `pipe_wait_ms`. Anything
// else (a device that never ends, a folder) is refused. -1 for an optional
// list that is not there.
int OpenWordList(const WordListFile& file, int pipe_wait_ms) {
  const int fd = open(file.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0 && errno == ENOENT && file.optional) return -1;
  if (fd < 0) Unreadable(file, errno);
  struct stat info;
  int error = fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
  if (error == 0 && !S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode)) {
    close(fd);
    throw SearchError(file.path + ": not a regular file or a pipe");
  }
  if (error == 0 && S_ISREG(info.st_mode) &&
      static_cast<std::uint64_t>(info.st_size) > kLargestWordLists) {
    close(fd);
    throw SearchError(file.path + ": word lists larger than 4 GiB are not read");
  }
  if (error == 0 && S_ISFIFO(info.st_mode)) {
    // Data or the writer's end, whichever comes first; Linux reports no hang-up
    // on a pipe no writer has opened yet.
    pollfd wait = {fd, POLLIN, 0};
    int ready;
    while ((ready = poll(&wait, 1, pipe_wait_ms)) < 0 && errno == EINTR) {
    }
    if (ready == 0) {
      close(fd);
      char waited[32];
      std::snprintf(waited, sizeof waited, "%g s", pipe_wait_ms / 1000.0);
      throw SearchError(file.path + ": nothing came through the pipe in " + std::string(waited) +
                        " (no writer?)");
    }
  }
  if (error == 0 && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) error = errno;
  if (error != 0) {
    close(fd);
    Unreadable(file, error);
  }
  return fd;
}

// Whether the text holds a space, a tab or a CR: most lists hold none, and are
// then handed over as read, after this one quick look.
bool HasBlankOrReturn(const char* text, std::size_t size) {
  std::size_t i = 0;
#ifdef __SSE2__
  const __m128i space = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t'), cr = _mm_set1_epi8('\r');
  for (; i + 16 <= size; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const __m128i found =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, space), _mm_cmpeq_epi8(bytes, tab)),
                     _mm_cmpeq_epi8(bytes, cr));
    if (_mm_movemask_epi8(found) != 0) return true;
  }
#endif
  for (; i < size; ++i) {
    if (text[i] == ' ' || text[i] == '\t' || text[i] == '\r') return true;
  }
  return false;
}

// Cleans whole lines in place (see ReadWordLists) and returns what is left.
std::string_view CleanLines(char* text, std::size_t size) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = text[i];
    if (c == '\n') {
      while (kept > 0 && (text[kept - 1] == ' ' || text[kept - 1] == '\t')) --kept;
    }
    text[kept++] = c;
  }
  while (kept > 0 && (text[kept - 1] == ' ' || text[kept - 1] == '\t')) --kept;
  return std::string_view(text, kept);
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

int ScowlLevelRead(std::optional<int> level) {
  int read = kScowlLevels[0];
  for (const int nn : kScowlLevels) {
    if (nn <= level.value_or(kDefaultScowlLevel)) read = nn;
  }
  return read;
}

std::vector<WordListFile> ChooseWordLists(const std::string& dictionary_dir,
                                          const std::vector<std::string>& dictionaries,
                                          std::optional<int> level,
                                          const std::optional<std::string>& scowl_dir) {
  if (!dictionaries.empty()) {
    std::vector<WordListFile> files;
    for (const std::string& dictionary : dictionaries) files.push_back({dictionary, 0, ""});
    return files;
  }
  const std::string scowl = scowl_dir ? *scowl_dir + "/" : dictionary_dir + "/scowl/";
  const std::string plain = dictionary_dir + "/words";
  if (IsThere(scowl + "english-words.10")) {
    const auto present = NamesIn(scowl);
    const std::string remedy = scowl_dir ? "KEYLEXICONS_WORDS names " + *scowl_dir +
                                               ", which must hold the english- and "
                                               "american-words lists of each level"
                                         : "reinstall the scowl package";
    std::vector<WordListFile> files;
    for (const int nn : kScowlLevels) {
      if (nn > level.value_or(kDefaultScowlLevel)) break;
      for (const char* list : kScowlWordLists) {
        files.push_back({scowl + list + std::to_string(nn), nn, remedy});
      }
      for (const char* list : kScowlOtherLists) {
        const std::string name = list + std::to_string(nn);
        if (!present.contains(name)) continue;
        files.push_back({scowl + name, nn, remedy, true});
      }
    }
    return files;
  }
  if (scowl_dir) {
    throw SearchError("KEYLEXICONS_WORDS names " + *scowl_dir + ", which has no english-words.10");
  }
  if (level) {
    throw SearchError("--level needs the scowl word lists, but " + scowl +
                      "english-words.10 is missing (" + std::string(kScowlRemedy) + ")");
  }
  if (IsThere(plain)) return {{plain, 0, "install the wamerican package"}};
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
                   const std::function<void(std::string_view text, int level)>& visit,
                   const std::function<void(const WordListFile& file)>& finished,
                   int pipe_wait_ms) {
  // A small buffer, reused: it stays in the processor's cache, where reading a
  // whole file into fresh memory would fault in and copy every page of it.
  constexpr std::size_t kChunk = 64 * 1024;
  const std::unique_ptr<char[]> buffer(new char[kChunk]);
  std::uint64_t total = 0;
  for (const WordListFile& file : files) {
    const int fd = OpenWordList(file, pipe_wait_ms);
    if (fd < 0) continue;
    std::size_t kept = 0;      // the start of a line that the last chunk cut
    bool overlong = false;     // dropping a line longer than the buffer, up to its end
    bool first = true;         // where a byte-order mark may stand
    bool blanks_kept = false;  // the cut line kept may hold blanks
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
      total += static_cast<std::uint64_t>(got);
      if (total > kLargestWordLists) {
        close(fd);
        throw SearchError(file.path + ": word lists larger than 4 GiB are not read");
      }
      char* fresh = buffer.get() + kept;
      bool blanks = blanks_kept;
      if (HasBlankOrReturn(fresh, static_cast<std::size_t>(got))) {
        for (ssize_t i = 0; i < got; ++i) {
          fresh[i] = fresh[i] == '\r' ? '\n' : fresh[i];
          blanks |= fresh[i] == ' ' || fresh[i] == '\t';
        }
      }
      std::string_view text(buffer.get(), kept + static_cast<std::size_t>(got));
      if (first) {
        // A mark that a read of a pipe cut is completed by the next.
        constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
        if (text.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(text)) {
          kept = text.size();
          continue;
        }
        if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
        first = false;
      }
      if (overlong) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) continue;  // kept is 0: all of it dropped
        text.remove_prefix(end + 1);
        overlong = false;
      }
      const std::size_t last_newline = text.rfind('\n');
      const std::size_t whole = last_newline == std::string_view::npos ? 0 : last_newline + 1;
      if (whole > 0) {
        const std::string_view lines = text.substr(0, whole);
        char* start = buffer.get() + (lines.data() - buffer.get());
        visit(blanks ? CleanLines(start, whole) : lines, file.level);
      }
      blanks_kept = blanks;
      kept = text.size() - whole;
      std::memmove(buffer.get(), text.data() + whole, kept);
    }
    close(fd);
    if (kept > 0 && !overlong) {
      visit(CleanLines(buffer.get(), kept), file.level);
    }
    if (finished) finished(file);
  }
}

}  // namespace keylex
