// The index cache's files: the key of the lists' stamps, the file mapped and
// checked, and a new one written beside it and renamed into place.
#include "shell/index_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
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

  // Room for the folder's line.
  using Line = std::array<char, 128>;

  // The folder's line ("scowl -\n" for a folder that is not there; after a
  // stamp the lists' records follow without a line end), written in
  // `line`; empty when it is something else.
  std::string_view FolderLine(Line& line) const {
    static constexpr std::string_view kMissing = "scowl -\n", kStart = "scowl ";
    struct stat info;
    if (fd_ < 0 && error_ == ENOENT) return kMissing;
    if (fd_ < 0 || fstat(fd_, &info) != 0) return {};
    kStart.copy(line.data(), kStart.size());
    const char* const end = Add(info, line.data() + kStart.size());
    return {line.data(), static_cast<std::size_t>(end - line.data())};
  }

  // A list's stamp as the key holds it: a record of fixed size, in the
  // machine's byte order (the index file's header names it), followed by
  // the list's path. Compared whole with the stored one, it needs neither
  // writing as text nor reading back.
  struct ListRecord {
    std::uint32_t level;
    std::uint32_t path_size;
    std::uint64_t size;
    std::int64_t seconds;
    std::int64_t nanoseconds;
    std::uint64_t inode;
    std::uint64_t device;
  };
  static_assert(sizeof(ListRecord) == 48, "no padding between the fields");

  // The record of list `path` of `level` (its path follows it in the key),
  // written in `record`; false when the list is not a regular file, or its
  // path cannot stand in the key.
  bool ListStamp(int level, std::string_view path, ListRecord& record) const {
    struct stat info;
    const std::string_view name = path.substr(std::min(path.size(), folder_.size()));
    const bool inside = fd_ >= 0 && path.starts_with(folder_) && !name.empty() &&
                        name.size() <= NAME_MAX && name.find('/') == std::string_view::npos;
    int done;
    if (inside) {
      char terminated[NAME_MAX + 1];
      std::memcpy(terminated, name.data(), name.size());
      terminated[name.size()] = '\0';
      done = fstatat(fd_, terminated, &info, 0);
    } else {
      done = stat(std::string(path).c_str(), &info);
    }
    if (done != 0 || !S_ISREG(info.st_mode) || path.size() > PATH_MAX) return false;
    record = {static_cast<std::uint32_t>(level),
              static_cast<std::uint32_t>(path.size()),
              static_cast<std::uint64_t>(info.st_size),
              static_cast<std::int64_t>(info.st_mtim.tv_sec),
              static_cast<std::int64_t>(info.st_mtim.tv_nsec),
              static_cast<std::uint64_t>(info.st_ino),
              static_cast<std::uint64_t>(info.st_dev)};
    return true;
  }

  // Appends the folder's line to `key`; false when it is neither a folder
  // nor missing.
  bool AddFolder(std::string& key) const {
    Line line;
    const std::string_view text = FolderLine(line);
    key += text;
    return !text.empty();
  }

  // Appends the record of list `path` of `level` and its path to `key`;
  // false when ListStamp() has none.
  bool AddList(int level, std::string_view path, std::string& key) const {
    ListRecord record;
    if (!ListStamp(level, path, record)) return false;
    key.append(reinterpret_cast<const char*>(&record), sizeof record);
    key += path;
    return true;
  }

 private:
  // Writes `n` in decimal at `at`; where it ends.
  static char* Number(unsigned long long n, char* at) {
    return std::to_chars(at, at + 20, n).ptr;
  }
  // Writes "SIZE MTIME INODE DEVICE" at `at`, the time as
  // seconds.nanoseconds (at most 90 bytes); where it ends.
  static char* Add(const struct stat& info, char* at) {
    at = Number(static_cast<unsigned long long>(info.st_size), at);
    *at++ = ' ';
    at = Number(static_cast<unsigned long long>(info.st_mtim.tv_sec), at);
    *at++ = '.';
    // Nine digits, zero first (as "%09ld" writes them).
    auto ns = static_cast<unsigned long>(info.st_mtim.tv_nsec);
    for (int i = 8; i >= 0; --i, ns /= 10) at[i] = static_cast<char>('0' + ns % 10);
    at += 9;
    *at++ = ' ';
    at = Number(static_cast<unsigned long long>(info.st_ino), at);
    *at++ = ' ';
    return Number(static_cast<unsigned long long>(info.st_dev), at);
  }

  std::string folder_;
  int fd_;
  int error_;
};

