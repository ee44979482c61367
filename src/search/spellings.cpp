// Ranking spellings. A spelling is a path through the states of the spelled
// digits: at each position, whether a word or a kept digit starts there. Each
// state's sources are the segments that can start there (a kept digit, or a
// word), each before the state where it ends. Every cost is a sum over
// segments plus a charge at each place a word meets a kept digit, which
// depends only on the two segments there, so a source adds the same to every
// path through it.
//
// One pass from the end works out, for every state, the best path from there
// and the rank (cost, then words) of each source's best path. Every spelling
// is then its last deviation from those best paths (the state where it leaves
// them, and the source it takes there) followed by the best path from there;
// the spellings are taken best first from one queue (Ranker::Push()), and
// taking one adds the spellings that deviate from it once more: its state's
// next source, and the second source of each state of the best path after
// it. Each of those ranks after the spelling it came from, so the order is
// exact, and only as many spellings are worked out as are asked for, with
// their deviations.
#include "search/spellings.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "search/commonness.h"
#include "search/word_entry.h"

namespace keylex {
namespace {

// How a path ranks before its text is looked at: its cost in the high half
// and its words in the low half, so that one comparison orders both.
using Rank = std::uint64_t;
constexpr Rank kNoRank = std::numeric_limits<Rank>::max();  // no path at all

constexpr Rank RankOf(int cost, int words) {
  return static_cast<Rank>(cost) << 32 | static_cast<std::uint32_t>(words);
}
constexpr bool HasWords(Rank rank) { return static_cast<std::uint32_t>(rank) != 0; }

enum Kind { kWordFirst = 0, kDigitFirst = 1 };
constexpr int kDigit = -1;      // the segment is a kept digit
constexpr int kNoSegment = -2;  // a source of the start, which only picks a kind

// A segment at a state (a kept digit, or a word) before the state `next`
// where it ends. `first` is the rank of its best path: what the segment adds
// to every path through it, and the rank of the best path from `next`.
struct Source {
  Rank first;
  int match;   // index into the matches, kDigit or kNoSegment
  int length;  // how many digits the segment covers
  int next;
  int next_begin;                 // where the sources of `next` begin
  std::uint32_t text;              // its letters or digit among Workspace::pieces
  std::uint16_t text_size;
  bool written;  // whether they are there yet: a word's letters are written
                 // when a spelling first uses it
};

// The allocator of arrays sized for the most a number may use, of which it
// writes only the first part: resize() leaves their new elements unwritten
// (the element types are trivial), so that only the pages written are
// faulted in, not the whole bound zeroed at a process's first number.
template <typename T>
struct Unfilled : std::allocator<T> {
  static_assert(std::is_trivially_default_constructible_v<T>);
  template <typename U>
  struct rebind {
    using other = Unfilled<U>;
  };
  Unfilled() = default;
  template <typename U>
  explicit Unfilled(const Unfilled<U>&) noexcept {}
  template <typename U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};

// Some text among Workspace::pieces.
struct Piece {
  std::uint32_t offset = 0, size = 0;
};

// Pieces of text are copied this many bytes at a time; the buffers they are
// copied from and to have as many to spare at their end.
constexpr std::size_t kChunk = 16;

// A spelling: the best path after its last deviation, at `state`, where it
// takes the state's source `index` (in the order of their best paths); the
// deviations before it are those of the spelling taken `parent`-th.
struct Spelling {
  int parent;
  int state;
  int index;
  int depth;  // how many deviations come before it
};

// A spelling waiting in the queue, with its rank: only those taken are kept
// apart.
struct Queued {
  Rank rank;
  Spelling spelling;
};

// One deviation of a spelling's path: at `state`, the source `index`.
struct Deviation {
  int state;
  int index;
};

// A pair of words the model holds: the second's match, the pair's gain, and
// what the way from the first word into the second's own state is charged
// for the second beyond that state's own charges (Ranker::LateOverrunCharge()).
struct Pair {
  int second;
  int gain;
  int charge;
};

// The pairs the model holds after one first word (PairsOf()), kept for the
// word last looked up in its slot: the common short words are the first
// words of most numbers, and each look-up of the table is a binary search.
// Beside them the first and last second words, which rule out most words
// after it without a look at the table's filter (MayPair()), whose reads
// mostly miss the processor's cache. 16 bytes a slot (the list by its place
// in the table), so that the slots' cache lines are few.
struct CachedPairs {
  std::uint16_t model = kNotModelled;
  std::uint16_t lowest = 0, highest = 0;
  PairPlace pairs;
};
static_assert(sizeof(CachedPairs) == 16);
constexpr std::size_t kCachedPairs = 2048;
// The slots of a workspace's first ranking: one number reads few first words,
// and a process that answers one number need not fill a cache of a batch's
// size (32 KiB, eight pages faulted in and zeroed). Both are powers of two.
constexpr std::size_t kFirstCachedPairs = 64;
static_assert(std::has_single_bit(kCachedPairs) && std::has_single_bit(kFirstCachedPairs));

// The vectors a ranking works in, kept from one number to the next so that a
// batch of numbers does not allocate them anew each time.
struct Workspace {
  std::vector<int> starting;  // the matches, by the position they start at
  std::vector<int> keys;      // scratch for sorting them, and for FindPairs()
  std::vector<int> starts;    // starting[starts[p], starts[p + 1]) start at p
  // Sized for the most sources a number can have; the first sources_ of
  // them are those of the number being ranked.
  std::vector<Source, Unfilled<Source>> sources;
  std::vector<Rank, Unfilled<Rank>> firsts;  // sources[s].first, for going through them quickly
  // By state: where its sources begin and end in `sources`, how many of the
  // first of them stand in their order, the rank of its best path, and the
  // rank of the best path through the first source not yet in order (known
  // from putting the one before it in order, so that a spelling taking it can
  // be ranked before the sources are moved).
  std::vector<int> begin, end, ordered;
  std::vector<Rank> best, following;
  std::vector<Queued> heap;
  // QueueKey() of heap[q].rank and q, while they are unordered (Ranker::Pop()).
  std::vector<Rank> ranks;
  std::vector<int> taken;  // where each spelling taken has its deviations in `paths`
  // The deviations of each spelling taken, in order, each path ended by one
  // at no state; scratch for those of spellings not yet taken.
  std::vector<Deviation> paths, path_a, path_b;
  // The pieces of text spellings are made of, and where they stand in it.
  std::string pieces;
  std::vector<Piece> separators;         // 4 a position: see Ranker::MakePieces()
  std::vector<std::uint32_t> word_text;  // by match
  // The pairs the model holds among the matches (Ranker::FindPairs()).
  std::vector<int> pair_begin, pair_state;
  std::vector<Pair> pairs;
  // The words the first digit, kept and read as a word, makes a pair with
  // (Ranker::FindDigitPairs()).
  std::vector<Pair> digit_pairs;
  // The words on the last four digits that run past the end after a kept
  // digit (Ranker::FindWordsAfterKeptDigits()), by match.
  std::vector<int> after_digits;
  // By model number: kFirstCachedPairs of them for the first ranking,
  // kCachedPairs from the second on.
  std::vector<CachedPairs> cached_pairs;
  bool ranked = false;  // whether a ranking has been made in it before
  std::vector<char> text;                // where spellings are written
};

// A walk along a path, a source at a time: at each state the source of the
// next deviation if it is there, else the source of the state's best path.
// The deviations end with one at no state.
struct Walk {
  int state;
  int begin;  // where the sources of `state` begin
  const Deviation* deviation;
};
constexpr Deviation kNoDeviation = {-1, 0};

// A segment of a path: its match (or kDigit), where it starts and how many
// digits it covers.
struct Segment {
  int match;
  int start;
  int length;
};

class Ranker {
 public:
  Ranker(const PhoneNumber& number, std::span<const WordMatch> matches, std::string_view before,
         Workspace& workspace)
      : number_(number),
        matches_(matches),
        first_(static_cast<int>(number.first_spelled)),
        length_(static_cast<int>(number.digits.size()) - first_),
        start_(2 * (length_ + 1)),
        end_state_(StateOf(length_, kWordFirst)),
        w_(workspace),
        pair_slots_(std::exchange(w_.ranked, true) ? kCachedPairs : kFirstCachedPairs) {
    // The workspace may hold the last number's spellings.
    w_.taken.clear();
    w_.heap.clear();
    w_.ranks.clear();
    w_.paths.clear();
    if (length_ <= 0) return;
    // Pop()'s keys hold a path's words in 16 bits.
    heaped_ = length_ > static_cast<int>(kPlaceBits);
    // The pair cache at the size of this ranking (CachedPairsOf()).
    if (w_.cached_pairs.size() != pair_slots_) w_.cached_pairs.assign(pair_slots_, CachedPairs{});
    SortByStart();
    MakePieces(before);
    MakeSources();
    if (w_.best[start_] != kNoRank) Push(Spelling{-1, start_, 0, 0}, w_.best[start_]);
  }

