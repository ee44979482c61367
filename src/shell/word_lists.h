// Which word lists a search reads, and reading them: the only part of the word
// search that touches files.
#ifndef KEYLEX_SHELL_WORD_LISTS_H_
#define KEYLEX_SHELL_WORD_LISTS_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keylex {

struct WordListFile {
  std::string path;
  int level = 0;  // the scowl size level of its words; 0 for a list without levels
  // How to get the file when it cannot be read, for the error message.
  std::string remedy;
  // A list that not every level has: a missing file is passed over.
  bool optional = false;
};

// The size levels of the scowl lists, most common first.
inline constexpr int kScowlLevels[] = {10, 20, 35, 40, 50, 55, 60, 70, 80, 95};
inline constexpr int kDefaultScowlLevel = 70;

// The scowl lists of each level: the words, which every level has, then the
// names, capitalised words, abbreviations and contractions, which only some
// levels have.
inline constexpr const char* kScowlWordLists[] = {"english-words.", "american-words."};
inline constexpr const char* kScowlOtherLists[] = {
    "english-proper-names.",  "american-proper-names.", "english-upper.",
    "american-upper.",        "english-abbreviations.", "american-abbreviations.",
    "english-contractions.",  "american-contractions."};

// The level whose scowl lists and those below it a search of `level` (the
// default when unset) reads: the highest of kScowlLevels not above it, so
// that --level 71 reads what --level 70 does.
int ScowlLevelRead(std::optional<int> level);

// The lists to read from `dictionary_dir` (normally /usr/share/dict): the
// `dictionaries` alone when there are any; else scowl's lists for every level
// NN up to `level` (default kDefaultScowlLevel): kScowlWordLists, then those
// of kScowlOtherLists that are there (marked optional), from `scowl_dir` when
// given (and then only from there), else from dictionary_dir's scowl/; else,
// when scowl is not installed and no level was asked for, the plain list
// `words`. Throws SearchError when none of them is there.
std::vector<WordListFile> ChooseWordLists(const std::string& dictionary_dir,
                                          const std::vector<std::string>& dictionaries,
                                          std::optional<int> level,
                                          const std::optional<std::string>& scowl_dir = {});

// The total size of the files, as far as they can be measured (0 for the rest).
std::size_t SizeOfWordLists(const std::vector<WordListFile>& files);

// The most bytes of word lists one search reads: the index addresses its
// letters with 32 bits.
inline constexpr std::uint64_t kLargestWordLists = 0xFFFFFFFFu;

// Reads each file and hands its text to `visit` with the file's level, in pieces
// of whole lines (the last line of a file may lack its newline), through one
// reused buffer; a line too long for the buffer (no word is) is left out whole.
// Lines are handed over cleaned: a byte-order mark at the start of a file and
// blanks (spaces, tabs) at the end of a line dropped, and a CR ends a line as a
// newline does. `finished`, when given, is called after each file. Only regular
// files and pipes are read; a named pipe is opened without waiting, and one
// that brings nothing, not even its end, within `pipe_wait_ms` is an error.
// Throws SearchError naming a file that cannot be read (an optional one only
// when it is there), that is of another type, or that takes the lists past
// kLargestWordLists.
void ReadWordLists(const std::vector<WordListFile>& files,
                   const std::function<void(std::string_view text, int level)>& visit,
                   const std::function<void(const WordListFile& file)>& finished = nullptr,
                   int pipe_wait_ms = 10000);

}  // namespace keylex

#endif  // KEYLEX_SHELL_WORD_LISTS_H_
