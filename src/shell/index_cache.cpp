// The index cache's files: the key of the lists' stamps, the file mapped and
// checked, and a new one written beside it and renamed into place.
#include "shell/index_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "shell/version.h"

namespace keylex {
namespace {

// The stamps of the key: of the scowl folder, and of each list, looked up
// through the folder when it is in it (one name to look up, not a path). A
// stamp is a file's size, modification time (ns), inode and device, which
// change when the file is changed or replaced, or (for a folder) when names
// are added to it or taken from it.
class Stamps {
 public:
  explicit Stamps(const std::string& folder)
      : folder_(folder + "/"),
        fd_(open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
        error_(fd_ < 0 ? errno : 0) {}
  ~Stamps() {
    if (fd_ >= 0) close(fd_);
  }
  Stamps(const Stamps&) = delete;
  Stamps& operator=(const Stamps&) = delete;

  // Appends the folder's line to `key` ("-" for a folder that is not there);
  // false when it is something else.
  bool AddFolder(std::string& key) const {
    struct stat info;
    key += "scowl ";
    if (fd_ < 0 && error_ == ENOENT) {
      key += "-\n";
      return true;
    }
    if (fd_ < 0 || fstat(fd_, &info) != 0) return false;
    Add(info, key);
    return true;
  }

  // Appends the line of list `path` of `level` to `key`; false when it is
  // not a regular file, or its path cannot stand in a line.
  bool AddList(int level, std::string_view path, std::string& key) const {
    struct stat info;
    const std::string_view name = path.substr(std::min(path.size(), folder_.size()));
    const bool inside = fd_ >= 0 && path.starts_with(folder_) && !name.empty() &&
                        name.find('/') == std::string_view::npos;
    const int done = inside ? fstatat(fd_, std::string(name).c_str(), &info, 0)
                            : stat(std::string(path).c_str(), &info);
    if (done != 0 || !S_ISREG(info.st_mode) || path.find('\n') != std::string_view::npos) {
      return false;
    }
    key += "list ";
    Number(static_cast<unsigned long long>(level), key);
    key += ' ';
    Add(info, key);
    key += ' ';
    key += path;
    key += '\n';
    return true;
  }

 private:
  static void Number(unsigned long long n, std::string& key) {
    char digits[24];
    key.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
  }
  // "SIZE MTIME INODE DEVICE", the time as seconds.nanoseconds.
  static void Add(const struct stat& info, std::string& key) {
    Number(static_cast<unsigned long long>(info.st_size), key);
    key += ' ';
    Number(static_cast<unsigned long long>(info.st_mtim.tv_sec), key);
    key += '.';
    // Nine digits, zero first (as "%09ld" writes them, without its cost at
    // every list of every warm call).
    char nanoseconds[9];
    auto ns = static_cast<unsigned long>(info.st_mtim.tv_nsec);
    for (int i = 8; i >= 0; --i, ns /= 10) nanoseconds[i] = static_cast<char>('0' + ns % 10);
    key.append(nanoseconds, sizeof nanoseconds);
    key += ' ';
    Number(static_cast<unsigned long long>(info.st_ino), key);
    key += ' ';
    Number(static_cast<unsigned long long>(info.st_dev), key);
  }

  std::string folder_;
  int fd_;
  int error_;
};

// Makes `folder` and the folders above it that are missing, mode 0700.
bool MakeFolder(const std::string& folder) {
  struct stat info;
  if (stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  const std::size_t slash = folder.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolder(folder.substr(0, slash))) {
    return false;
  }
  return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// Removes from `folder` the temporary files of a write to the file `name`
// that never finished (the run was killed before the rename): regular files
// named `name` and a six-character suffix, older than any write takes, so that
// another run's write in progress is left alone.
void RemoveStaleTemporaries(const std::string& folder, std::string_view name) {
  constexpr time_t kStaleSeconds = 10 * 60;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  const time_t now = time(nullptr);
  while (const dirent* entry = readdir(dir)) {
    const std::string_view entry_name = entry->d_name;
    if (entry_name.size() != name.size() + 7 || !entry_name.starts_with(name) ||
        entry_name[name.size()] != '.') {
      continue;
    }
    struct stat info;
    if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
        now - info.st_mtim.tv_sec > kStaleSeconds) {
      unlinkat(dirfd(dir), entry->d_name, 0);
    }
  }
  closedir(dir);
}

// The file at `path` mapped, when it is a regular file of this user's.
std::shared_ptr<const std::byte> Map(const std::string& path, WordIndex::Check check,
                                     std::size_t& size) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat info;
  void* bytes = MAP_FAILED;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
      info.st_size > 0) {
    size = static_cast<std::size_t>(info.st_size);
    // A file checked at once is read whole: its pages are better read ahead.
    bytes = mmap(nullptr, size, PROT_READ,
                 MAP_PRIVATE | (check == WordIndex::Check::kAtOnce ? MAP_POPULATE : 0), fd, 0);
  }
  close(fd);
  if (bytes == MAP_FAILED) return nullptr;
  return std::shared_ptr<const std::byte>(
      static_cast<const std::byte*>(bytes),
      [size](const std::byte* p) { munmap(const_cast<std::byte*>(p), size); });
}

}  // namespace

