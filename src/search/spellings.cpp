// Ranking spellings: from the end of the spelled digits to their start, each
// position keeps the best few endings of each kind (beginning with a word, or
// with a kept digit), made by merging the already sorted lists of the
// positions that one kept digit or one word leads to. Every cost is a sum over
// segments plus a charge at each place a word meets a kept digit, which
// depends only on the two segments there, so the merge is exact.
//
// The cost and words of each list's best entry are worked out first, in one
// pass from the end; a source (a segment before the list of the position it
// leads to) then joins a list's merge only once the entries still to come can
// rank as its first one does, so that the sources and the lists below them that
// no asked-for entry needs are never worked out.
#include "search/spellings.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <limits>
#include <tuple>

#include "search/word_entry.h"

namespace keylex {
namespace {

constexpr int kDigit = -1;  // the segment of an ending is a kept digit
enum Kind : std::uint8_t { kWordFirst = 0, kDigitFirst = 1 };

// How an ending ranks before its text is looked at: its cost in the high half
// and its words in the low half, so that one comparison orders both.
using Rank = std::uint64_t;
constexpr Rank kNoRank = std::numeric_limits<Rank>::max();  // an empty list's best

constexpr Rank RankOf(int cost, int words) {
  return static_cast<Rank>(cost) << 32 | static_cast<std::uint32_t>(words);
}

// One ending of the spelled digits from some position: its first segment (a
// word or a kept digit) and where its rest stands among the next position's
// lists.
struct Ending {
  Rank rank = 0;
  int match = kDigit;  // index into the matches, or kDigit
  int next = -1;       // index into the list of the position after the segment
  Kind next_kind = kWordFirst;
};

// A source of a list: a segment at the list's position before the list of
// `next_kind` of the position `end` where it ends. Every entry of the source
// is an entry of that list with `base` added; `first` is its best.
struct Source {
  Rank first = kNoRank;
  Rank base = 0;
  int match = kDigit;
  int end = 0;
  Kind next_kind = kWordFirst;
};

// A source's entry while a list is merged: its rank, the source (an index into
// Ranker::sources_) and the entry of the list below it.
struct Candidate {
  Rank rank;
  int source;
  int rest;
};

// A list of endings being merged: the entries so far, best first, and the heap
// of the next candidate of each source taken in so far. The sources not yet
// taken in, sources_[pending, end), are in the order of their first entries.
// The candidate last taken stays at the back of the vector, out of the heap,
// until the list is asked for one more entry: only then is its source's next
// entry worked out, so that asking for the first few entries of a list works
// out no more of the lists below it.
struct Merging {
  std::vector<Ending> list;
  std::vector<Candidate> heap;
  int pending = 0, end = 0;
  bool started = false;
  bool taken = false;  // heap.back() is the candidate last taken
};

// The vectors a ranking works in, kept from one number to the next so that a
// batch of numbers does not allocate them anew each time.
struct Workspace {
  std::vector<int> starting;     // the matches, by the position they start at
  std::vector<int> starts;       // starting[starts[p], starts[p + 1]) start at p
  std::vector<Source> sources;   // the sources of each list, a list's together
  std::vector<Rank> best;        // best[2p + kind]: the rank of that list's best entry
  std::vector<Merging> lists;    // lists[2p + kind]
  std::string lead;

