// Ranking spellings: from the end of the number to its start, each position keeps
// the best few endings, made by merging the already sorted lists of the positions
// that one uncovered digit or one word leads to.
#include "search/spellings.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <tuple>

namespace keylex {
namespace {

constexpr int kUncovered = -1;
constexpr int kEnd = -1;

// One ending of the number from some position: its first segment (a word or an
// uncovered digit) and where its rest stands in the next position's list.
struct Ending {
  int covered = 0;
  int words = 0;
  int level_sum = 0;
  int match = kUncovered;  // index into the matches, or kUncovered
  int next = kEnd;         // index into the list of the position after the segment
};

class Ranker {
 public:
  Ranker(const PhoneNumber& number, std::span<const WordMatch> matches, std::size_t keep)
      : number_(number),
        matches_(matches),
        length_(static_cast<int>(number.digits.size())),
        keep_(keep),
        starting_(length_ + 1),
        best_(length_ + 1) {
    for (int m = 0; m < static_cast<int>(matches.size()); ++m) {
      starting_[matches[m].start].push_back(m);
    }
    best_[length_].push_back(Ending{});
    for (int position = length_ - 1; position >= 0; --position) Merge(position);
  }

  std::vector<std::string> Spellings(std::size_t max) const {
    std::vector<std::string> spellings;
    for (int e = 0; e < static_cast<int>(best_[0].size()); ++e) {
      if (best_[0][e].words == 0) continue;
      if (max != 0 && spellings.size() == max) break;
      spellings.push_back(Render(e));
    }
    return spellings;
  }

 private:
  // A candidate for a position's list: a first segment from `source` (0: the
  // uncovered digit, s > 0: the word starting_[position][s - 1]) before entry
  // `rest` of the list where that segment ends.
  struct Candidate {
    Ending ending;
    int source;
  };

  int SegmentLength(const Ending& ending) const {
    return ending.match == kUncovered ? 1 : static_cast<int>(matches_[ending.match].word.size());
  }

  Ending Extend(int match, int rest_position, int rest) const {
    const Ending& tail = best_[rest_position][rest];
    Ending ending{tail.covered, tail.words, tail.level_sum, match, rest};
    if (match != kUncovered) {
      ending.covered += static_cast<int>(matches_[match].word.size());
      ending.words += 1;
      ending.level_sum += matches_[match].level;
    }
    return ending;
  }

  // Negative when ending `a` ranks before `b`, both starting at `position`.
  int Compare(int position, const Ending& a, const Ending& b) const {
    const auto key = [](const Ending& e) { return std::tuple(-e.covered, e.words, e.level_sum); };
    if (key(a) != key(b)) return key(a) < key(b) ? -1 : 1;
    return CompareText(position, a, b);
  }

  // The letters and digits position by position; where they agree, the ending
  // whose word goes on comes before the one that starts a new segment there.
  int CompareText(int position, Ending a, Ending b) const {
    int start_a = position, start_b = position;
    for (int p = position; p < length_; ++p) {
      const char ca = CharacterAt(a, start_a, p), cb = CharacterAt(b, start_b, p);
      if (ca != cb) return ca < cb ? -1 : 1;
      const bool new_a = start_a == p, new_b = start_b == p;
      if (new_a != new_b) return new_a ? 1 : -1;
      if (p + 1 == start_a + SegmentLength(a) && a.next != kEnd) {
        a = best_[p + 1][a.next];
        start_a = p + 1;
      }
      if (p + 1 == start_b + SegmentLength(b) && b.next != kEnd) {
        b = best_[p + 1][b.next];
        start_b = p + 1;
      }
    }
    return 0;
  }

  char CharacterAt(const Ending& ending, int start, int p) const {
    if (ending.match == kUncovered) return number_.digits[p];
    return static_cast<char>(matches_[ending.match].word[p - start] - 'a' + 'A');
  }

  void Merge(int position) {
    const std::vector<int>& words = starting_[position];
    const int sources = 1 + static_cast<int>(words.size());
    // heads[s]: the next entry of source s's list; ends[s]: where that list stands.
    std::vector<int> heads(sources, 0), ends(sources);
    ends[0] = position + 1;
    for (int s = 1; s < sources; ++s) {
      ends[s] = position + static_cast<int>(matches_[words[s - 1]].word.size());
    }
    std::vector<Ending>& list = best_[position];
    while (list.size() < keep_) {
      int chosen = -1;
      Ending chosen_ending;
      for (int s = 0; s < sources; ++s) {
        if (ends[s] > length_ || heads[s] >= static_cast<int>(best_[ends[s]].size())) continue;
        const Ending ending = Extend(s == 0 ? kUncovered : words[s - 1], ends[s], heads[s]);
        if (chosen < 0 || Compare(position, ending, chosen_ending) < 0) {
          chosen = s;
          chosen_ending = ending;
        }
      }
      if (chosen < 0) break;
      ++heads[chosen];
      list.push_back(chosen_ending);
    }
  }

  // Separators typed between a digit and a word give way to "-", except that a
  // parenthesis stays with the digits it encloses: (800)-FLOWERS, FLOWERS-(800).
  std::string Render(int entry) const {
    std::string text;
    int position = 0;
    bool after_word = false;
    Ending ending = best_[0][entry];
    while (true) {
      const std::string& gap = number_.gaps[position];
      if (ending.match == kUncovered) {
        if (after_word) {
          text += '-';
          if (const auto open = gap.find('('); open != std::string::npos) text += gap.substr(open);
        } else {
          text += gap;
        }
        text += number_.digits[position];
        after_word = false;
      } else {
        if (position > 0) {
          if (const auto close = gap.rfind(')'); !after_word && close != std::string::npos) {
            text += gap.substr(0, close + 1);
          }
          text += '-';
        }
        for (const char c : matches_[ending.match].word) text += static_cast<char>(c - 'a' + 'A');
        after_word = true;
      }
      position += SegmentLength(ending);
      if (position == length_) break;
      ending = best_[position][ending.next];
    }
    if (!after_word) text += number_.gaps[length_];
    return text;
  }

  const PhoneNumber& number_;
  std::span<const WordMatch> matches_;
  int length_;
  std::size_t keep_;
  // starting_[p]: the indexes of the matches that start at position p.
  std::vector<std::vector<int>> starting_;
  // best_[p]: the best endings from position p, best first.
  std::vector<std::vector<Ending>> best_;
};

}  // namespace

std::vector<std::string> BestSpellings(const PhoneNumber& number,
                                       std::span<const WordMatch> matches, std::size_t max) {
  const std::size_t keep = max == 0 ? std::numeric_limits<std::size_t>::max() : max + 1;
  return Ranker(number, matches, keep).Spellings(max);
}

void KeepDistinctMatches(std::vector<WordMatch>& matches) {
  const auto key = [](const WordMatch& m) { return std::tuple(m.start, m.word, m.level); };
  std::sort(matches.begin(), matches.end(),
            [&](const WordMatch& a, const WordMatch& b) { return key(a) < key(b); });
  const auto same = [](const WordMatch& a, const WordMatch& b) {
    return a.start == b.start && a.word == b.word;
  };
  matches.erase(std::unique(matches.begin(), matches.end(), same), matches.end());
}

}  // namespace keylex
