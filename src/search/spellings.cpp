// Ranking spellings: from the end of the spelled digits to their start, each
// position keeps the best few endings of each kind (beginning with a word, or
// with a kept digit), made by merging the already sorted lists of the
// positions that one kept digit or one word leads to. Every cost is a sum over
// segments plus a charge at each place a word meets a kept digit, which
// depends only on the two segments there, so the merge is exact.
#include "search/spellings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <tuple>

#include "search/word_entry.h"

namespace keylex {
namespace {

constexpr int kUncovered = -1;
constexpr int kEnd = -1;
enum Kind { kWordFirst = 0, kDigitFirst = 1 };

// One ending of the spelled digits from some position: its first segment (a
// word or a kept digit) and where its rest stands among the next position's
// lists.
struct Ending {
  int cost = 0;
  int words = 0;
  int match = kUncovered;  // index into the matches, or kUncovered
  int next = kEnd;         // index into the list of the position after the segment
  Kind next_kind = kWordFirst;
};

// An entry of a source's list while lists are merged: its cost and words, the
// source and its index in the source's list.
struct Candidate {
  int cost, words, source, rest;
  int end, match;        // where the source's segment ends; its match or kUncovered
  int base, base_words;  // what the segment itself adds
};

// A list of endings being merged: the entries so far, best first, and the
// heap of each source's next candidate. The candidate last taken stays at the
// back of the vector, out of the heap, until the list is asked for one more
// entry: only then is its source's next entry worked out, so that asking for
// the first few entries of a list works out no more of the lists below it.
struct Merging {
  std::vector<Ending> list;
  std::vector<Candidate> heap;
  bool started = false;
  bool taken = false;  // heap.back() is the candidate last taken
};

// The vectors a ranking works in, kept from one number to the next so that a
// batch of numbers does not allocate them anew each time.
struct Workspace {
  std::vector<std::vector<int>> starting;
  std::vector<std::array<Merging, 2>> best;

  void Reset(std::size_t positions) {
    if (starting.size() < positions) starting.resize(positions);
    if (best.size() < positions) best.resize(positions);
    for (std::size_t p = 0; p < positions; ++p) {
      starting[p].clear();
      for (Merging& merging : best[p]) {
        merging.list.clear();
        merging.heap.clear();
        merging.started = false;
        merging.taken = false;
      }
    }
  }
};

class Ranker {
 public:
  Ranker(const PhoneNumber& number, std::span<const WordMatch> matches, std::size_t keep,
         Workspace& workspace)
      : number_(number),
        matches_(matches),
        first_(static_cast<int>(number.first_spelled)),
        length_(static_cast<int>(number.digits.size()) - first_),
        keep_(keep),
        starting_((workspace.Reset(static_cast<std::size_t>(length_ + 1)), workspace.starting)),
        best_(workspace.best) {
    for (int m = 0; m < static_cast<int>(matches.size()); ++m) {
      const WordMatch& match = matches[m];
      if (match.start < 0 || match.start >= length_) continue;
      const int past = match.start + static_cast<int>(match.word.size()) - length_;
      if (past > static_cast<int>(kLongestOverrun)) continue;
      starting_[match.start].push_back(m);
    }
    for (int digit = 0; digit < first_; ++digit) {
      lead_ += number_.gaps[digit];
      lead_ += number_.digits[digit];
    }
    // The empty ending at the end counts as a word there, so that a kept last
    // digit meets no word.
    best_[length_][kWordFirst].list.push_back(Ending{});
    best_[length_][kWordFirst].started = best_[length_][kDigitFirst].started = true;
  }

  std::vector<std::string> Spellings(std::size_t max) {
    std::vector<std::string> spellings;
    if (length_ <= 0) return spellings;
    // The two lists of the start, merged.
    std::size_t at[2] = {0, 0};
    while (max == 0 || spellings.size() < max) {
      int chosen = -1;
      for (const Kind kind : {kWordFirst, kDigitFirst}) {
        if (!Has(0, kind, at[kind])) continue;
        if (chosen < 0 ||
            Compare(0, best_[0][kind].list[at[kind]], best_[0][chosen].list[at[chosen]]) < 0) {
          chosen = kind;
        }
      }
      if (chosen < 0) break;
      const Ending ending = best_[0][chosen].list[at[chosen]++];
      if (ending.words > 0) spellings.push_back(Render(ending));
    }
    return spellings;
  }

 private:
  int SegmentLength(int position, const Ending& ending) const {
    if (ending.match == kUncovered) return 1;
    return std::min(static_cast<int>(matches_[ending.match].word.size()), length_ - position);
  }