// The user whose files the cache keeps and whose folders it makes files in:
// asked of the system once a process, not at each check.
uid_t User() {
  static const uid_t user = geteuid();
  return user;
}

// The longest cache folder used: its files' paths must stay within PATH_MAX.
constexpr std::size_t kLongestFolder = PATH_MAX - 64;

// Whether the folder open on `fd` may have a folder made in it: it is the
// user's, or a shared one whose sticky bit keeps each user's own (/tmp).
bool MayMakeIn(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 && (info.st_uid == User() || (info.st_mode & S_ISVTX) != 0);
}

// Opens `folder`, the last folder of it without following a link, making
// those of its folders that are missing past its first `existing` bytes, in
// a loop, each inside a folder MayMakeIn() allows; -1 at the first error
// other than "exists". Nothing is made when the path cannot be used whole.
int OpenFolder(const std::string& folder, std::size_t existing, bool make) {
  if (folder.empty() || folder[0] != '/' || folder.size() > kLongestFolder) return -1;
  for (std::size_t begin = 0, end; begin < folder.size(); begin = end + 1) {
    end = std::min(folder.find('/', begin), folder.size());
    if (end - begin > NAME_MAX) return -1;
  }
  constexpr int kLast = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int fd = open(folder.c_str(), kLast);
  if (fd >= 0 || errno != ENOENT || !make) return fd;
  fd = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  for (std::size_t begin = 1, end; fd >= 0 && begin < folder.size(); begin = end + 1) {
    end = std::min(folder.find('/', begin), folder.size());
    if (end == begin) continue;
    const std::string name = folder.substr(begin, end - begin);
    const bool last = folder.find_first_not_of('/', end) == std::string::npos;
    const int flags = last ? kLast : O_PATH | O_DIRECTORY | O_CLOEXEC;
    int next = openat(fd, name.c_str(), flags);
    if (next < 0 && errno == ENOENT && end > existing && MayMakeIn(fd) &&
        (mkdirat(fd, name.c_str(), 0700) == 0 || errno == EEXIST)) {
      next = openat(fd, name.c_str(), flags);
    }
    close(fd);
    fd = next;
  }
  return fd;
}

// A name for a new file beside `name`: it and a dot and six letters or
// digits, different on each call.
std::string TemporaryName(std::string_view name, unsigned attempt) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  std::uint64_t bits = (static_cast<std::uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15u) ^
                      (static_cast<std::uint64_t>(getpid()) << 20) ^ (attempt * 0xC2B2AE3Du);
  std::string temporary = std::string(name) + ".";
  for (int i = 0; i < 6; ++i, bits /= 62) temporary += kLetters[bits % 62];
  return temporary;
}

// Whether `name` is that of an index file ("index-" and 16 hex digits) or,
// with `temporary`, of one being written (and a dot and six characters).
bool IsIndexName(std::string_view name, bool temporary) {
  constexpr std::string_view kPrefix = "index-";
  const std::size_t size = kPrefix.size() + 16;
  if (name.size() != size + (temporary ? 7 : 0) || !name.starts_with(kPrefix)) return false;
  for (std::size_t i = kPrefix.size(); i < size; ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
  }
  return !temporary || name[size] == '.';
}

// The state of the SIGBUS handler while an index file is mapped: where the
// mapping is, and whether the file was cut short under it. The handler
// touches only these.
std::byte* volatile mapped_start = nullptr;
volatile std::size_t mapped_size = 0;
volatile sig_atomic_t mapped_cut = 0;
struct sigaction bus_before;

