// The compiled index of the default word lists, kept in a file of the user's
// cache folder between runs, so that a search need not read the lists: one
// file for each keypad, level and dictionary folder, holding with the index
// the stamps (size, times, inode) of the lists it was made of and of the scowl
// folder they were chosen from. It is used only when every stamp is as the
// file says, its header checks out, and each block of it matches its checksum;
// it is replaced whole (written beside it, then renamed), never changed in
// place. Every failure of the cache is silent: the answers then come from the
// lists.
#ifndef KEYLEX_SHELL_INDEX_CACHE_H_
#define KEYLEX_SHELL_INDEX_CACHE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "search/keypad.h"
#include "search/word_index.h"
#include "shell/word_lists.h"

namespace keylex {

// The cache folder the environment names: KEYLEXICONS_CACHE ("0" or empty
// for no cache), else $XDG_CACHE_HOME/keylexicons (when that is an absolute
// path), else $HOME/.cache/keylexicons (likewise); empty for no cache. Each
// argument is the variable's value, or null when it is unset.
std::string CacheFolderFrom(const char* keylexicons_cache, const char* xdg_cache_home,
                            const char* home);

// What an index of the default lists depends on besides the lists.
struct IndexQuestion {
  Keypad keypad = Keypad::kE161;
  std::size_t shortest = 1;
  std::optional<int> level;    // as asked for (--level), or the default
  std::string dictionary_dir;  // where the lists are chosen (see ChooseWordLists())
};

class IndexCache {
 public:
  // `folder`: where the files are kept; made (mode 0700) when missing.
  IndexCache(std::string folder, IndexQuestion question);
  ~IndexCache();
  IndexCache(const IndexCache&) = delete;
  IndexCache& operator=(const IndexCache&) = delete;

  // The index kept for the lists as they are now, and the lists it was made
  // of in `files` (what ChooseWordLists() chose then: the scowl folder is as
  // it was). nullopt when there is none, or it is stale, damaged or not a
  // regular file of this user's.
  std::optional<WordIndex> Load(WordIndex::Check check, std::vector<WordListFile>& files);

  // Before `files` are read for a new index: takes their stamps and opens a
  // new file in the folder. False when the cache cannot keep that index (no
  // usable folder, a list that is not a regular file, a folder where the
  // file would be).
  bool Prepare(const std::vector<WordListFile>& files);

  // Writes `index`, built from the files Prepare() was given, and puts it in
  // place of the old file.
  void Save(const WordIndex& index);

 private:
  // The part of the key that the stamps follow.
  std::string Question() const;
  void Discard();

  std::string folder_;
  IndexQuestion question_;
  std::string path_;
  // What Prepare() made: the key, the new file and its descriptor.
  std::string key_;
  std::string temporary_;
  int fd_ = -1;
};

}  // namespace keylex

#endif  // KEYLEX_SHELL_INDEX_CACHE_H_