  void Reset(std::size_t positions) {
    if (lists.size() < 2 * positions) lists.resize(2 * positions);
    for (std::size_t l = 0; l < 2 * positions; ++l) {
      Merging& merging = lists[l];
      merging.list.clear();
      merging.heap.clear();
      merging.pending = merging.end = 0;
      merging.started = false;
      merging.taken = false;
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
        sources_(workspace.sources),
        best_(workspace.best),
        lead_(workspace.lead),
        lists_(workspace.lists) {
    if (length_ <= 0) return;
    lead_.clear();
    for (int digit = 0; digit < first_; ++digit) {
      lead_ += number_.gaps[digit];
      lead_ += number_.digits[digit];
    }
    // A spelling's text: the lead, every separator at most once, a letter or
    // digit a digit and a "-" before each segment, the letters past the end,
    // the extension.
    longest_text_ = lead_.size() + 2 * static_cast<std::size_t>(length_) + kLongestOverrun +
                    number_.extension.size();
    for (int at = first_; at <= first_ + length_; ++at) longest_text_ += number_.gaps[at].size();
    workspace.Reset(static_cast<std::size_t>(length_ + 1));
    SortByStart(workspace);
    MakeSources(workspace);
  }

  // Whether there is a next spelling; if so, its ending at position 0.
  bool Next(Ending& spelling) {
    if (length_ <= 0) return false;
    // The two lists of the start, merged; the ending of kept digits alone is
    // no spelling.
    while (true) {
      int chosen = -1;
      for (const Kind kind : {kWordFirst, kDigitFirst}) {
        if (!Has(0, kind, at_[kind])) continue;
        if (chosen < 0 || Compare(0, Entry(0, kind, at_[kind]), Entry(0, chosen, at_[chosen])) < 0) {
          chosen = kind;
        }
      }
      if (chosen < 0) return false;
      spelling = Entry(0, chosen, at_[chosen]++);
      if (static_cast<std::uint32_t>(spelling.rank) > 0) return true;
    }
  }

  // Separators typed between a digit and a word give way to "-", except that a
  // parenthesis stays with the digits it encloses: (800)-FLOWERS, FLOWERS-(800).
  // The digits before the spelled ones are written as typed.
  void Render(Ending ending, std::string& text) const {
    const std::size_t from = text.size();
    text.resize(from + longest_text_);
    char* out = text.data() + from;
    const auto put = [&out](std::string_view piece) {
      for (const char c : piece) *out++ = c;
    };
    put(lead_);
    int position = 0;
    bool after_word = false;
    while (true) {
      const int at = first_ + position;
      const std::string_view gap = number_.gaps[at];
      if (ending.match == kDigit) {
        if (after_word) {
          *out++ = '-';
          if (const auto open = gap.find('('); open != std::string_view::npos) put(gap.substr(open));
        } else {
          put(gap);
        }
        *out++ = number_.digits[at];
        after_word = false;
      } else {
        if (at > 0) {
          if (const auto close = gap.rfind(')'); !after_word && close != std::string_view::npos) {
            put(gap.substr(0, close + 1));
          }
          *out++ = '-';
        }
        for (const char c : matches_[ending.match].word) *out++ = static_cast<char>(c - 'a' + 'A');
        after_word = true;
      }
      position += SegmentLength(position, ending);
      if (position >= length_) break;
      ending = Entry(position, ending.next_kind, ending.next);
    }
    if (!after_word) put(number_.gaps[first_ + length_]);
    put(number_.extension);
    text.resize(static_cast<std::size_t>(out - text.data()));
  }

 private:
  // The matches that can be used, by the position they start at: a counting
  // sort, the matches of one start in their given order.
  void SortByStart(Workspace& workspace) {
    std::vector<int>& starts = workspace.starts;
    starts.assign(static_cast<std::size_t>(length_ + 2), 0);
    for (const WordMatch& match : matches_) {
      if (Usable(match)) ++starts[static_cast<std::size_t>(match.start + 2)];
    }
    for (int p = 2; p <= length_ + 1; ++p) starts[p] += starts[p - 1];
    workspace.starting.resize(static_cast<std::size_t>(starts[length_ + 1]));
    for (int m = 0; m < static_cast<int>(matches_.size()); ++m) {
      if (Usable(matches_[m])) workspace.starting[starts[matches_[m].start + 1]++] = m;
    }
  }

  bool Usable(const WordMatch& match) const {
    if (match.start < 0 || match.start >= length_) return false;
    const int past = match.start + static_cast<int>(match.word.size()) - length_;
    return past <= static_cast<int>(kLongestOverrun);
  }

  // Every list's sources with what each adds, and the rank of every list's
  // best entry, from the end to the start.
  void MakeSources(const Workspace& workspace) {
    sources_.clear();
    best_.assign(static_cast<std::size_t>(2 * (length_ + 1)), kNoRank);
    // The empty ending at the end counts as a word there, so that a kept last
    // digit meets no word.
    best_[ListOf(length_, kWordFirst)] = 0;
    Merging& last = lists_[ListOf(length_, kWordFirst)];
    last.list.push_back(Ending{});
    last.started = lists_[ListOf(length_, kDigitFirst)].started = true;
    for (int position = length_ - 1; position >= 0; --position) {
      const int digit_first = BeginSources(position, kDigitFirst);
      for (const Kind next : {kWordFirst, kDigitFirst}) {
        AddSource(position, kDigit, position + 1, next);
      }
      EndSources(position, kDigitFirst, digit_first);
      const int word_first = BeginSources(position, kWordFirst);
      for (int s = workspace.starts[position]; s < workspace.starts[position + 1]; ++s) {
        const int match = workspace.starting[s];
        const int end =
            std::min(length_, position + static_cast<int>(matches_[match].word.size()));
        for (const Kind next : {kWordFirst, kDigitFirst}) AddSource(position, match, end, next);
      }
      EndSources(position, kWordFirst, word_first);
    }
  }

  int BeginSources(int position, Kind kind) {
    lists_[ListOf(position, kind)].pending = static_cast<int>(sources_.size());
    return static_cast<int>(sources_.size());
  }

  // The sources added since `begin` are those of the list; its best entry is
  // the best of their first entries.
  void EndSources(int position, Kind kind, int begin) {
    Merging& merging = lists_[ListOf(position, kind)];
    merging.end = static_cast<int>(sources_.size());
    Rank best = kNoRank;
    for (int s = begin; s < merging.end; ++s) best = std::min(best, sources_[s].first);
    best_[ListOf(position, kind)] = best;
  }

  // Adds the source of segment `match` at `position` before list `next` of
  // `end`, unless that list is empty.
  void AddSource(int position, int match, int end, Kind next) {
    const Rank below = best_[ListOf(end, next)];
    if (below == kNoRank) return;
    int cost = 0, words = 0;
    if (match == kDigit) {
      cost = kKeptDigit;
      if (next == kWordFirst && end < length_) cost += BreakCost(end, true);
    } else {
      const WordMatch& word = matches_[match];
      cost = word.cost + kWordCost;
      const int past = position + static_cast<int>(word.word.size()) - length_;
      if (past > 0) cost += past * kOverrunLetter;
      words = 1;
      if (next == kDigitFirst) cost += BreakCost(end, false);
    }
    const Rank base = RankOf(cost, words);
    sources_.push_back(Source{base + below, base, match, end, next});
  }

  static int ListOf(int position, int kind) { return 2 * position + kind; }

  const Ending& Entry(int position, int kind, std::size_t index) const {
    return lists_[ListOf(position, kind)].list[index];
  }

  int SegmentLength(int position, const Ending& ending) const {
    if (ending.match == kDigit) return 1;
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

  // Negative when ending `a` ranks before `b`, both starting at `position`.
  int Compare(int position, const Ending& a, const Ending& b) const {
    if (a.rank != b.rank) return a.rank < b.rank ? -1 : 1;
    return CompareText(position, a, b);
  }

  // The letters and digits position by position; where they agree, the ending
  // whose word goes on comes before the one that starts a new segment there.
  [[gnu::noinline]] int CompareText(int position, Ending a, Ending b) const {
    int start_a = position, start_b = position;
    for (int p = position; p < length_; ++p) {
      const char ca = CharacterAt(a, start_a, p), cb = CharacterAt(b, start_b, p);
      if (ca != cb) return ca < cb ? -1 : 1;
      const bool new_a = start_a == p, new_b = start_b == p;
      if (new_a != new_b) return new_a ? 1 : -1;
      if (p + 1 == length_) break;
      if (p + 1 == start_a + SegmentLength(start_a, a)) {
        a = Entry(p + 1, a.next_kind, a.next);
        start_a = p + 1;
      }
      if (p + 1 == start_b + SegmentLength(start_b, b)) {
        b = Entry(p + 1, b.next_kind, b.next);
        start_b = p + 1;
      }
    }
    // Equal over the digits: the last word that runs on least first, then the
    // letters past the end.
    const auto word = [this](const Ending& e) {
      return e.match == kDigit ? std::string_view() : matches_[e.match].word;
    };
    if (word(a).size() != word(b).size()) return word(a).size() < word(b).size() ? -1 : 1;
    return word(a).compare(word(b));
  }

  char CharacterAt(const Ending& ending, int start, int p) const {
    if (ending.match == kDigit) return number_.digits[first_ + p];
    return static_cast<char>(matches_[ending.match].word[p - start] - 'a' + 'A');
  }

  // Whether list `kind` of `position` has an entry `index`, working it out
  // if need be: each list is the merge of its sources' sorted lists (a kept
  // digit or a word before each list of the position it leads to), through a
  // heap of each source's next candidate, and only as far as it is asked for.
  bool Has(int position, int kind, std::size_t index) {
    // Most asks are for an entry already worked out.
    if (index < lists_[ListOf(position, kind)].list.size()) return true;
    return Extends(position, kind, index);
  }

  // Has() for an entry not yet worked out.
  [[gnu::noinline]] bool Extends(int position, int kind, std::size_t index) {
    Merging& merging = lists_[ListOf(position, kind)];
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
      // A source joins once its first entry ranks no lower than the best
      // candidate: no entry of a source still waiting can come before that
      // candidate, which a tie leaves to the text to decide.
      while (merging.pending < merging.end &&
             (heap.empty() || sources_[merging.pending].first <= heap.front().rank)) {
        const int s = merging.pending++;
        const Source& source = sources_[s];
        Has(source.end, source.next_kind, 0);
        assert(source.base + Entry(source.end, source.next_kind, 0).rank == source.first);
        heap.push_back(Candidate{source.first, s, 0});
        std::push_heap(heap.begin(), heap.end(), later);
      }
      if (heap.empty()) break;
      std::pop_heap(heap.begin(), heap.end(), later);
      merging.list.push_back(EndingOf(heap.back()));
      merging.taken = true;
    }
    return index < merging.list.size();
  }

  // Puts a list's sources in the order of their first entries.
  void Start(int position, int kind) {
    Merging& merging = lists_[ListOf(position, kind)];
    merging.started = true;
    std::sort(sources_.begin() + merging.pending, sources_.begin() + merging.end,
              [](const Source& a, const Source& b) { return a.first < b.first; });
  }

  // The heap order of candidates at `position`: true when `a` ranks after `b`.
  bool Later(int position, const Candidate& a, const Candidate& b) const {
    if (a.rank != b.rank) return a.rank > b.rank;
    return CompareText(position, EndingOf(a), EndingOf(b)) > 0;
  }

  // Moves candidate `c` on to the next entry of its source's list; false
  // when there is none.
  bool Advance(Candidate& c) {
    const Source& source = sources_[c.source];
    const std::size_t at = static_cast<std::size_t>(c.rest + 1);
    if (!Has(source.end, source.next_kind, at)) return false;
    c.rest = static_cast<int>(at);
    c.rank = source.base + Entry(source.end, source.next_kind, at).rank;
    return true;
  }

  Ending EndingOf(const Candidate& c) const {
    const Source& source = sources_[c.source];
    return Ending{c.rank, source.match, c.rest, source.next_kind};
  }

  const PhoneNumber& number_;
  std::span<const WordMatch> matches_;
  int first_;
  int length_;
  std::size_t keep_;
  std::size_t at_[2] = {0, 0};  // the next entry of each list of the start
  std::vector<Source>& sources_;
  std::vector<Rank>& best_;  // best_[2p + kind]: the rank of that list's best entry
  std::string& lead_;        // the digits before the spelled ones, as typed
  std::size_t longest_text_ = 0;  // the most a spelling's text can take
  // lists_[2p + kind]: the best endings from position p of that kind, best
  // first, as far as they have been asked for (entries past the number's
  // lists are left from longer numbers).
  std::vector<Merging>& lists_;
};

// The endings each list keeps for `spellings` spellings (0: all): one more, for
// the ending of kept digits alone.
std::size_t Keep(std::size_t spellings) {
  return spellings == 0 ? std::numeric_limits<std::size_t>::max() : spellings + 1;
}

Workspace& ThreadWorkspace() {
  thread_local Workspace workspace;
  return workspace;
}

}  // namespace

std::vector<std::string> BestSpellings(const PhoneNumber& number,
                                       std::span<const WordMatch> matches, std::size_t max) {
  std::vector<std::string> spellings;
  Ranker ranker(number, matches, Keep(max), ThreadWorkspace());
  Ending ending;
  while ((max == 0 || spellings.size() < max) && ranker.Next(ending)) {
    ranker.Render(ending, spellings.emplace_back());
  }
  return spellings;
}

std::size_t AppendBestSpellings(const PhoneNumber& number, std::span<const WordMatch> matches,
                                std::size_t max, std::string_view before, std::string& text,
                                bool* more) {
  const bool look_past = more != nullptr && max > 0;
  Ranker ranker(number, matches, Keep(look_past ? max + 1 : max), ThreadWorkspace());
  std::size_t written = 0;
  Ending ending;
  while ((max == 0 || written < max) && ranker.Next(ending)) {
    text += before;
    ranker.Render(ending, text);
    text += '\n';
    ++written;
  }
  if (more != nullptr) *more = look_past && written == max && ranker.Next(ending);
  return written;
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
