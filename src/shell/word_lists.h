// Which word lists a search reads, and reading them: the only part of the word
// search that touches files.
#ifndef KEYLEX_SHELL_WORD_LISTS_H_
#define KEYLEX_SHELL_WORD_LISTS_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keylex {

struct WordListFile {
  std::string path;
  int level = 0;  // the commonness of its words; 0 for a list without commonness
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

// The lists to read from `dictionary_dir` (normally /usr/share/dict): `dictionary`
// alone when given; else scowl's lists for every level NN up to `level`
// (default kDefaultScowlLevel): kScowlWordLists, then those of
// kScowlOtherLists that are there (marked optional); else, when
// scowl is not installed and no level was asked for, the plain list `words`.
// Throws SearchError when none of them is there.
std::vector<WordListFile> ChooseWordLists(const std::string& dictionary_dir,
                                          const std::optional<std::string>& dictionary,
                                          std::optional<int> level);

// The total size of the files, as far as they can be measured (0 for the rest).
std::size_t SizeOfWordLists(const std::vector<WordListFile>& files);

// Reads each file and hands its text to `visit` with the file's level, in pieces
// of whole lines (the last line of a file may lack its newline), through one
// reused buffer; a line too long for the buffer (no word is) is left out whole.
// Throws SearchError naming a file that cannot be read (an optional one only
// when it is there).
void ReadWordLists(const std::vector<WordListFile>& files,
                   const std::function<void(std::string_view text, int level)>& visit);

}  // namespace keylex

#endif  // KEYLEX_SHELL_WORD_LISTS_H_