  // The next spelling, best first; false when there is none. The path of kept
  // digits alone is passed over (and Render() refuses another way to a
  // spelling given before).
  bool Next(int& spelling) {
    while (!w_.heap.empty()) {
      const Queued taken = Pop();
      Placed(taken.spelling);
      const int at = KeepPath(taken.spelling);
      AddDeviations(taken, at);
      if (HasWords(taken.rank)) {
        spelling = at;
        return true;
      }
    }
    return false;
  }

  // Writes `before` and the text of `spelling` at `out`, and returns where
  // they end: the pieces of its segments and the separators before them
  // (MakePieces()), copied without a branch on what they are. There must be
  // room() bytes at `out`.
  //
  // Returns nullptr, the text unfinished, when the path of `spelling` is not
  // the one way of its words to be taken: a word followed by one it makes a
  // pair with through the state of any word, rather than the second's own
  // state, is another way to the same spelling, which costs more; it is
  // passed over. So is the first digit followed so by a word its reading
  // makes a pair with, and a kept digit so by a word that reads on after it
  // (FindWordsAfterKeptDigits()).
  char* Render(int spelling, char* out) {
    return w_.pairs.empty() && w_.digit_pairs.empty() && w_.after_digits.empty()
               ? Render<false>(spelling, out)
                                                     : Render<true>(spelling, out);
  }
  // The vectors' data pointers are read once, into locals: every byte
  // written might be where they are kept, so each use would read them again.
  template <bool kPairs>
  char* Render(int spelling, char* out) {
    const char* const pieces = w_.pieces.data();
    Source* const sources = w_.sources.data();
    const Piece* const separators = w_.separators.data();
    out = Put(out, pieces, lead_size_);
    Walk walk = WalkFrom(w_.paths.data() + w_.taken[spelling]);
    std::size_t after_word = 0;
    [[maybe_unused]] int before = kDigit;
    [[maybe_unused]] bool any_word_next = false;
    for (int position = 0; position < length_;) {
      Source& source = sources[TakeSource(walk, sources)];
      if constexpr (kPairs) {
        if (source.match >= 0 && any_word_next &&
            (before >= 0 ? Holds(before, source.match)
                         : before == kDigit && (DigitGainOf(position - 1, source.match) > 0 ||
                                                ReadsOnAfterDigits(position, source.match))))
            [[unlikely]] {
          return nullptr;
        }
        before = source.match;
        any_word_next = source.next < start_ && source.next % 2 == kWordFirst;
      }
      const std::size_t word = source.match >= 0;
      const Piece separator =
          separators[4 * static_cast<std::size_t>(position) + 2 * word + after_word];
      out = Put(out, pieces + separator.offset, separator.size);
      if (source.written) [[likely]] {
        out = Put(out, pieces + source.text, source.text_size);
      } else {
        out = WriteWord(source, out);
      }
      after_word = word;
      position += source.length;
    }
    return Put(out, pieces + ending_[after_word].offset, ending_[after_word].size);
  }

  // Writes the letters of a word source in capitals in the room MakePieces()
  // left for them, and at `out`; returns where they end there. (Copying them
  // from the room at once would read bytes just written one by one, which
  // waits for the writes.)
  char* WriteWord(Source& source, char* out) {
    char* room = w_.pieces.data() + source.text;
    for (const char c : matches_[source.match].word) {
      const char capital = static_cast<char>(c - 'a' + 'A');
      *room++ = capital;
      *out++ = capital;
    }
    source.written = true;
    return out;
  }

  // The bytes Render() may write to, and one more.
  std::size_t room() const { return longest_text_ + kChunk + 1; }

 private:
  // States: 2p + kind for the positions 0 to length_, then the start, whose
  // two sources pick the kind of the first segment. The state of a word at
  // the end is where every path ends (the empty path there counts as a word,
  // so that a kept last digit meets no word); the digit-first one there has
  // no path. After the start come the pair states, then after_letter_state_
  // and after_digits_state_ where there are such.
  static int StateOf(int position, int kind) { return 2 * position + kind; }
  // A pair state's position is its word's start; every source of it is
  // that word. after_letter_state_ is the second digit's, after_digits_state_
  // that of the last four.
  int PositionOf(int state) const {
    if (state <= start_) return state / 2;
    if (state == after_letter_state_) return 1;
    if (state == after_digits_state_) return length_ - 4;
    return matches_[w_.sources[w_.begin[state]].match].start;
  }

  // The matches that can be used, by the position they start at: a counting
  // sort, the matches of one start in their given order. Also counts their
  // letters (letters_).
  void SortByStart() {
    std::vector<int>& starts = w_.starts;
    starts.assign(static_cast<std::size_t>(length_ + 2), 0);
    // Each match's counter in `starts`, its start + 2, or 0 (counted there
    // and then cleared) when it cannot be used, so that it is judged once.
    // Twice: the second half is FindPairs()'s scratch.
    w_.keys.resize(2 * matches_.size());
    std::size_t letters = 0;
    for (std::size_t m = 0; m < matches_.size(); ++m) {
      const WordMatch& match = matches_[m];
      const bool usable = Usable(match);
      const int key = usable ? match.start + 2 : 0;
      w_.keys[m] = key;
      ++starts[static_cast<std::size_t>(key)];
      letters += usable ? match.word.size() : 0;
    }
    letters_ = letters;
    starts[0] = 0;
    for (int p = 2; p <= length_ + 1; ++p) starts[p] += starts[p - 1];
    w_.starting.resize(static_cast<std::size_t>(starts[length_ + 1]));
    for (int m = 0; m < static_cast<int>(matches_.size()); ++m) {
      if (const int key = w_.keys[m]; key != 0) w_.starting[starts[key - 1]++] = m;
    }
  }