// A read of the mapped index past the end of its file (another process cut it
// short): the mapping is replaced by zeros, which the read then gets, and the
// cut is noted. A fault anywhere else is left to what handled it before.
void OnBusError(int, siginfo_t* info, void*) {
  std::byte* const start = mapped_start;
  const std::size_t size = mapped_size;
  auto* const at = static_cast<std::byte*>(info->si_addr);
  if (start != nullptr && at >= start && at < start + size &&
      mmap(start, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == start) {
    mapped_cut = 1;
    return;
  }
  sigaction(SIGBUS, &bus_before, nullptr);  // the read faults again, as before
}

// The file `name` of the folder open on `folder_fd` mapped, when it is a
// regular file of this user's; its last access time set to now when it is
// more than an hour old (what the bound removes first is the least recently
// used). A SIGBUS handler is in place while it is mapped.
std::shared_ptr<const std::byte> Map(int folder_fd, const std::string& name,
                                     WordIndex::Check check, std::size_t& size) {
  if (mapped_start != nullptr) return nullptr;  // one mapped index a run
  const int fd = openat(folder_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat info;
  void* bytes = MAP_FAILED;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == User() &&
      info.st_size > 0) {
    size = static_cast<std::size_t>(info.st_size);
    // A file checked at once is read whole: its pages are better read
    // ahead, after the hint below where the system can, else as it is mapped.
    const bool whole = check == WordIndex::Check::kAtOnce;
#ifdef MADV_POPULATE_READ
    constexpr int kPopulateOnMap = 0;
#else
    constexpr int kPopulateOnMap = MAP_POPULATE;
#endif
    bytes = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | (whole ? kPopulateOnMap : 0), fd, 0);
    if (bytes != MAP_FAILED) {
      // Pages read in from the disk for it come in large folios, as those
      // of a file just written whole do (see Save()): a later run maps them
      // in a few page faults. A hint, which a system without it ignores.
#ifdef MADV_HUGEPAGE
      madvise(bytes, size, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_READ
      // An older kernel refuses it: the pages are then faulted in as read.
      if (whole) madvise(bytes, size, MADV_POPULATE_READ);
#endif
    }
    constexpr time_t kUseStampSeconds = 60 * 60;
    if (bytes != MAP_FAILED && time(nullptr) - info.st_atim.tv_sec > kUseStampSeconds) {
      const timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_OMIT}};
      futimens(fd, times);
    }
  }
  close(fd);
  if (bytes == MAP_FAILED) return nullptr;
  mapped_start = static_cast<std::byte*>(bytes);
  mapped_size = size;
  mapped_cut = 0;
  struct sigaction on_bus = {};
  on_bus.sa_sigaction = OnBusError;
  // Not deferred: a fault in the handler's own mmap() must not find the
  // signal blocked.
  on_bus.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&on_bus.sa_mask);
  sigaction(SIGBUS, &on_bus, &bus_before);
  return std::shared_ptr<const std::byte>(static_cast<const std::byte*>(bytes),
                                          [size](const std::byte* p) {
                                            sigaction(SIGBUS, &bus_before, nullptr);
                                            mapped_start = nullptr;
                                            munmap(const_cast<std::byte*>(p), size);
                                          });
}

}  // namespace

std::string IndexFileName(std::string_view question) {
  // A 64-bit hash of four lanes of multiply and xor, 32 bytes a step.
  constexpr std::uint64_t kPrime = 0x9E3779B97F4A7C15u;
  std::uint64_t lanes[4] = {0x243F6A8885A308D3u, 0x13198A2E03707344u, 0xA4093822299F31D0u,
                            0x082EFA98EC4E6C89u};
  const auto step = [&](const char* p) {
    for (std::size_t k = 0; k < 4; ++k) {
      std::uint64_t v;
      std::memcpy(&v, p + 8 * k, 8);
      lanes[k] = (lanes[k] ^ v) * kPrime;
      lanes[k] ^= lanes[k] >> 29;
    }
  };
  std::size_t i = 0;
  for (; i + 32 <= question.size(); i += 32) step(question.data() + i);
  char tail[32] = {};
  question.substr(i).copy(tail, sizeof tail);
  step(tail);
  std::uint64_t hash = question.size() * kPrime;
  for (const std::uint64_t lane : lanes) {
    hash = (hash ^ lane) * kPrime;
    hash ^= hash >> 32;
  }
  // "index-" and 16 hex digits, as "%016llx" writes them (without printf's
  // code paged in for every call).
  std::string name = "index-0123456789abcdef";
  for (std::size_t at = name.size(); at-- > name.size() - 16; hash >>= 4) {
    name[at] = "0123456789abcdef"[hash & 15];
  }
  return name;
}

CacheFolder CacheFolderFrom(const char* keylexicons_cache, const char* xdg_cache_home,
                            const char* home) {
  const auto absolute = [](const char* path) { return path != nullptr && path[0] == '/'; };
  if (keylexicons_cache != nullptr && (keylexicons_cache[0] == '\0' ||
                                       std::string_view(keylexicons_cache) == "0")) {
    return {};
  }
  if (absolute(keylexicons_cache)) return {keylexicons_cache, 0};
  if (absolute(xdg_cache_home)) return {std::string(xdg_cache_home) + "/keylexicons", 0};
  if (absolute(home)) return {std::string(home) + "/.cache/keylexicons", std::strlen(home)};
  return {};
}

