// Which word lists a search reads: every scowl level's file names, the lists
// that only some levels have, and reading files whose lines are not words.
#include "shell/word_lists.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "search/phone_number.h"

namespace keylex {
namespace {

namespace fs = std::filesystem;

class WordListsTest : public ::testing::Test {
 protected:
  WordListsTest() {
    std::string pattern = (fs::temp_directory_path() / "keylex_lists_XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    fs::create_directories(dir_ / "scowl");
  }
  ~WordListsTest() override { fs::remove_all(dir_); }

  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }

  fs::path dir_;
};

TEST_F(WordListsTest, EveryLevelsFileNames) {
  const std::string scowl = (dir_ / "scowl").string() + "/";
  const char* const kLevels[] = {"10", "20", "35", "40", "50", "55", "60", "70", "80", "95"};
  const char* const kKinds[] = {"english-words",         "american-words",
                                "english-proper-names",  "american-proper-names",
                                "english-upper",         "american-upper",
                                "english-abbreviations", "american-abbreviations",
                                "english-contractions",  "american-contractions"};
  std::vector<std::string> expected;
  for (const char* level : kLevels) {
    for (const char* kind : kKinds) {
      Write(std::string("scowl/") + kind + "." + level, "");
      expected.push_back(scowl + kind + "." + level);
    }
  }
  std::vector<std::string> chosen;
  for (const WordListFile& file : ChooseWordLists(dir_.string(), {}, 95)) {
    chosen.push_back(file.path);
    EXPECT_EQ(std::to_string(file.level), file.path.substr(file.path.rfind('.') + 1));
    EXPECT_EQ(file.path.find("-words.") == std::string::npos, file.optional) << file.path;
  }
  EXPECT_EQ(expected, chosen);
  // The default stops at 70, a level asked for at that level.
  EXPECT_EQ(8u * std::size(kKinds), ChooseWordLists(dir_.string(), {}, {}).size());
  EXPECT_EQ(3u * std::size(kKinds), ChooseWordLists(dir_.string(), {}, 35).size());
  // A list of the other kinds that a level lacks is not read; a words list is.
  fs::remove(dir_ / "scowl/english-upper.20");
  fs::remove(dir_ / "scowl/american-words.20");
  const auto files = ChooseWordLists(dir_.string(), {}, 20);
  EXPECT_EQ(2u * std::size(kKinds) - 1, files.size());
  EXPECT_EQ(scowl + "american-words.20", files[std::size(kKinds) + 1].path);
}

TEST_F(WordListsTest, MissingOptionalListsArePassedOverMissingWordListsAreNot) {
  Write("a", "cat\n");
  const std::string a = (dir_ / "a").string(), gone = (dir_ / "gone").string();
  std::string read;
  const auto visit = [&](std::string_view text, int) { read += text; };
  ReadWordLists({{a, 10, ""}, {gone, 10, "", true}}, visit);
  EXPECT_EQ("cat\n", read);
  EXPECT_THROW(ReadWordLists({{gone, 10, "reinstall", false}}, visit), SearchError);
}

// A pipe may bring the byte-order mark in two reads: it is passed over all
// the same.
TEST_F(WordListsTest, AByteOrderMarkCutByTheReadsOfAPipeIsPassedOver) {
  const std::string fifo = (dir_ / "fifo").string();
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  for (const std::size_t cut : {1, 2}) {
    SCOPED_TRACE(cut);
    const std::string text = "\xef\xbb\xbf" "act\ncat\n";
    std::thread writer([&] {
      const int fd = open(fifo.c_str(), O_WRONLY);
      ASSERT_EQ(static_cast<ssize_t>(cut), write(fd, text.data(), cut));
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      ASSERT_EQ(static_cast<ssize_t>(text.size() - cut),
                write(fd, text.data() + cut, text.size() - cut));
      close(fd);
    });
    std::string read;
    ReadWordLists({{fifo, 0, ""}}, [&](std::string_view lines, int) { read += lines; });
    writer.join();
    EXPECT_EQ("act\ncat\n", read);
  }
}

}  // namespace
}  // namespace keylex