  // The pieces of text spellings are made of, one after another in
  // w_.pieces: the lead (the digits before the spelled ones, as typed); the
  // separators before a segment at each position, for a kept digit after a
  // kept digit or a word, and a word after a kept digit or a word (separators
  // typed between a digit and a word give way to "-", except that a
  // parenthesis stays with the digits it encloses: (800)-FLOWERS,
  // FLOWERS-(800)); the spelled digits; each word in capitals (written whole
  // when it runs past the end: 1-800-CONTACTS); and the end of a spelling
  // after a kept digit or a word (the separators after the last digit when
  // it is kept, then the extension).
  void MakePieces(std::string_view before) {
    std::size_t gaps = 0;
    const std::size_t words = letters_;
    for (const std::string& gap : number_.gaps) gaps += gap.size();
    std::string& pieces = w_.pieces;
    pieces.resize(before.size() + 3 * gaps + 4 * static_cast<std::size_t>(length_) +
                  static_cast<std::size_t>(first_) + words + 2 * number_.extension.size() + kChunk);
    char* const begin = pieces.data();
    char* out = begin;
    const auto write = [&out](std::string_view text) {
      for (const char c : text) *out++ = c;
    };
    const auto piece = [&out, begin](Piece& piece, char* from) {
      piece =
          Piece{static_cast<std::uint32_t>(from - begin), static_cast<std::uint32_t>(out - from)};
    };
    write(before);
    for (int digit = 0; digit < first_; ++digit) {
      write(number_.gaps[digit]);
      *out++ = number_.digits[digit];
    }
    lead_size_ = static_cast<std::size_t>(out - begin);
    w_.separators.resize(4 * static_cast<std::size_t>(length_));
    for (int position = 0; position < length_; ++position) {
      const int at = first_ + position;
      const std::string_view gap = number_.gaps[at];
      Piece* separator = &w_.separators[4 * static_cast<std::size_t>(position)];
      char* from = out;
      write(gap);
      piece(separator[0], from);
      from = out;
      *out++ = '-';
      if (const std::size_t open = gap.find('('); open != std::string_view::npos) {
        write(gap.substr(open));
      }
      piece(separator[1], from);
      from = out;
      if (at > 0) {
        if (const std::size_t close = gap.rfind(')'); close != std::string_view::npos) {
          write(gap.substr(0, close + 1));
        }
        *out++ = '-';
      }
      piece(separator[2], from);
      from = out;
      if (at > 0) *out++ = '-';
      piece(separator[3], from);
    }
    digits_ = static_cast<std::uint32_t>(out - begin);
    write(number_.spelled());
    // Room for each word; its letters are read from the index, most of whose
    // words no spelling uses, only when a spelling uses it (WriteWord()).
    w_.word_text.resize(matches_.size());
    for (const int match : w_.starting) {
      w_.word_text[match] = static_cast<std::uint32_t>(out - begin);
      out += matches_[match].word.size();
    }
    char* from = out;
    write(number_.gaps[first_ + length_]);
    write(number_.extension);
    piece(ending_[0], from);
    from = out;
    write(number_.extension);
    piece(ending_[1], from);
    // A spelling's text: the lead, every separator at most once, a letter or
    // digit a digit and a "-" before each segment, the letters past the end,
    // the extension.
    longest_text_ = lead_size_ + 2 * static_cast<std::size_t>(length_) + kLongestOverrun +
                    number_.extension.size() + gaps;
    pieces.resize(static_cast<std::size_t>(out - begin) + kChunk);
  }

  // Copies `size` bytes from `from` to `to`, kChunk at a time: the bytes past
  // `size` the last chunk copies are written over by what follows or cut off.
  static char* Put(char* to, const char* from, std::size_t size) {
    std::size_t done = 0;
    do {
      std::memcpy(to + done, from + done, kChunk);
      done += kChunk;
    } while (done < size);
    return to + size;
  }

  bool Usable(const WordMatch& match) const {
    if (match.start < 0 || match.start >= length_) return false;
    const int past = match.start + static_cast<int>(match.word.size()) - length_;
    return past <= static_cast<int>(kLongestOverrun);
  }

  // The pairs of matches the model holds, the second starting where the first
  // ends: w_.pair_begin[m] to w_.pair_begin[m + 1] in w_.pairs for match m. A
  // match that is the second of some pair gets a state of its own
  // (w_.pair_state), whose sources are its own, so that what follows it is
  // ranked after it whichever word came before.
  void FindPairs() {
    const std::size_t count = matches_.size();
    w_.pair_begin.assign(count + 1, 0);
    w_.pairs.clear();
    w_.pair_state.assign(count, -1);
    pair_states_ = 0;
    for (int m = 0; m < static_cast<int>(count); ++m) {
      w_.pair_begin[static_cast<std::size_t>(m)] = static_cast<int>(w_.pairs.size());
      const WordMatch& first = matches_[m];
      const int end = first.start + static_cast<int>(first.word.size());
      // No pair to look up for a word that no match follows.
      // (A match that cannot be used has no key: SortByStart().)
      if (w_.keys[static_cast<std::size_t>(m)] == 0 || end >= length_ ||
          w_.starts[end] == w_.starts[end + 1]) {
        continue;
      }
      static constexpr CachedPairs kNoPairs{};
      const CachedPairs& cached =
          first.model == kNotModelled ? kNoPairs : CachedPairsOf(first.model);
      const PairList held = PairsAt(cached.pairs);
      // Without pairs, only the word again may gain, when it dials the same
      // digits as far as there are (a repeat may run past the end).
      if (held.size == 0) {
        const std::string_view digits = std::string_view(number_.digits).substr(first_);
        const std::size_t rest = std::min<std::size_t>(first.word.size(), length_ - end);
        if (digits[first.start] != digits[end] ||
            digits.substr(first.start, rest) != digits.substr(static_cast<std::size_t>(end), rest)) {
          continue;
        }
      }
      const auto add_pair = [&](int second, int gain) {
        w_.pairs.push_back(Pair{second, gain, first.start == 1 ? LateOverrunCharge(second) : 0});
        if (w_.pair_state[second] < 0) w_.pair_state[second] = start_ + 1 + pair_states_++;
      };
      if (held.size == 0) {
        for (int s = w_.starts[end]; s < w_.starts[end + 1]; ++s) {
          const int second = w_.starting[s];
          const WordMatch& after = matches_[second];
          const bool repeated = after.word.size() == first.word.size() &&
                                (first.model != kNotModelled ? after.model == first.model
                                                             : after.word == first.word);
          if (repeated) add_pair(second, RepeatedGain(first));
        }
        continue;
      }
      // A modelled first word with pairs: the words after it that are the
      // same word again (the same model number) or within the range of its
      // second words are noted without a branch a word (which are is not
      // foreseeable), and only those are looked at further, in their order.
      int* const noted = w_.keys.data() + count;
      int notes = 0;
      const unsigned span = cached.highest - cached.lowest;
      for (int s = w_.starts[end]; s < w_.starts[end + 1]; ++s) {
        const int second = w_.starting[s];
        const std::uint16_t model = matches_[second].model;
        noted[notes] = second;
        notes += (static_cast<unsigned>(model - cached.lowest) <= span) | (model == first.model);
      }
      for (int n = 0; n < notes; ++n) {
        const int second = noted[n];
        const std::uint16_t model = matches_[second].model;
        const int gain = model == first.model         ? RepeatedGain(first)
                         : !MayPair(first.model, model) ? 0
                                                        : held.GainOf(model) * kPairWeight / 100;
        if (gain != 0) add_pair(second, gain);
      }
    }
    w_.pair_begin[count] = static_cast<int>(w_.pairs.size());
    FindDigitPairs();
    FindWordsAfterKeptDigits();
  }