IndexCache::IndexCache(CacheFolder folder, IndexQuestion question)
    : folder_(std::move(folder)), question_(std::move(question)) {
  // The name leaves out the program's version (its first line), which the
  // key holds: a new version's index replaces the old one's file rather than
  // standing beside it.
  asked_ = Question();
  name_ = IndexFileName(std::string_view(asked_).substr(asked_.find('\n') + 1));
}

IndexCache::~IndexCache() {
  Discard();
  CloseFolder();
}

std::string IndexCache::Question() const {
  // The levels that read the same lists ask the same question.
  return "keylexicons " + std::string(kVersion) + "\nkeypad " +
         (question_.keypad == Keypad::kE161 ? "e161" : "classic") + "\nshortest " +
         std::to_string(question_.shortest) + "\nlevel " +
         std::to_string(ScowlLevelRead(question_.level)) + "\nfolder " +
         question_.dictionary_dir + "\n";
}

int IndexCache::Folder(bool make) {
  if (folder_fd_ < 0) {
    const int fd = OpenFolder(folder_.path, folder_.existing, make);
    struct stat info;
    if (fd >= 0 && fstat(fd, &info) == 0 && info.st_uid == User() &&
        (info.st_mode & (S_IWGRP | S_IWOTH)) == 0) {
      folder_fd_ = fd;
    } else if (fd >= 0) {
      close(fd);
    }
  }
  return folder_fd_;
}

void IndexCache::CloseFolder() {
  if (folder_fd_ >= 0) close(folder_fd_);
  folder_fd_ = -1;
}

bool IndexCache::FileCut() const { return mapped_cut != 0; }

std::optional<WordIndex> IndexCache::Load(WordIndex::Check check, std::string& plain_list) {
  std::size_t size = 0;
  if (Folder(false) < 0) return std::nullopt;
  const std::shared_ptr<const std::byte> bytes = Map(folder_fd_, name_, check, size);
  CloseFolder();
  if (!bytes) return std::nullopt;
  const std::span<const std::byte> file(bytes.get(), size);
  try {
    // The stored key names the lists chosen when it was written; the key of
    // their stamps now must be the same, byte for byte: it is compared with
    // it line by line, in place.
    const WordIndex::FileHeader header = WordIndex::ReadHeader(file);
    const std::string_view stored = header.key;
    const Stamps stamps(question_.dictionary_dir + "/scowl");
    std::string_view rest = stored;
    const auto take = [&rest](std::string_view text) {
      if (text.empty() || !rest.starts_with(text)) return false;
      rest.remove_prefix(text.size());
      return true;
    };
    Stamps::Line now;
    if (!take(asked_) || !take(stamps.FolderLine(now))) return std::nullopt;
    // The first list's level and path, and whether it is the only one.
    std::optional<int> first_level;
    std::string_view first_path;
    bool one_list = true;
    while (!rest.empty()) {
      // A list's record, then its path: the record as its stamp is now,
      // made from the level and path stored, must be the stored one.
      Stamps::ListRecord stored_record, record;
      if (rest.size() < sizeof stored_record) return std::nullopt;
      std::memcpy(&stored_record, rest.data(), sizeof stored_record);
      if (stored_record.path_size > rest.size() - sizeof stored_record ||
          stored_record.level > static_cast<std::uint32_t>(INT_MAX)) {
        return std::nullopt;
      }
      const std::string_view path = rest.substr(sizeof stored_record, stored_record.path_size);
      const int level = static_cast<int>(stored_record.level);
      if (!stamps.ListStamp(level, path, record) ||
          std::memcmp(&record, rest.data(), sizeof record) != 0) {
        return std::nullopt;
      }
      rest.remove_prefix(sizeof record + path.size());
      if (first_level) {
        one_list = false;
      } else {
        first_level = level;
        first_path = path;
      }
    }
    // The plain list, which a run without scowl reads, answers no --level.
    if (!first_level || (question_.level && *first_level == 0)) return std::nullopt;
    // Every byte of the stored key was matched above: the header read is
    // the file's.
    WordIndex index =
        WordIndex::Open(file, header, question_.keypad, question_.shortest, check, bytes);
    if (FileCut()) return std::nullopt;
    if (one_list && *first_level == 0) plain_list = first_path;
    return index;
  } catch (const DamagedIndex&) {
    return std::nullopt;
  }
}