  // The charge where kept digits and a word meet at `boundary`: none where
  // people break a number (digits before a word after the first digit or
  // before the last four, 4-CANCER, 241-FORD; a word before the last three or
  // four digits, FREE-411, AMP-2001), kOddBreak elsewhere.
  int BreakCost(int boundary, bool digits_first) const {
    const bool usual = digits_first ? boundary == 1 || boundary == length_ - 4
                                    : boundary == length_ - 3 || boundary == length_ - 4;
    return usual ? 0 : kOddBreak;
  }

  // The ending made of segment `match` at `position` before entry `rest` of
  // list `kind` of the position after it.
  // With `rest` -1, the segment's own cost alone.
  Ending Extend(int position, int match, int rest_position, Kind kind, int rest) const {
    Ending ending{0, 0, match, rest, kind};
    if (rest >= 0) {
      ending.cost = best_[rest_position][kind].list[rest].cost;
      ending.words = best_[rest_position][kind].list[rest].words;
    }
    if (match == kUncovered) {
      ending.cost += kKeptDigit;
      if (kind == kWordFirst && rest_position < length_)
        ending.cost += BreakCost(rest_position, true);
    } else {
      const WordMatch& word = matches_[match];
      ending.cost += word.cost + kWordCost;
      const int past = position + static_cast<int>(word.word.size()) - length_;
      if (past > 0) ending.cost += past * kOverrunLetter;
      ending.words += 1;
      if (kind == kDigitFirst) ending.cost += BreakCost(rest_position, false);
    }
    return ending;
  }

  // Negative when ending `a` ranks before `b`, both starting at `position`.
  int Compare(int position, const Ending& a, const Ending& b) const {
    if (a.cost != b.cost) return a.cost < b.cost ? -1 : 1;
    if (a.words != b.words) return a.words < b.words ? -1 : 1;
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
      if (p + 1 == length_) break;
      if (p + 1 == start_a + SegmentLength(start_a, a)) {
        a = best_[p + 1][a.next_kind].list[a.next];
        start_a = p + 1;
      }
      if (p + 1 == start_b + SegmentLength(start_b, b)) {
        b = best_[p + 1][b.next_kind].list[b.next];
        start_b = p + 1;
      }
    }
    // Equal over the digits: the last word that runs on least first, then the
    // letters past the end.
    const auto word = [this](const Ending& e) {
      return e.match == kUncovered ? std::string_view() : matches_[e.match].word;
    };
    if (word(a).size() != word(b).size()) return word(a).size() < word(b).size() ? -1 : 1;
    return word(a).compare(word(b));
  }

  char CharacterAt(const Ending& ending, int start, int p) const {
    if (ending.match == kUncovered) return number_.digits[first_ + p];
    return static_cast<char>(matches_[ending.match].word[p - start] - 'a' + 'A');
  }

  // Whether list `kind` of `position` has an entry `index`, working it out
  // if need be: each list is the merge of its sources' sorted lists (a kept
  // digit or a word before each list of the position it leads to), through a
  // heap of each source's next candidate, and only as far as it is asked for.
  // A source adds the same cost to every entry of its list.
  bool Has(int position, Kind kind, std::size_t index) {
    // Most asks are for an entry already worked out.
    if (index < best_[position][kind].list.size()) return true;
    return Extends(position, kind, index);
  }

  // Has() for an entry not yet worked out.
  [[gnu::noinline]] bool Extends(int position, Kind kind, std::size_t index) {
    Merging& merging = best_[position][kind];
    if (!merging.started) Start(position, kind);
    const auto later = [this, position](const Candidate& a, const Candidate& b) {
      return Later(position, a, b);
    };
    std::vector<Candidate>& heap = merging.heap;
    while (merging.list.size() <= index && merging.list.size() < keep_) {
      if (merging.taken) {
        merging.taken = false;
        if (Advance(heap.back())) {
          std::push_heap(heap.begin(), heap.end(), later);
        } else {
          heap.pop_back();
        }
      }
      if (heap.empty()) break;
      std::pop_heap(heap.begin(), heap.end(), later);
      merging.list.push_back(EndingOf(heap.back()));
      merging.taken = true;
    }
    return index < merging.list.size();
  }