  // The words on the last four digits that run past the end, after digits
  // kept before them (1-800-347-WATER), in w_.after_digits: they read on from
  // a break people use, and pay kPairOverrunLetter a letter past the end as
  // the second word of a pair does, in a state of their own that the digit
  // before them leads to (after_digits_state_), unless their letters up to
  // the end are a word there (EndsInWord(): 273-TALKING pays in full, as
  // TALK spells those digits). Not in a number of fewer than six digits,
  // where the last four start at the second digit.
  void FindWordsAfterKeptDigits() {
    w_.after_digits.clear();
    constexpr std::size_t kLastFour = 4;
    const int at = length_ - static_cast<int>(kLastFour);
    if (at < 2) return;
    // One pass over the words there: those that run on are noted in
    // w_.after_digits, those that fit the last four beside them, which the
    // letters of one that runs on may be (EndsInWord(), without a pass over
    // every word for each). Most numbers have no word that runs on there.
    // The four letters are compared as one 32-bit word.
    constexpr std::size_t kMostFitting = 16;
    const auto four = [](std::string_view word) {
      std::uint32_t letters;
      std::memcpy(&letters, word.data(), sizeof letters);
      return letters;
    };
    static_assert(sizeof(std::uint32_t) == kLastFour);
    std::uint32_t fitting[kMostFitting];
    std::size_t fits = 0;
    for (int s = w_.starts[at]; s < w_.starts[at + 1]; ++s) {
      const int match = w_.starting[s];
      const std::string_view word = matches_[match].word;
      if (word.size() == kLastFour && fits < kMostFitting) fitting[fits] = four(word);
      fits += word.size() == kLastFour;
      if (word.size() > kLastFour) w_.after_digits.push_back(match);
    }
    if (w_.after_digits.empty()) return;
    const bool all_seen = fits <= kMostFitting;
    std::size_t kept = 0;
    for (const int match : w_.after_digits) {
      const bool ends_in_word =
          all_seen ? std::find(fitting, fitting + fits, four(matches_[match].word)) != fitting + fits
                   : EndsInWord(match, at);
      if (!ends_in_word) w_.after_digits[kept++] = match;
    }
    w_.after_digits.resize(kept);
  }

  // Whether `match`, starting at `position`, is one of w_.after_digits.
  bool ReadsOnAfterDigits(int position, int match) const {
    return position == length_ - 4 &&
           std::find(w_.after_digits.begin(), w_.after_digits.end(), match) != w_.after_digits.end();
  }

  // What `word` said again gains: kRepeatedWordGain, or what the model
  // gives the word said twice (RepeatGain(), none for short words) where
  // that is more.
  static int RepeatedGain(const WordMatch& word) {
    if (word.model == kNotModelled) return kRepeatedWordGain;
    return std::max(kRepeatedWordGain, RepeatGain(word.model) * kPairWeight / 100);
  }

  // The pairs the first spelled digit, kept and read as a word
  // (DigitPairGain(): 1-800-4-CANCER), makes with the words right after it,
  // of kShortestDigitPairWord letters or more, in w_.digit_pairs (not those
  // that may only follow a word, AfterWordOnly()). Those words get a state
  // of their own, as the second words of pairs do.
  void FindDigitPairs() {
    w_.digit_pairs.clear();
    if (length_ < 2) return;
    const char digit = number_.digits[static_cast<std::size_t>(first_)];
    for (int s = w_.starts[1]; s < w_.starts[2]; ++s) {
      const int second = w_.starting[s];
      const WordMatch& match = matches_[second];
      if (match.word.size() < kShortestDigitPairWord || AfterWordOnly(match)) continue;
      const int gain = DigitPairGain(digit, match.model) * kDigitWordWeight / 100;
      if (gain == 0) continue;
      w_.digit_pairs.push_back(Pair{second, gain, 0});
      if (w_.pair_state[second] < 0) w_.pair_state[second] = start_ + 1 + pair_states_++;
    }
  }

  // The gain of the kept digit at `position` read as a word before match
  // `second`; 0 when none.
  int DigitGainOf(int position, int second) const {
    if (position != 0) return 0;
    for (const Pair& pair : w_.digit_pairs) {
      if (pair.second == second) return pair.gain;
    }
    return 0;
  }

  // PairsOf(model), from the workspace's cache when it was the last word
  // looked up in its slot.
  const CachedPairs& CachedPairsOf(std::uint16_t model) {
    CachedPairs& cached = w_.cached_pairs[model & (pair_slots_ - 1)];
    if (cached.model != model) {
      const PairList pairs = PairsOf(model);
      cached = CachedPairs{model, pairs.size > 0 ? pairs.seconds[0] : std::uint16_t{0},
                           pairs.size > 0 ? pairs.seconds[pairs.size - 1] : std::uint16_t{0},
                           PlaceOf(pairs)};
    }
    return cached;
  }

  // Whether `match` runs past the end covering fewer than
  // kShortestOverlongCover digits, which it may only after a word it makes a
  // pair with (BLUE-CROSS, RING-RING): it is then a source of its own state
  // alone, which only such words lead to.
  bool AfterWordOnly(const WordMatch& match) const {
    return length_ - match.start < static_cast<int>(kShortestOverlongCover) &&
           match.start + static_cast<int>(match.word.size()) > length_;
  }

  // Whether the pair of matches `first` `second` is held.
  bool Holds(int first, int second) const {
    for (int p = w_.pair_begin[first]; p < w_.pair_begin[first + 1]; ++p) {
      if (w_.pairs[p].second == second) return true;
    }
    return false;
  }