std::string CacheFolderFrom(const char* keylexicons_cache, const char* xdg_cache_home,
                            const char* home) {
  if (keylexicons_cache != nullptr) {
    const std::string_view folder = keylexicons_cache;
    return folder == "0" ? "" : std::string(folder);
  }
  if (xdg_cache_home != nullptr && xdg_cache_home[0] == '/') {
    return std::string(xdg_cache_home) + "/keylexicons";
  }
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.cache/keylexicons";
  return "";
}

IndexCache::IndexCache(std::string folder, IndexQuestion question)
    : folder_(std::move(folder)), question_(std::move(question)) {
  // The name leaves out the program's version (its first line), which the
  // key holds: a new version's index replaces the old one's file rather than
  // standing beside it.
  const std::string asked = Question();
  const std::string_view named = std::string_view(asked).substr(asked.find('\n') + 1);
  char name[32];
  std::snprintf(name, sizeof name, "index-%016llx",
                static_cast<unsigned long long>(BlockChecksum(std::as_bytes(std::span(named)))));
  path_ = folder_ + "/" + name;
}

IndexCache::~IndexCache() { Discard(); }

std::string IndexCache::Question() const {
  return "keylexicons " + std::string(kVersion) + "\nkeypad " +
         (question_.keypad == Keypad::kE161 ? "e161" : "classic") + "\nshortest " +
         std::to_string(question_.shortest) + "\nlevel " +
         (question_.level ? std::to_string(*question_.level) : "default") + "\nfolder " +
         question_.dictionary_dir + "\n";
}

std::optional<WordIndex> IndexCache::Load(WordIndex::Check check,
                                          std::vector<WordListFile>& files) {
  std::size_t size = 0;
  const std::shared_ptr<const std::byte> bytes = Map(path_, check, size);
  if (!bytes) return std::nullopt;
  const std::span<const std::byte> file(bytes.get(), size);
  try {
    // The stored key names the lists chosen when it was written; the key of
    // their stamps now must be the same, byte for byte.
    const std::string_view stored = WordIndex::KeyOf(file);
    const Stamps stamps(question_.dictionary_dir + "/scowl");
    std::string key = Question();
    if (!stamps.AddFolder(key) || !stored.starts_with(key)) return std::nullopt;
    key.reserve(stored.size());
    std::vector<WordListFile> chosen;
    for (std::string_view rest = stored.substr(key.size()); !rest.empty();) {
      const std::size_t end = rest.find('\n');
      if (end == std::string_view::npos || !rest.starts_with("list ")) return std::nullopt;
      const std::string_view line = rest.substr(0, end);
      rest.remove_prefix(end + 1);
      // "list LEVEL SIZE MTIME INODE DEVICE PATH"
      std::size_t at = 0;
      for (int field = 0; field < 6 && at != std::string_view::npos; ++field) {
        at = line.find(' ', at + 1);
      }
      if (at == std::string_view::npos) return std::nullopt;
      const std::string_view path = line.substr(at + 1);
      int level = 0;
      std::from_chars(line.data() + 5, line.data() + line.size(), level);
      if (!stamps.AddList(level, path, key)) return std::nullopt;
      chosen.push_back({std::string(path), level, ""});
    }
    if (chosen.empty()) return std::nullopt;
    WordIndex index =
        WordIndex::Open(file, key, question_.keypad, question_.shortest, check, bytes);
    files = std::move(chosen);
    return index;
  } catch (const DamagedIndex&) {
    return std::nullopt;
  }
}

bool IndexCache::Prepare(const std::vector<WordListFile>& files) {
  Discard();
  const Stamps stamps(question_.dictionary_dir + "/scowl");
  std::string key = Question();
  if (files.empty() || !stamps.AddFolder(key)) return false;
  for (const WordListFile& file : files) {
    if (!stamps.AddList(file.level, file.path, key)) return false;
  }
  if (!MakeFolder(folder_)) return false;
  struct stat info;
  if (lstat(path_.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return false;
  RemoveStaleTemporaries(folder_, path_.substr(folder_.size() + 1));
  std::string temporary = path_ + ".XXXXXX";
  fd_ = mkstemp(temporary.data());
  if (fd_ < 0) return false;
  temporary_ = std::move(temporary);
  key_ = std::move(key);
  return true;
}

void IndexCache::Save(const WordIndex& index) {
  if (fd_ < 0) return;
  const bool written = index.WriteFile(key_, [this](std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
      const ssize_t done = write(fd_, bytes.data(), bytes.size());
      if (done < 0 && errno == EINTR) continue;
      if (done <= 0) return false;
      bytes = bytes.subspan(static_cast<std::size_t>(done));
    }
    return true;
  });
  const bool closed = close(fd_) == 0;
  fd_ = -1;
  if (written && closed && rename(temporary_.c_str(), path_.c_str()) == 0) temporary_.clear();
  Discard();
}

void IndexCache::Discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace keylex