bool IndexCache::Prepare(const std::vector<WordListFile>& files) {
  Discard();
  std::string key = asked_;
  {
    const Stamps stamps(question_.dictionary_dir + "/scowl");
    if (files.empty() || !stamps.AddFolder(key)) return false;
    for (const WordListFile& file : files) {
      if (!stamps.AddList(file.level, file.path, key)) return false;
    }
  }
  const int folder = Folder(true);
  if (folder < 0) return false;
  struct stat info;
  if (fstatat(folder, name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode)) {
    return false;
  }
  for (unsigned attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
    std::string temporary = TemporaryName(name_, attempt);
    fd_ = openat(folder, temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                 0600);
    if (fd_ >= 0) temporary_ = std::move(temporary);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  // Not held while the lists are read: a run with few descriptors needs its
  // own for them.
  CloseFolder();
  if (fd_ < 0) return false;
  key_ = std::move(key);
  return true;
}

void IndexCache::Save(const WordIndex& index) {
  if (fd_ < 0) return;
  // Past a limit on the size of files the write fails (EFBIG) instead of
  // ending the run.
  struct sigaction ignore = {}, before;
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  const bool ignored = sigaction(SIGXFSZ, &ignore, &before) == 0;
  // The whole file in one writev() where it can: the page cache then holds
  // it in large folios, which a later run maps in a few page faults (one for
  // each 2 MiB where the kernel maps them whole) instead of one for each
  // stretch a lookup reads.
  const bool written = index.WriteFile(key_, [this](WordIndex::FilePieces pieces) {
    std::vector<iovec> left;
    left.reserve(pieces.size());
    for (const std::span<const std::byte> piece : pieces) {
      left.push_back({const_cast<std::byte*>(piece.data()), piece.size()});
    }
    for (std::size_t first = 0; first < left.size();) {
      const int count = static_cast<int>(std::min<std::size_t>(left.size() - first, IOV_MAX));
      const ssize_t done = writev(fd_, left.data() + first, count);
      if (done < 0 && errno == EINTR) continue;
      if (done <= 0) return false;
      // Past what was written: whole pieces, then part of one.
      for (auto rest = static_cast<std::size_t>(done); rest > 0;) {
        const std::size_t taken = std::min(rest, left[first].iov_len);
        left[first].iov_base = static_cast<std::byte*>(left[first].iov_base) + taken;
        left[first].iov_len -= taken;
        rest -= taken;
        if (left[first].iov_len == 0) ++first;
      }
      while (first < left.size() && left[first].iov_len == 0) ++first;
    }
    return true;
  });
  if (ignored) sigaction(SIGXFSZ, &before, nullptr);
  const bool closed = close(fd_) == 0;
  fd_ = -1;
  if (Folder(false) >= 0 && written && closed &&
      renameat(folder_fd_, temporary_.c_str(), folder_fd_, name_.c_str()) == 0) {
    temporary_.clear();
  }
  Discard();
  if (Folder(false) >= 0) Tidy(name_);
  CloseFolder();
}

void IndexCache::Tidy(std::string_view kept) {
  // Older than any write takes: another run's write in progress is left alone.
  constexpr time_t kStaleSeconds = 10 * 60;
  const int fd = openat(folder_fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* const dir = fd < 0 ? nullptr : fdopendir(fd);
  if (dir == nullptr) {
    if (fd >= 0) close(fd);
    return;
  }
  const time_t now = time(nullptr);
  struct File {
    timespec used;
    std::uint64_t size;
    std::string name;
  };
  std::vector<File> index_files;
  std::uint64_t total = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    const bool temporary = IsIndexName(name, true);
    struct stat info;
    if ((!temporary && !IsIndexName(name, false)) ||
        fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode) || info.st_uid != User()) {
      continue;
    }
    if (temporary && now - info.st_mtim.tv_sec > kStaleSeconds) {
      unlinkat(dirfd(dir), entry->d_name, 0);
      continue;
    }
    total += static_cast<std::uint64_t>(info.st_size);
    if (name != kept && !temporary) {
      index_files.push_back({info.st_atim, static_cast<std::uint64_t>(info.st_size),
                             std::string(name)});
    }
  }
  std::sort(index_files.begin(), index_files.end(), [](const File& a, const File& b) {
    return a.used.tv_sec != b.used.tv_sec ? a.used.tv_sec < b.used.tv_sec
                                          : a.used.tv_nsec < b.used.tv_nsec;
  });
  for (const File& file : index_files) {
    if (total <= kCacheBound) break;
    if (unlinkat(dirfd(dir), file.name.c_str(), 0) == 0) total -= file.size;
  }
  closedir(dir);
}

void IndexCache::Discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temporary_.empty() && Folder(false) >= 0) unlinkat(folder_fd_, temporary_.c_str(), 0);
  temporary_.clear();
}

}  // namespace keylex