  // Every state's sources and best path, from the end to the start.
  // Flattened: the sources of a word and the checks of a pair are made in
  // line, without a call a word.
  [[gnu::flatten]] void MakeSources() {
    FindPairs();
    int states_made = start_ + 1 + pair_states_;
    after_letter_state_ = ExchangeRepeated() ? states_made++ : -1;
    after_digits_state_ = w_.after_digits.empty() ? -1 : states_made++;
    const std::size_t states = static_cast<std::size_t>(states_made);
    // Room for every source: two a position for a kept digit, two for the
    // start, two for after_letter_state_ and one into after_digits_state_,
    // and for each word two and one a pair, in the state of any word and in
    // its own or after_digits_state_. The vectors only grow, so that no
    // number pays for filling them; sources_ counts those in use.
    const std::size_t most = 2 * static_cast<std::size_t>(length_ + 2) +
                             2 * (2 * w_.starting.size() + w_.pairs.size()) +
                             w_.digit_pairs.size() + 1;
    if (w_.sources.size() < most) {
      w_.sources.resize(most);
      w_.firsts.resize(most);
    }
    sources_ = 0;
    w_.begin.resize(states);
    w_.end.resize(states);
    w_.ordered.assign(states, 1);
    w_.best.resize(states);
    w_.following.resize(states);
    for (const int kind : {kWordFirst, kDigitFirst}) {
      const int state = StateOf(length_, kind);
      w_.begin[state] = w_.end[state] = 0;
      w_.best[state] = kind == kWordFirst ? 0 : kNoRank;
    }
    // Sources are added from the end, so that a source knows where those of
    // the state it leads to begin.
    for (int position = length_ - 1; position >= 0; --position) {
      const int digit_first = BeginState();
      for (const int next : {kWordFirst, kDigitFirst}) {
        int cost = kKeptDigit;
        if (next == kWordFirst && position + 1 < length_) cost += BreakCost(position + 1, true);
        // The exchange kept as one digit three times gains on the way from
        // its second digit to its third; a word of one letter before the
        // second leads to after_letter_state_, which does not.
        if (next == kDigitFirst && position == 1 && after_letter_state_ >= 0) {
          cost -= kRepeatedExchangeGain;
        }
        AddSource(kDigit, 1, RankOf(cost, 0), StateOf(position + 1, next),
                  Piece{digits_ + static_cast<std::uint32_t>(position), 1});
      }
      // The first digit read as a word, before each word it makes a pair
      // with.
      if (position == 0) {
        for (const Pair& pair : w_.digit_pairs) {
          const int cost = std::max(0, kKeptDigit - pair.gain);
          AddSource(kDigit, 1, RankOf(cost, 0), w_.pair_state[pair.second],
                    Piece{digits_, 1});
        }
      }
      // The digit before the last four, before the words that read on after
      // it.
      if (position == length_ - 5 && after_digits_state_ >= 0) {
        AddSource(kDigit, 1, RankOf(kKeptDigit + BreakCost(position + 1, true), 0),
                  after_digits_state_, Piece{digits_ + static_cast<std::uint32_t>(position), 1});
      }
      EndState(StateOf(position, kDigitFirst), digit_first);
      if (position == 1 && after_letter_state_ >= 0) {
        const int after_letter = BeginState();
        for (const int next : {kWordFirst, kDigitFirst}) {
          AddSource(kDigit, 1, RankOf(kKeptDigit + (next == kWordFirst ? BreakCost(2, true) : 0), 0),
                    StateOf(2, next), Piece{digits_ + 1u, 1});
        }
        EndState(after_letter_state_, after_letter);
      }
      for (int s = w_.starts[position]; s < w_.starts[position + 1]; ++s) {
        const int match = w_.starting[s];
        if (w_.pair_state[match] < 0) continue;
        const int own = BeginState();
        AddWordSources(match, position, true);
        EndState(w_.pair_state[match], own);
      }
      if (position == length_ - 4 && after_digits_state_ >= 0) {
        const int after_digits = BeginState();
        for (const int match : w_.after_digits) AddWordSources(match, position, false, true);
        EndState(after_digits_state_, after_digits);
      }
      const int word_first = BeginState();
      for (int s = w_.starts[position]; s < w_.starts[position + 1]; ++s) {
        if (!AfterWordOnly(matches_[w_.starting[s]])) AddWordSources(w_.starting[s], position, false);
      }
      EndState(StateOf(position, kWordFirst), word_first);
    }
    const int start = BeginState();
    for (const int kind : {kWordFirst, kDigitFirst}) {
      AddSource(kNoSegment, 0, 0, StateOf(0, kind), Piece{});
    }
    EndState(start_, start);
  }

  // The sources of word `match` at `position`: before any word (the model's
  // backoff from it added), before kept digits, at the end, and before each
  // word it makes a pair with (the pair's gain taken off). `paired`: it is
  // the second of a pair (its own state's sources); else those not before a
  // word it pairs with cost it at least kLeastLoneWordCost. `after_digits`:
  // it is one of w_.after_digits, in after_digits_state_, and pays
  // kPairOverrunLetter a letter past the end.
  void AddWordSources(int match, int position, bool paired, bool after_digits = false) {
    const WordMatch& word = matches_[match];
    const int end = std::min(length_, position + static_cast<int>(word.word.size()));
    int cost = word.cost + kWordCost;
    const int past = position + static_cast<int>(word.word.size()) - length_;
    if (past > 0) {
      cost += past * (after_digits || (paired && !EndsInWord(match, position)) ? kPairOverrunLetter
                                                                              : kOverrunLetter);
    }
    const Piece letters{w_.word_text[match], static_cast<std::uint32_t>(word.word.size())};
    const int length = end - position;
    const int before_word = end < length_ ? cost + BackoffCost(word.model) * kBackoffWeight / 100 : cost;
    const int alone = paired ? 0 : std::max(0, kLeastLoneWordCost - word.cost);
    AddSource(match, length, RankOf(before_word + alone, 1), StateOf(end, kWordFirst), letters);
    AddSource(match, length, RankOf(cost + alone + BreakCost(end, false), 1),
              end == 1 && after_letter_state_ >= 0 ? after_letter_state_ : StateOf(end, kDigitFirst),
              letters);
    for (int p = w_.pair_begin[match]; p < w_.pair_begin[match + 1]; ++p) {
      const Pair pair = w_.pairs[p];
      AddSource(match, length, RankOf(std::max(0, before_word - pair.gain) + pair.charge, 1),
                w_.pair_state[pair.second], letters);
    }
  }

  // The second word of a pair pays kPairOverrunLetter a letter past the end
  // in its own state (AddWordSources()), but not after a pair that starts at
  // the second digit, after the first kept alone (8-GET-LUCKY, 7-A-FANTASY)
  // or a word of one letter: that phrase does not read from the number's
  // start. The rest of kOverrunLetter is charged then on the way from the
  // pair's first word, which starts at 1, into the state of `second`.
  int LateOverrunCharge(int second) const {
    const WordMatch& after = matches_[second];
    const int past = after.start + static_cast<int>(after.word.size()) - length_;
    if (past <= 0 || EndsInWord(second, after.start)) return 0;
    return past * (kOverrunLetter - kPairOverrunLetter);
  }

