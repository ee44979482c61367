// The compiled index of the default word lists, kept in a file of the user's
// cache folder between runs, so that a search need not read the lists: one
// file for each keypad, set of lists (the levels that read the same lists
// share it) and dictionary folder, holding with the index the stamps (size,
// times, inode) of the lists it was made of and of the scowl folder they were
// chosen from. It is used only when every stamp is as the file says, its
// header checks out, and each block of it matches its checksum; it is
// replaced whole (written beside it, then renamed), never changed in place.
// The folder is used only when it is the user's own, not a link, and no one
// else may write in it; its index files are kept under kCacheBound bytes in
// all, the least recently used removed first. Every failure of the cache is
// silent: the answers then come from the lists.
#ifndef KEYLEX_SHELL_INDEX_CACHE_H_
#define KEYLEX_SHELL_INDEX_CACHE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "search/keypad.h"
#include "search/word_index.h"
#include "shell/word_lists.h"

namespace keylex {

// The most bytes the index files of a cache folder take together.
inline constexpr std::uint64_t kCacheBound = 64 * 1024 * 1024;

// A cache folder and how much of it may be made.
struct CacheFolder {
  std::string path;  // absolute; empty for no cache
  // The length of the leading part of `path` that is never made (HOME): the
  // folders after it are made when missing.
  std::size_t existing = 0;
};

// The cache folder the environment names: KEYLEXICONS_CACHE ("0" or empty
// for no cache), else $XDG_CACHE_HOME/keylexicons, else
// $HOME/.cache/keylexicons (HOME itself never made); a variable that is not
// an absolute path is passed over as if unset. Each argument is the
// variable's value, or null when it is unset.
CacheFolder CacheFolderFrom(const char* keylexicons_cache, const char* xdg_cache_home,
                            const char* home);

// The name of the index file of `question` (the key's lines after the
// program's version, up to the stamps). It stays the same from one version
// of the program to the next, whatever the index's format, so that a new
// version's index replaces the old one's file rather than standing beside it.
std::string IndexFileName(std::string_view question);

// What an index of the default lists depends on besides the lists.
struct IndexQuestion {
  Keypad keypad = Keypad::kE161;
  std::size_t shortest = 1;
  std::optional<int> level;    // as asked for (--level), or the default
  std::string dictionary_dir;  // where the lists are chosen (see ChooseWordLists())
};

class IndexCache {
 public:
  // `folder`: where the files are kept. Its missing folders are made (mode
  // 0700), one at a time, but only inside a folder of the user's own or a
  // shared one with the sticky bit (/tmp), and none when the path is too long
  // to be used. The folder itself is opened without following a link and used
  // only when it is the user's and neither group nor others may write in it.
  IndexCache(CacheFolder folder, IndexQuestion question);
  ~IndexCache();
  IndexCache(const IndexCache&) = delete;
  IndexCache& operator=(const IndexCache&) = delete;

  // The index kept for the lists as they are now (what ChooseWordLists()
  // chose when it was made: the scowl folder is as it was); when it was made
  // of the plain list alone (no scowl), that list's path in `plain_list`,
  // which is otherwise left as it is. nullopt when there is none, or it is
  // stale, damaged or not a regular file of this user's.
  std::optional<WordIndex> Load(WordIndex::Check check, std::string& plain_list);

  // Before `files` are read for a new index: takes their stamps and opens a
  // new file in the folder. False when the cache cannot keep that index (no
  // usable folder, a list that is not a regular file, a folder where the
  // file would be).
  bool Prepare(const std::vector<WordListFile>& files);

  // Writes `index`, built from the files Prepare() was given, and puts it in
  // place of the old file (a limit on the size of files, SIGXFSZ, fails the
  // write as any error does); then removes the least recently used index
  // files while the folder's hold more than kCacheBound bytes.
  void Save(const WordIndex& index);

  // Whether the file of the index Load() gave has been cut short by another
  // process while it was mapped: what the index reads of it from then on is
  // zeros instead of a fault that would end the run, and its answers must be
  // given up for those of an index built from the lists.
  bool FileCut() const;

 private:
  // The part of the key that the stamps follow.
  std::string Question() const;
  // The folder's descriptor, opened (and, with `make`, made) when it is not
  // open; -1 when it is missing or not fit for use. It is closed again after
  // each use, so that the run holds no more descriptors than it did without
  // it.
  int Folder(bool make);
  void CloseFolder();
  // Removes the unfinished writes of killed runs, then the least recently
  // used index files past the bound, never `kept`.
  void Tidy(std::string_view kept);
  void Discard();

  CacheFolder folder_;
  IndexQuestion question_;
  std::string asked_;  // Question(), made once
  std::string name_;   // the file's name in the folder
  int folder_fd_ = -1;
  // What Prepare() made: the key, the new file's name and its descriptor.
  std::string key_;
  std::string temporary_;
  int fd_ = -1;
};

}  // namespace keylex

#endif  // KEYLEX_SHELL_INDEX_CACHE_H_