  // The sources of a position's list of `kind`: the kept digit (source 0, 1)
  // or word starting_[position][s - 1] (source 2s, 2s + 1) before the list of
  // kind source % 2 where it ends.
  void Start(int position, Kind kind) {
    Merging& merging = best_[position][kind];
    merging.started = true;
    const std::vector<int>& words = starting_[position];
    const int from = kind == kDigitFirst ? 0 : 2;
    const int to = kind == kDigitFirst ? 2 : 2 * (1 + static_cast<int>(words.size()));
    for (int source = from; source < to; ++source) {
      const int s = source / 2;
      const int match = s == 0 ? kUncovered : words[s - 1];
      const int end =
          s == 0 ? position + 1
                 : std::min(length_, position + static_cast<int>(matches_[match].word.size()));
      const Kind next = static_cast<Kind>(source % 2);
      const int base = Extend(position, match, end, next, -1).cost;
      Candidate c{0, 0, source, -1, end, match, base, s == 0 ? 0 : 1};
      if (Advance(c)) merging.heap.push_back(c);
    }
    const auto later = [this, position](const Candidate& a, const Candidate& b) {
      return Later(position, a, b);
    };
    std::make_heap(merging.heap.begin(), merging.heap.end(), later);
  }

  // The heap order of candidates at `position`: true when `a` ranks after `b`.
  bool Later(int position, const Candidate& a, const Candidate& b) const {
    if (a.cost != b.cost) return a.cost > b.cost;
    if (a.words != b.words) return a.words > b.words;
    return CompareText(position, EndingOf(a), EndingOf(b)) > 0;
  }

  // Moves candidate `c` on to the next entry of its source's list; false
  // when there is none.
  bool Advance(Candidate& c) {
    const Kind next = static_cast<Kind>(c.source % 2);
    const std::size_t at = static_cast<std::size_t>(c.rest + 1);
    if (!Has(c.end, next, at)) return false;
    const Ending& rest = best_[c.end][next].list[at];
    c.rest = static_cast<int>(at);
    c.cost = c.base + rest.cost;
    c.words = c.base_words + rest.words;
    return true;
  }

  static Ending EndingOf(const Candidate& c) {
    return Ending{c.cost, c.words, c.match, c.rest, static_cast<Kind>(c.source % 2)};
  }

  // Separators typed between a digit and a word give way to "-", except that a
  // parenthesis stays with the digits it encloses: (800)-FLOWERS, FLOWERS-(800).
  // The digits before the spelled ones are written as typed.
  std::string Render(Ending ending) const {
    std::string text;
    text += lead_;
    int position = 0;
    bool after_word = false;
    while (true) {
      const int at = first_ + position;
      const std::string& gap = number_.gaps[at];
      if (ending.match == kUncovered) {
        if (after_word) {
          text += '-';
          if (const auto open = gap.find('('); open != std::string::npos) text += gap.substr(open);
        } else {
          text += gap;
        }
        text += number_.digits[at];
        after_word = false;
      } else {
        if (at > 0) {
          if (const auto close = gap.rfind(')'); !after_word && close != std::string::npos) {
            text += gap.substr(0, close + 1);
          }
          text += '-';
        }
        const std::size_t from = text.size();
        text += matches_[ending.match].word;
        for (std::size_t c = from; c < text.size(); ++c) text[c] = static_cast<char>(text[c] - 'a' + 'A');
        after_word = true;
      }
      position += SegmentLength(position, ending);
      if (position >= length_) break;
      ending = best_[position][ending.next_kind].list[ending.next];
    }
    if (!after_word) text += number_.gaps[first_ + length_];
    text += number_.extension;
    return text;
  }

  const PhoneNumber& number_;
  std::span<const WordMatch> matches_;
  int first_;
  int length_;
  std::size_t keep_;
  std::string lead_;  // the digits before the spelled ones, as typed
  // starting_[p]: the indexes of the matches that start at position p
  // (entries past length_ + 1 are left from longer numbers).
  std::vector<std::vector<int>>& starting_;
  // best_[p][kind]: the best endings from position p of that kind, best first,
  // as far as they have been asked for.
  std::vector<std::array<Merging, 2>>& best_;
};

}  // namespace

std::vector<std::string> BestSpellings(const PhoneNumber& number,
                                       std::span<const WordMatch> matches, std::size_t max) {
  // One more than asked for, for the ending of kept digits alone.
  const std::size_t keep = max == 0 ? std::numeric_limits<std::size_t>::max() : max + 1;
  thread_local Workspace workspace;
  return Ranker(number, matches, keep, workspace).Spellings(max);
}

void KeepDistinctMatches(std::vector<WordMatch>& matches) {
  const auto key = [](const WordMatch& m) { return std::tuple(m.start, m.word, m.cost); };
  std::sort(matches.begin(), matches.end(),
            [&](const WordMatch& a, const WordMatch& b) { return key(a) < key(b); });
  const auto same = [](const WordMatch& a, const WordMatch& b) {
    return a.start == b.start && a.word == b.word;
  };
  matches.erase(std::unique(matches.begin(), matches.end(), same), matches.end());
}

}  // namespace keylex