  // Whether the letters of `match`, which runs past the end from
  // `position`, are up to the end a match of their own there (TALK of
  // TALKING).
  bool EndsInWord(int match, int position) const {
    const std::string_view fits =
        matches_[match].word.substr(0, static_cast<std::size_t>(length_ - position));
    for (int s = w_.starts[position]; s < w_.starts[position + 1]; ++s) {
      if (matches_[w_.starting[s]].word == fits) return true;
    }
    return false;
  }

  // Whether the spelled digits are a subscriber's seven whose exchange is one
  // digit three times (333-FILM, 777-FILM): kept whole, it is said as one
  // run and pays kRepeatedExchangeGain less.
  bool ExchangeRepeated() const {
    if (length_ != kSubscriberDigits) return false;
    const std::string_view digits = std::string_view(number_.digits).substr(first_, 3);
    return digits[0] == digits[1] && digits[1] == digits[2];
  }

  int BeginState() const { return sources_; }

  // Adds a source before state `next`, unless no path goes on from there.
  void AddSource(int match, int length, Rank base, int next, Piece text) {
    const Rank below = w_.best[next];
    if (below != kNoRank) {
      const std::size_t at = static_cast<std::size_t>(sources_++);
      w_.sources[at] = Source{base + below, match, length, next, w_.begin[next], text.offset,
                              static_cast<std::uint16_t>(text.size), match < 0};
      w_.firsts[at] = base + below;
    }
  }

  // The sources added since `begin` are those of `state`: the best of them
  // goes first.
  void EndState(int state, int begin) {
    w_.begin[state] = begin;
    w_.end[state] = sources_;
    if (begin == w_.end[state]) {
      w_.best[state] = kNoRank;
      return;
    }
    w_.following[state] = PutBestFirst(state, begin);
    w_.best[state] = w_.sources[begin].first;
  }

  // Moves the best of the sources of `state` from `at` on to `at`: the
  // lowest rank and the next lowest, found without a branch a source (min and
  // max, which compilers keep from turning into branches), then, when they
  // are equal, the text. Returns the next lowest: the rank of the best of
  // those after `at` (kNoRank when there are none).
  Rank PutBestFirst(int state, int at) {
    Source* sources = w_.sources.data();
    Rank* firsts = w_.firsts.data();
    const int end = w_.end[state];
    int best = at;
    Rank rank = firsts[at], next = kNoRank;
    for (int s = at + 1; s < end; ++s) {
      const Rank first = firsts[s];
      best = first < rank ? s : best;
      next = std::min(next, std::max(rank, first));
      rank = std::min(rank, first);
    }
    if (next == rank) [[unlikely]] best = BestByText(state, at, best);
    std::swap(sources[at], sources[best]);
    std::swap(firsts[at], firsts[best]);
    return next;
  }

  // Of the sources of `state` from `at` on that share the lowest rank, that
  // of `best`, the one whose best path comes first by its text. Kept out of
  // PutBestFirst(), which is then small enough to be inlined where it is
  // called.
  [[gnu::noinline]] int BestByText(int state, int at, int best) const {
    const Source* sources = w_.sources.data();
    const Rank* firsts = w_.firsts.data();
    const Rank rank = firsts[best];
    for (int s = at; s < w_.end[state]; ++s) {
      if (firsts[s] == rank && s != best && CompareSources(state, sources[s], sources[best]) < 0) {
        best = s;
      }
    }
    return best;
  }

  // Source `index` of `state`, in the order of their best paths. Most calls
  // find it in its place already; the passes that put it there are kept
  // out of line.
  const Source& SourceAt(int state, int index) {
    if (w_.ordered[state] <= index) [[unlikely]] OrderUpTo(state, index);
    return w_.sources[w_.begin[state] + index];
  }
  [[gnu::noinline]] void OrderUpTo(int state, int index) {
    while (w_.ordered[state] <= index) {
      w_.following[state] = PutBestFirst(state, w_.begin[state] + w_.ordered[state]);
      ++w_.ordered[state];
    }
  }

  // The rank of the best path through source `index` of `state` (there must
  // be such a source), putting the sources in order only as far as the one
  // before it: a spelling is ranked when it is added, but most are never
  // taken or compared by their text, which need its source in its place
  // (Placed()).
  Rank RankAt(int state, int index) {
    if (index > w_.ordered[state]) SourceAt(state, index - 1);
    return index < w_.ordered[state] ? w_.firsts[w_.begin[state] + index] : w_.following[state];
  }

  // Puts the sources of the state where `spelling` last deviates in order as
  // far as the one it takes there, so that its path can be walked (those of
  // its parent's deviations are, since the parent was taken).
  void Placed(const Spelling& spelling) { SourceAt(spelling.state, spelling.index); }

  int Sources(int state) const { return w_.end[state] - w_.begin[state]; }

  // The charge where kept digits and a word meet at `boundary`: none where
  // people break a number (the exchange's digits before a word, 241-FORD, or
  // digits before the last four; a word before the last three or four digits,
  // FREE-411, AMP-2001), kOddBreak elsewhere, kUnreadDigit after the first
  // digit alone, which is usual only where it reads as a word with the word
  // after it (4-CANCER: that way, MakeSources(), charges no break), and
  // kLastDigitAlone before the last digit alone (CASINO-9).
  int BreakCost(int boundary, bool digits_first) const {
    if (digits_first) {
      return boundary == length_ - 4 ? 0 : boundary == 1 ? kUnreadDigit : kOddBreak;
    }
    // A word before kept digits: by how many digits are left after it, from
    // a table rather than by branches, as words end anywhere.
    static constexpr int kByDigitsLeft[] = {kOddBreak, kLastDigitAlone, kOddBreak, 0, 0, kOddBreak};
    constexpr int kMostLeft = static_cast<int>(std::size(kByDigitsLeft)) - 1;
    return kByDigitsLeft[std::min(length_ - boundary, kMostLeft)];
  }

  // The spellings waiting, best first. A number keeps a few dozen: they
  // stand unordered and the best is found by one pass over their ranks
  // (min and max, without a branch a spelling, as PutBestFirst() finds a
  // state's best source), which spares the heap's sifts, whose branches go
  // either way. Past kUnorderedMost waiting (many spellings asked for) they
  // are made a heap, kept with the moves of std::push_heap and
  // std::pop_heap but with the spelling being placed held aside rather than
  // stored and read back, for the rest of the number. Either way the one
  // taken is the first by ByRank, so the order is the same.
  static constexpr std::size_t kUnorderedMost = 48;

  // The key a waiting spelling's rank is found by in Pop(): the cost in the
  // high half, then the words, then its place `q` among those waiting, so
  // that the least key is the best rank's first place (as the comparison of
  // ranks alone with a choice of the place would give) and needs no choice
  // of its own. Words and places under 2^16 (the constructor makes a heap at
  // once for a number too long for that).
  static constexpr Rank kPlaceBits = 0xffff;
  static Rank QueueKey(Rank rank, std::size_t q) {
    return (rank & ~Rank{0xffffffff}) | (rank & 0xffff) << 16 | q;
  }
  // Whether two keys are of the same rank.
  static bool SameRank(Rank a, Rank b) { return (a ^ b) <= kPlaceBits; }

  void Push(const Spelling& spelling, Rank rank) {
    if (!heaped_) [[likely]] {
      w_.ranks.push_back(QueueKey(rank, w_.heap.size()));
      w_.heap.push_back(Queued{rank, spelling});
      if (w_.heap.size() > kUnorderedMost) [[unlikely]] MakeHeap();
      return;
    }
    w_.heap.emplace_back();
    SiftUp(w_.heap.size() - 1, Queued{rank, spelling});
  }

  [[gnu::noinline]] void MakeHeap() {
    for (std::size_t i = 1; i < w_.heap.size(); ++i) {
      const Queued value = w_.heap[i];
      SiftUp(i, value);
    }
    heaped_ = true;
  }

  // Takes the best spelling out of those waiting (there must be one).
  Queued Pop() {
    if (heaped_) [[unlikely]] return PopHeap();
    Queued* const queued = w_.heap.data();
    const Rank* const ranks = w_.ranks.data();
    const int size = static_cast<int>(w_.heap.size());
    Rank key = ranks[0], next = kNoRank;
    for (int q = 1; q < size; ++q) {
      const Rank here = ranks[q];
      next = std::min(next, std::max(key, here));
      key = std::min(key, here);
    }
    int best = static_cast<int>(key & kPlaceBits);
    if (SameRank(next, key)) [[unlikely]] best = BestQueuedByText(best);
    const Queued taken = queued[best];
    queued[best] = queued[size - 1];
    w_.ranks[best] = (ranks[size - 1] & ~kPlaceBits) | static_cast<Rank>(best);
    w_.heap.pop_back();
    w_.ranks.pop_back();
    return taken;
  }

  // Of the spellings waiting that share the rank of `best`, the one whose
  // text comes first.
  [[gnu::noinline]] int BestQueuedByText(int best) {
    const Rank rank = w_.heap[best].rank;
    for (int q = 0; q < static_cast<int>(w_.heap.size()); ++q) {
      if (q != best && w_.heap[q].rank == rank &&
          TextLater(w_.heap[best].spelling, w_.heap[q].spelling)) {
        best = q;
      }
    }
    return best;
  }

  // Puts `value` at `hole` or above it, moving down those it ranks before.
  void SiftUp(std::size_t hole, const Queued& value) {
    Queued* const heap = w_.heap.data();
    const ByRank later{this};
    while (hole > 0) {
      const std::size_t parent = (hole - 1) / 2;
      if (!later(heap[parent], value)) break;
      heap[hole] = heap[parent];
      hole = parent;
    }
    heap[hole] = value;
  }

  // Takes the best spelling out of the heap: the last one takes its place,
  // by the hole moved down to a leaf along the better child and then up.
  Queued PopHeap() {
    const Queued best = w_.heap[0];
    const Queued last = w_.heap.back();
    w_.heap.pop_back();
    const std::size_t size = w_.heap.size();
    if (size == 0) return best;
    Queued* const heap = w_.heap.data();
    const ByRank later{this};
    std::size_t hole = 0, child = 0;
    while (child < (size - 1) / 2) {
      child = 2 * (child + 1);
      if (later(heap[child], heap[child - 1])) --child;
      heap[hole] = heap[child];
      hole = child;
    }
    if (size % 2 == 0 && child == (size - 2) / 2) {
      child = 2 * (child + 1);
      heap[hole] = heap[child - 1];
      hole = child - 1;
    }
    SiftUp(hole, last);
    return best;
  }

  // The spellings that deviate from `taken` once more: the next source at its
  // own deviation, and the second source at each state of the best path after
  // it. Each ranks after `taken`, which was taken `at`-th.
  void AddDeviations(const Queued& taken, int at) {
    const Spelling spelling = taken.spelling;
    const Source& source = w_.sources[w_.begin[spelling.state] + spelling.index];
    if (spelling.index + 1 < Sources(spelling.state)) {
      const Rank rank = taken.rank - source.first + RankAt(spelling.state, spelling.index + 1);
      Push(Spelling{spelling.parent, spelling.state, spelling.index + 1, spelling.depth}, rank);
    }
    for (const Source* on = &source; on->next != end_state_; on = &w_.sources[on->next_begin]) {
      const int state = on->next;
      if (Sources(state) < 2) continue;
      // On the best path from `state` the rank before it is the same.
      Push(Spelling{at, state, 1, spelling.depth + 1},
           taken.rank - w_.best[state] + RankAt(state, 1));
    }
  }

  // A walk along the path of `spelling` (not taken) from its first segment
  // on, its deviations gathered into `path`.
  Walk WalkOf(const Spelling& spelling, std::vector<Deviation>& path) const {
    path.clear();
    AddPath(spelling, path);
    return WalkFrom(path.data());
  }

  // Adds the deviations of `spelling`, whose parent is taken, to `path`
  // (which may be w_.paths itself).
  void AddPath(const Spelling& spelling, std::vector<Deviation>& path) const {
    if (spelling.parent >= 0) {
      const int parent = w_.taken[static_cast<std::size_t>(spelling.parent)];
      for (int d = 0; d < spelling.depth; ++d) {
        const Deviation deviation = w_.paths[static_cast<std::size_t>(parent + d)];
        path.push_back(deviation);
      }
    }
    path.push_back(Deviation{spelling.state, spelling.index});
    path.push_back(kNoDeviation);
  }

  // Keeps the deviations of a spelling just taken: its parent's, and its own.
  // Returns how many were taken before it.
  int KeepPath(const Spelling& spelling) {
    w_.taken.push_back(static_cast<int>(w_.paths.size()));
    AddPath(spelling, w_.paths);
    return static_cast<int>(w_.taken.size()) - 1;
  }

  // A walk along a path of deviations from its first segment on: the first
  // deviation is the start's, which picks the kind of the first segment.
  Walk WalkFrom(const Deviation* path) const {
    const Source& first = w_.sources[w_.begin[start_] + path[0].index];
    return Walk{first.next, first.next_begin, path + 1};
  }

  // A walk along the best path from the end of `source`.
  static Walk WalkAfter(const Source& source) {
    static constexpr Deviation kNone[] = {kNoDeviation};
    return Walk{source.next, source.next_begin, kNone};
  }

  // The next source of `walk`, an index into w_.sources.
  int TakeSource(Walk& walk) const { return TakeSource(walk, w_.sources.data()); }
  static int TakeSource(Walk& walk, const Source* sources) {
    const Deviation deviation = *walk.deviation;
    const bool deviates = deviation.state == walk.state;
    walk.deviation += deviates;
    const int at = walk.begin + (deviates ? deviation.index : 0);
    const Source& source = sources[at];
    walk.state = source.next;
    walk.begin = source.next_begin;
    return at;
  }

  // The next segment of `walk`, which starts at `position`.
  Segment NextSegment(Walk& walk, int position) const {
    const Source& source = w_.sources[TakeSource(walk)];
    return Segment{source.match, position, source.length};
  }

  // Negative when the best path through source `a` ranks before that
  // through `b`, both of `state`, when their ranks are equal.
  int CompareSources(int state, const Source& a, const Source& b) const {
    Walk walk_a = WalkAfter(a), walk_b = WalkAfter(b);
    const int position = PositionOf(state);
    if (state == start_) {
      return CompareText(position, NextSegment(walk_a, 0), walk_a, NextSegment(walk_b, 0), walk_b);
    }
    return CompareText(position, Segment{a.match, position, a.length}, walk_a,
                       Segment{b.match, position, b.length}, walk_b);
  }

  // The heap order: true when spelling `a` ranks after `b`.
  struct ByRank {
    Ranker* ranker;
    bool operator()(const Queued& a, const Queued& b) const {
      if (a.rank != b.rank) return a.rank > b.rank;
      return ranker->TextLater(a.spelling, b.spelling);
    }
  };

  [[gnu::noinline]] bool TextLater(const Spelling& a, const Spelling& b) {
    Placed(a);
    Placed(b);
    Walk walk_a = WalkOf(a, w_.path_a), walk_b = WalkOf(b, w_.path_b);
    return CompareText(0, NextSegment(walk_a, 0), walk_a, NextSegment(walk_b, 0), walk_b) > 0;
  }

  // The letters and digits position by position from segments `sa` and `sb`
  // on, and the walks after them; where they agree, the path whose word goes
  // on comes before the one that starts a new segment there.
  [[gnu::noinline]] int CompareText(int position, Segment sa, Walk a, Segment sb, Walk b) const {
    for (int p = position; p < length_; ++p) {
      const char ca = CharacterAt(sa, p), cb = CharacterAt(sb, p);
      if (ca != cb) return ca < cb ? -1 : 1;
      const bool new_a = sa.start == p, new_b = sb.start == p;
      if (new_a != new_b) return new_a ? 1 : -1;
      if (p + 1 == length_) break;
      if (p + 1 == sa.start + sa.length) sa = NextSegment(a, p + 1);
      if (p + 1 == sb.start + sb.length) sb = NextSegment(b, p + 1);
    }
    // Equal over the digits: the last word that runs on least first, then the
    // letters past the end.
    const auto word = [this](const Segment& s) {
      return s.match == kDigit ? std::string_view() : matches_[s.match].word;
    };
    if (word(sa).size() != word(sb).size()) return word(sa).size() < word(sb).size() ? -1 : 1;
    return word(sa).compare(word(sb));
  }

  char CharacterAt(const Segment& segment, int p) const {
    if (segment.match == kDigit) return number_.digits[first_ + p];
    return static_cast<char>(matches_[segment.match].word[p - segment.start] - 'a' + 'A');
  }

  const PhoneNumber& number_;
  std::span<const WordMatch> matches_;
  int first_;
  int length_;
  int start_;      // the state every path begins at
  int end_state_;  // the state every path ends at
  int pair_states_ = 0;  // the states of the second words of pairs, after start_
  // Where a word of one letter at the start leads before a kept digit when
  // the exchange is one digit three times (ExchangeRepeated()): the second
  // digit's sources without kRepeatedExchangeGain, which only the exchange
  // kept whole gets. -1 for no such state.
  int after_letter_state_ = -1;
  // The state of the words that read on after a kept digit before the last
  // four (FindWordsAfterKeptDigits()); -1 for none.
  int after_digits_state_ = -1;
  int sources_ = 0;      // how many of w_.sources are the number's
  bool heaped_ = false;  // whether the spellings waiting are a heap (Push())
  std::size_t letters_ = 0;  // the letters of the matches that can be used
  Workspace& w_;
  std::size_t pair_slots_;  // of the pair cache (CachedPairsOf())
  std::size_t lead_size_ = 0;     // `before` and the lead stand first among the pieces
  std::uint32_t digits_ = 0;      // where the spelled digits stand among them
  Piece ending_[2];               // the end after a kept digit, after a word
  std::size_t longest_text_ = 0;  // the most a spelling's text can take
};

Workspace& ThreadWorkspace() {
  thread_local Workspace workspace;
  return workspace;
}

// Where the spellings are written, one after another: the workspace's buffer
// from `used` on, made large enough for `room` bytes.
char* Room(std::vector<char>& buffer, std::size_t used, std::size_t room) {
  if (buffer.size() < used + room) buffer.resize(2 * (used + room));
  return buffer.data() + used;
}

// The next spelling `keep` keeps, written with `before` at `at`: false when
// there is none. `end` is where it ends.
bool NextKept(Ranker& ranker, const SpellingFilter& keep, std::string_view before,
              std::vector<char>& buffer, std::size_t at, char*& end) {
  int spelling;
  while (ranker.Next(spelling)) {
    char* const out = Room(buffer, at, ranker.room());
    end = ranker.Render(spelling, out);
    if (end == nullptr) continue;
    const char* const text = out + before.size();
    if (!keep || keep(std::string_view(text, static_cast<std::size_t>(end - text)))) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> BestSpellings(const PhoneNumber& number,
                                       std::span<const WordMatch> matches, std::size_t max,
                                       const SpellingFilter& keep) {
  std::vector<std::string> spellings;
  Workspace& workspace = ThreadWorkspace();
  Ranker ranker(number, matches, {}, workspace);
  char* end;
  while ((max == 0 || spellings.size() < max) &&
         NextKept(ranker, keep, {}, workspace.text, 0, end)) {
    spellings.emplace_back(workspace.text.data(), end);
  }
  return spellings;
}

std::size_t AppendBestSpellings(const PhoneNumber& number, std::span<const WordMatch> matches,
                                std::size_t max, std::string_view before, std::string& text,
                                bool* more, const SpellingFilter& keep) {
  Workspace& workspace = ThreadWorkspace();
  Ranker ranker(number, matches, before, workspace);
  std::size_t written = 0, used = 0;
  char* end;
  while ((max == 0 || written < max) &&
         NextKept(ranker, keep, before, workspace.text, used, end)) {
    *end = '\n';
    used = static_cast<std::size_t>(end + 1 - workspace.text.data());
    ++written;
  }
  text.append(workspace.text.data(), used);
  if (more != nullptr) {
    *more = max > 0 && written == max && NextKept(ranker, keep, before, workspace.text, used, end);
  }
  return written;
}

bool ShortOverlongMayFollow(std::span<const WordMatch> matches, int start) {
  // FindPairs(): a pair's gain needs the first word's pairs in the model; a
  // repeat, the same (modelled) word, of the four or five letters such a word
  // has.
  for (const WordMatch& first : matches) {
    if (first.start + static_cast<int>(first.word.size()) != start ||
        first.model == kNotModelled) {
      continue;
    }
    if (first.word.size() >= kShortestOverlongCover || PairsOf(first.model).size > 0) return true;
  }
  return false;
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
