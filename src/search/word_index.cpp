// The index keeps its words in the order of their digit strings: the letters
// of all words in one block in that order, and beside them a start and a cost
// a word, so that the words of one digit string are one run in each array and
// a lookup touches few pages, whether the arrays were just built or are those
// of an index file read in place. Loading allocates a few large blocks, not
// one per word.
#include "search/word_index.h"

#include <algorithm>
#include <cstring>

#include "search/commonness.h"
#include "search/offensive_words.h"
#include "search/word_entry.h"
#include "search/word_lines.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace keylex {
namespace {

// The number a run of digits stands for.
std::size_t DigitValue(std::string_view digits) {
  std::size_t value = 0;
  for (const char d : digits) value = value * 10 + static_cast<std::size_t>(d - '0');
  return value;
}

// Where the runs of each length up to 3 digits start in short_groups_: 1 at
// 0, 2 at 10, 3 at 110.
constexpr std::size_t kShortKeyStart[] = {0, 0, 10, 110, 1110};
constexpr std::size_t kShortGroups = 1110;
constexpr std::size_t kBuckets = 10000 + 1;

std::size_t ShortKey(std::string_view digits) {
  return kShortKeyStart[digits.size()] + DigitValue(digits);
}

// The 64-bit words of the table of bits for prefixes of n digits.
constexpr std::size_t PrefixWords(std::size_t n) {
  std::size_t bits = 1;
  for (std::size_t i = 0; i < n; ++i) bits *= 10;
  return bits / 64 + 1;
}

// The index file. A header of kHeaderFixed bytes (below), the place of each
// array (offset and size in bytes, kArrays pairs of 64-bit numbers), the key,
// the checksums of the blocks (64 bits each), all padded to kBlock; then the
// arrays, each from a multiple of kBlock. Every array is checked in blocks of
// kBlock bytes (the last one of an array shorter), numbered array after array;
// the header's own checksum covers what follows it up to the checksums (what
// comes before it is checked by value; a damaged checksum fails its block). Small blocks keep down what the few
// lookups of one call hash: each touches about a hundred blocks.
// Numbers are in the machine's byte order, which the header's order mark
// tells: a file of another order is of another format, and so is one whose
// offensive words were marked by another table (its stamp, in the header).
constexpr char kMagic[8] = {'K', 'E', 'Y', 'L', 'X', 'I', 'D', 'X'};
// The format number holds a stamp of the word cost tables, as the costs in
// a file are theirs: a program built with other tables takes the file for
// one of another format.
// Worked out once a process: every header read and written asks for it.
std::uint32_t Format() {
  static const std::uint32_t format = [] {
    const std::uint64_t stamp = WordCostsStamp();
    return 4u ^ static_cast<std::uint32_t>(stamp ^ stamp >> 32);
  }();
  return format;
}
constexpr std::uint32_t kOrderMark = 0x01020304u;
constexpr std::size_t kBlock = 1024;
constexpr std::size_t kArrays = WordIndex::kFileArrays;
// Offsets in the header's fixed part.
constexpr std::size_t kAtFormat = 8, kAtOrder = 12, kAtFileSize = 16, kAtHeaderSum = 24,
                      kAtHeaderSize = 32, kAtKeySize = 36, kAtBlocks = 40, kAtArrays = 44,
                      kAtLongest = 48, kAtOffensive = 56, kHeaderFixed = 64;
constexpr std::size_t kAtTable = kHeaderFixed, kAtKey = kAtTable + kArrays * 16;

// Gives back the memory of `v` (assigning {} would only empty it).
template <typename T>
void Release(T& v) {
  T().swap(v);
}

std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }
std::size_t BlocksOf(std::size_t bytes) { return (bytes + kBlock - 1) / kBlock; }

template <typename T>
T Load(std::span<const std::byte> bytes, std::size_t at) {
  T value;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}
template <typename T>
void Store(std::vector<std::byte>& bytes, std::size_t at, T value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

[[noreturn, gnu::cold, gnu::noinline]] void Damaged(const char* what) { throw DamagedIndex(what); }

// The header's fields, read and checked against the file's size and each
// other, and its checksum against its bytes.
WordIndex::FileHeader HeaderOf(std::span<const std::byte> file) {
  if (file.size() < kAtKey) Damaged("index file: shorter than its header");
  if (std::memcmp(file.data(), kMagic, sizeof kMagic) != 0 ||
      Load<std::uint32_t>(file, kAtFormat) != Format() ||
      Load<std::uint32_t>(file, kAtOrder) != kOrderMark ||
      Load<std::uint32_t>(file, kAtArrays) != kArrays ||
      Load<std::uint64_t>(file, kAtOffensive) != OffensiveTableStamp()) {
    Damaged("index file: another format");
  }
  if (Load<std::uint64_t>(file, kAtFileSize) != file.size()) Damaged("index file: not its size");
  WordIndex::FileHeader header;
  header.size = Load<std::uint32_t>(file, kAtHeaderSize);
  const std::size_t key_size = Load<std::uint32_t>(file, kAtKeySize);
  header.blocks = Load<std::uint32_t>(file, kAtBlocks);
  header.longest = Load<std::uint32_t>(file, kAtLongest);
  const std::size_t sums_at = RoundUp(kAtKey + key_size, 8);
  if (header.size % kBlock != 0 || header.size > file.size() || sums_at > header.size ||
      header.blocks > (header.size - sums_at) / 8) {
    Damaged("index file: header out of bounds");
  }
  if (BlockChecksum(file.subspan(kAtHeaderSum + 8, sums_at - kAtHeaderSum - 8)) !=
      Load<std::uint64_t>(file, kAtHeaderSum)) {
    Damaged("index file: header checksum");
  }
  header.key = std::string_view(reinterpret_cast<const char*>(file.data()) + kAtKey, key_size);
  header.sums = file.data() + sums_at;
  std::size_t end = header.size, blocks = 0;
  for (std::size_t a = 0; a < kArrays; ++a) {
    const auto offset = Load<std::uint64_t>(file, kAtTable + 16 * a);
    const auto bytes = Load<std::uint64_t>(file, kAtTable + 16 * a + 8);
    if (offset % kBlock != 0 || offset < end || offset > file.size() ||
        bytes > file.size() - offset) {
      Damaged("index file: array out of bounds");
    }
    header.offset[a] = offset;
    header.bytes[a] = bytes;
    end = offset + bytes;
    blocks += BlocksOf(bytes);
  }
  if (blocks != header.blocks) Damaged("index file: block count");
  return header;
}

}  // namespace

// The checksum works on stripes of 64 bytes, eight 64-bit lanes each: a lane
// adds the product of the low and high halves of its word mixed with a key
// of its lane and stripe (so that stripes that change places change the
// sum), and its neighbour adds the word itself (so that no change of a word
// is lost to a product of 0); the lanes are then mixed into one number with
// the length. The short last stripe is read as if padded with zeros. The
// same sums come from the portable loop, from SSE2, which does two lanes an
// instruction, and from AVX2, which does four where the processor has it.
namespace {

constexpr std::size_t kStripe = 64, kLanes = 8;
constexpr std::uint64_t kLaneKeys[kLanes] = {
    0x243F6A8885A308D3u, 0x13198A2E03707344u, 0xA4093822299F31D0u, 0x082EFA98EC4E6C89u,
    0x452821E638D01377u, 0xBE5466CF34E90C6Cu, 0xC0AC29B7C97C50DDu, 0x3F84D5B5B5470917u};
// What each lane's key grows by from one stripe to the next.
constexpr std::uint64_t kKeyStep = 0x9E3779B97F4A7C15u;

std::uint64_t MixLanes(const std::uint64_t (&acc)[kLanes], std::size_t size) {
  constexpr std::uint64_t kPrime = 0x9E3779B97F4A7C15u, kMix = 0xBF58476D1CE4E5B9u;
  std::uint64_t hash = (size + 1) * kPrime;
  for (const std::uint64_t lane : acc) {
    std::uint64_t x = (lane ^ lane >> 31) * kMix;
    hash = (hash ^ x ^ x >> 29) * kPrime;
  }
  return hash ^ hash >> 32;
}

// AddStripes() adds `stripes` stripes from `data` to `sums`, the first of
// them stripe number `first`.
#ifdef __SSE2__
// Two lanes: the words at `p` added to `acc` with `key`, which then steps on.
inline void AddTwoLanes(const std::byte* p, __m128i& acc, __m128i& key, __m128i step) {
  const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i dk = _mm_xor_si128(d, key);
  const __m128i product = _mm_mul_epu32(dk, _mm_shuffle_epi32(dk, _MM_SHUFFLE(3, 3, 1, 1)));
  acc = _mm_add_epi64(acc, _mm_add_epi64(product, _mm_shuffle_epi32(d, _MM_SHUFFLE(1, 0, 3, 2))));
  key = _mm_add_epi64(key, step);
}

void AddStripesSse2(const std::byte* data, std::size_t stripes, std::size_t first,
                    std::uint64_t (&sums)[kLanes]) {
  const auto keys = [first](std::size_t i) {
    return _mm_set_epi64x(static_cast<long long>(kLaneKeys[i + 1] + first * kKeyStep),
                          static_cast<long long>(kLaneKeys[i] + first * kKeyStep));
  };
  const auto load = [&sums](std::size_t i) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i));
  };
  __m128i acc0 = load(0), acc1 = load(2), acc2 = load(4), acc3 = load(6);
  __m128i key0 = keys(0), key1 = keys(2), key2 = keys(4), key3 = keys(6);
  const __m128i step = _mm_set1_epi64x(static_cast<long long>(kKeyStep));
  for (const std::byte* end = data + stripes * kStripe; data != end; data += kStripe) {
    AddTwoLanes(data, acc0, key0, step);
    AddTwoLanes(data + 16, acc1, key1, step);
    AddTwoLanes(data + 32, acc2, key2, step);
    AddTwoLanes(data + 48, acc3, key3, step);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(sums), acc0);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + 2), acc1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + 4), acc2);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + 6), acc3);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KEYLEX_CHECKSUM_AVX2 1
// The same with AVX2, four lanes an instruction, for processors that have it.
[[gnu::target("avx2")]] inline void AddFourLanes(const std::byte* p, __m256i& acc, __m256i& key,
                                                 __m256i step) {
  const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i dk = _mm256_xor_si256(d, key);
  const __m256i product = _mm256_mul_epu32(dk, _mm256_shuffle_epi32(dk, _MM_SHUFFLE(3, 3, 1, 1)));
  acc = _mm256_add_epi64(acc,
                         _mm256_add_epi64(product, _mm256_shuffle_epi32(d, _MM_SHUFFLE(1, 0, 3, 2))));
  key = _mm256_add_epi64(key, step);
}

[[gnu::target("avx2")]] void AddStripesAvx2(const std::byte* data, std::size_t stripes,
                                            std::size_t first, std::uint64_t (&sums)[kLanes]) {
  alignas(32) std::uint64_t keys[kLanes];
  for (std::size_t i = 0; i < kLanes; ++i) keys[i] = kLaneKeys[i] + first * kKeyStep;
  __m256i acc0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums));
  __m256i acc1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + 4));
  __m256i key0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(keys));
  __m256i key1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(keys + 4));
  const __m256i step = _mm256_set1_epi64x(static_cast<long long>(kKeyStep));
  for (const std::byte* end = data + stripes * kStripe; data != end; data += kStripe) {
    AddFourLanes(data, acc0, key0, step);
    AddFourLanes(data + 32, acc1, key1, step);
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums), acc0);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + 4), acc1);
}

// Whether the processor and the system's saving of registers allow AVX2.
bool HasAvx2() {
  unsigned a, b, c, d;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0) {
    return false;
  }
  unsigned low, high;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  if ((low & 6) != 6) return false;  // the SSE and AVX state
  return __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & bit_AVX2) != 0;
}
#endif

void AddStripes(const std::byte* data, std::size_t stripes, std::size_t first,
                std::uint64_t (&sums)[kLanes]) {
#ifdef KEYLEX_CHECKSUM_AVX2
  static const bool avx2 = HasAvx2();
  if (avx2) return AddStripesAvx2(data, stripes, first, sums);
#endif
  AddStripesSse2(data, stripes, first, sums);
}
#else
void AddStripes(const std::byte* data, std::size_t stripes, std::size_t first,
                std::uint64_t (&sums)[kLanes]) {
  for (std::size_t s = first; s < first + stripes; ++s, data += kStripe) {
    for (std::size_t i = 0; i < kLanes; ++i) {
      std::uint64_t d;
      std::memcpy(&d, data + 8 * i, 8);
      const std::uint64_t dk = d ^ (kLaneKeys[i] + s * kKeyStep);
      sums[i] += (dk & 0xFFFFFFFFu) * (dk >> 32);
      sums[i ^ 1] += d;
    }
  }
}
#endif

}  // namespace

std::uint64_t BlockChecksum(std::span<const std::byte> bytes) {
  std::uint64_t sums[kLanes] = {};
  const std::size_t whole = bytes.size() / kStripe;
  AddStripes(bytes.data(), whole, 0, sums);
  if (const std::size_t rest = bytes.size() % kStripe; rest != 0) {
    std::byte tail[kStripe] = {};
    std::memcpy(tail, bytes.data() + whole * kStripe, rest);
    AddStripes(tail, 1, whole, sums);
  }
  return MixLanes(sums, bytes.size());
}

// Reads the arrays for a lookup: every index checked against its array's
// size and every value against what it points into (DamagedIndex when
// outside), and with kLazy each block checked against its checksum when
// first read.
template <bool kLazy>
class WordIndex::Reader {
 public:
  explicit Reader(const WordIndex& index) : index_(index), checked_(index.checked_.data()) {}

  template <typename T>
  T At(const Array<T>& array, std::size_t i) const {
    if (i >= array.size) Damaged("index file: index out of bounds");
    // An element lies in one block: arrays begin at a block and a block
    // holds whole elements.
    static_assert(kBlock % sizeof(T) == 0);
    if constexpr (kLazy) TouchBlock(array, array.first_block + i / (kBlock / sizeof(T)));
    return array.data[i];
  }

  std::size_t Words() const { return index_.costs_.size; }

  std::string_view Word(std::size_t w) const {
    const std::uint32_t start = At(index_.starts_, w), end = At(index_.starts_, w + 1);
    if (start >= end || end > index_.letters_.size || end - start > kLongestWord) {
      Damaged("index file: a word out of bounds");
    }
    if constexpr (kLazy) TouchLetters(start, end);
    return std::string_view(index_.letters_.data + start, end - start);
  }

  // The letters [begin, end) of a word whose start and end were read from
  // the starts (for going through words in turn with one read of their
  // starts each), checked as Word() checks them.
  std::string_view WordBetween(std::uint32_t begin, std::uint32_t end) const {
    if (begin >= end || end > index_.letters_.size || end - begin > kLongestWord) {
      Damaged("index file: a word out of bounds");
    }
    if constexpr (kLazy) TouchLetters(begin, end);
    return std::string_view(index_.letters_.data + begin, end - begin);
  }

  std::uint32_t Start(std::size_t w) const { return At(index_.starts_, w); }

  std::uint32_t Cost(std::size_t w) const { return At(index_.costs_, w); }

  bool Dials(std::string_view word, std::string_view digits) const {
    if (word.size() != digits.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      if ((*index_.bytes_)[static_cast<unsigned char>(word[i])] != digits[i] - '0') return false;
    }
    return true;
  }

  // Negative, 0 or positive as the digits of word w's first digits.size()
  // letters (all of them when it is shorter) sort before, equal or after
  // `digits`; a shorter word that agrees sorts before.
  int CompareDigits(std::size_t w, std::string_view digits) const {
    const std::string_view word = Word(w);
    const std::size_t n = std::min(word.size(), digits.size());
    for (std::size_t i = 0; i < n; ++i) {
      const int a = (*index_.bytes_)[static_cast<unsigned char>(word[i])], b = digits[i] - '0';
      if (a != b) return a - b;
    }
    return word.size() < digits.size() ? -1 : 0;
  }

  // A group's first word, or kNone.
  std::uint32_t Group(std::uint32_t w) const {
    // One comparison for both: kNone + 1 wraps to 0.
    if (static_cast<std::uint32_t>(w + 1u) > Words()) Damaged("index file: a group out of bounds");
    return w;
  }

  // False when no word of run.size() letters or more begins with the digits
  // of `run` (its first kPrefixTableDigits when it is longer): no run that
  // starts the same can be dialled by a word. A run of fewer than
  // kShortDigits + 1 digits always may.
  bool MayBegin(std::string_view run) const {
    if (run.size() <= kShortDigits) return true;
    return MayBegin(run.size(), DigitValue(run.substr(0, std::min(run.size(), kPrefixTableDigits))));
  }
  // The same of a run of `digits` digits whose first kPrefixTableDigits (or
  // fewer) stand for the number `value`.
  bool MayBegin(std::size_t digits, std::size_t value) const {
    if (digits <= kShortDigits) return true;
    const std::size_t n = std::min(digits, kPrefixTableDigits);
    return (At(index_.prefixes_[n - kShortDigits - 1], value / 64) >> (value % 64)) & 1u;
  }

 private:
  // The letters [begin, end) of a word, checked to be at most kLongestWord:
  // in one block or two.
  void TouchLetters(std::size_t begin, std::size_t end) const {
    static_assert(kLongestWord <= kBlock);
    const Array<char>& letters = index_.letters_;
    const std::size_t first = letters.first_block + begin / kBlock;
    const std::size_t last = letters.first_block + (end - 1) / kBlock;
    TouchBlock(letters, first);
    if (last != first) TouchBlock(letters, last);
  }
  // Block b of the file, of `array`, checked when it has not been yet.
  template <typename T>
  void TouchBlock(const Array<T>& array, std::size_t b) const {
    if (checked_[b] == 0) [[unlikely]] {
      index_.CheckBlock(b, std::as_bytes(std::span(array.data, array.size)), array.first_block);
    }
  }

  const WordIndex& index_;
  const std::uint8_t* checked_;  // index_.checked_, which checking a block changes in place
};

WordIndex::WordIndex(Keypad keypad, std::size_t shortest)
    : bytes_(&WordBytes(keypad)), shortest_(shortest) {
  added_starts_.push_back(0);
}

void WordIndex::Add(std::string_view list, int level) {
  ForEachLine(list, [&](std::string_view line) {
    if (!FoldEntry(line, *bytes_, folded_)) return;
    if (folded_.size() < shortest_ || !KeepsWord(folded_, level)) return;
    added_letters_.append(folded_);
    added_starts_.push_back(static_cast<std::uint32_t>(added_letters_.size()));
    levels_.push_back(static_cast<std::uint8_t>(EntryLevel(line, level)));
    longest_ = std::max(longest_, folded_.size());
  });
}

void WordIndex::ReserveFor(std::size_t list_bytes) {
  added_letters_.reserve(list_bytes);
  added_starts_.reserve(list_bytes / 2 + 2);
  levels_.reserve(list_bytes / 2 + 1);
}

int WordIndex::CompareBuiltDigits(std::size_t w, std::string_view digits) const {
  const std::string_view word = BuiltWord(w);
  const std::size_t n = std::min(word.size(), digits.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int a = (*bytes_)[static_cast<unsigned char>(word[i])], b = digits[i] - '0';
    if (a != b) return a - b;
  }
  return word.size() < digits.size() ? -1 : 0;
}

void WordIndex::Build() {
  const WordByteTable& bytes = *bytes_;
  const auto words = static_cast<std::uint32_t>(levels_.size());
  // Every word in the order of its digits, then its letters, the words of
  // up to kShortDigits letters first: the same word from several lists
  // stands together and is kept once, at its lowest level. The short words,
  // which nearly every number has, are then together in a few pages; the
  // rest are in the order the search for words running past a number's end
  // needs.
  std::vector<std::uint32_t> order(words);
  for (std::uint32_t w = 0; w < words; ++w) order[w] = w;
  const auto digits_then_letters = [&](std::uint32_t a, std::uint32_t b) {
    const std::string_view x = AddedWord(a), y = AddedWord(b);
    const bool long_x = x.size() > kShortDigits, long_y = y.size() > kShortDigits;
    if (long_x != long_y) return long_y;
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
      const auto dx = bytes[static_cast<unsigned char>(x[i])];
      const auto dy = bytes[static_cast<unsigned char>(y[i])];
      if (dx != dy) return dx < dy;
    }
    if (x.size() != y.size()) return x.size() < y.size();
    return x < y;
  };
  {
    // The first 7 digits of each word, one more than each in 4 bits (0 past
    // the word's end, so that a shorter word that agrees comes first), under
    // the mark of a long word: most words are ordered by this number alone.
    constexpr std::size_t kKeyDigits = 7;
    std::vector<std::uint32_t> keys(words);
    for (std::uint32_t w = 0; w < words; ++w) {
      const std::string_view word = AddedWord(w);
      std::uint32_t key = std::uint32_t{word.size() > kShortDigits} << 31;
      for (std::size_t i = 0; i < word.size() && i < kKeyDigits; ++i) {
        key |= std::uint32_t{bytes[static_cast<unsigned char>(word[i])] + 1u} << (24 - 4 * i);
      }
      keys[w] = key;
    }
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      return keys[a] != keys[b] ? keys[a] < keys[b] : digits_then_letters(a, b);
    });
  }
  std::size_t kept = 0, kept_letters = 0, short_words = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (kept > 0 && AddedWord(order[kept - 1]) == AddedWord(order[i])) {
      std::uint8_t& level = levels_[order[kept - 1]];
      level = std::min(level, levels_[order[i]]);
      continue;
    }
    kept_letters += AddedWord(order[i]).size();
    short_words += AddedWord(order[i]).size() <= kShortDigits;
    order[kept++] = order[i];
  }

  // The words renumbered in that order: their costs, then their letters and
  // starts. The lists as added are given up as soon as they are read, so
  // that the index and they are not held whole at once: order[i] becomes
  // word i's old start and levels_[i] its length, then its new start.
  auto built = std::make_unique<Built>();
  built->costs.resize(kept);
  for (std::size_t i = 0; i < kept; ++i) {
    const std::string_view word = AddedWord(order[i]);
    // Costs are below 2,500 (see WordCost()), far from the marks.
    const std::uint16_t model = ModelledWord(word);
    built->costs[i] = std::min<std::uint32_t>(CostOf(model, word, levels_[order[i]]), kCostBits) |
                      static_cast<std::uint32_t>(model) << 16;
    if (IsOffensiveWord(word)) built->costs[i] |= kOffensive;
    if (BeginsOffensivePhrase(word)) built->costs[i] |= kPhraseStart;
  }
  for (std::size_t i = 0; i < kept; ++i) {
    levels_[i] = static_cast<std::uint8_t>(AddedWord(order[i]).size());
    order[i] = added_starts_[order[i]];
  }
  Release(added_starts_);
  built->letters.reserve(kept_letters);
  for (std::size_t i = 0; i < kept; ++i) {
    const std::uint32_t start = order[i];
    order[i] = static_cast<std::uint32_t>(built->letters.size());
    built->letters.append(added_letters_, start, levels_[i]);
  }
  order.resize(kept);
  order.push_back(static_cast<std::uint32_t>(built->letters.size()));
  order.shrink_to_fit();
  built->starts = std::move(order);
  Release(added_letters_);
  Release(levels_);
  added_starts_.push_back(0);
  const auto set = [](auto& array, const auto& vector) {
    array.data = vector.data();
    array.size = vector.size();
  };
  set(letters_, built->letters);
  set(starts_, built->starts);

  // The groups, marked at their last word, and the hash table of their first.
  const auto same_digits = [&](std::size_t v, std::size_t w) {
    const std::string_view a = BuiltWord(v), b = BuiltWord(w);
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (bytes[static_cast<unsigned char>(a[i])] != bytes[static_cast<unsigned char>(b[i])]) {
        return false;
      }
    }
    return true;
  };
  std::size_t groups = 0;
  for (std::size_t i = 0; i < kept; ++i) {
    if (i + 1 == kept || !same_digits(i, i + 1)) {
      built->costs[i] |= kLastOfGroup;
      ++groups;
    }
  }
  // About 1.3 slots a group keeps the linear probes short.
  static_assert(kShortDigits + 1 < std::size(kShortKeyStart) &&
                kShortKeyStart[kShortDigits + 1] == kShortGroups);
  built->slots.assign(groups + groups / 3 + 1, kNone);
  built->tags.assign(built->slots.size(), 0);
  built->short_groups.assign(kShortGroups, kNone);
  std::string digits;
  for (std::size_t i = 0; i < kept;) {
    const std::string_view word = BuiltWord(i);
    std::uint32_t hash = kDigitHashStart;
    for (const char c : word) hash = ContinueDigitHash(hash, bytes[static_cast<unsigned char>(c)]);
    std::size_t s = static_cast<std::size_t>(
        (static_cast<std::uint64_t>(hash) * built->slots.size()) >> 32);
    while (built->tags[s] != 0) s = s + 1 == built->slots.size() ? 0 : s + 1;
    built->slots[s] = static_cast<std::uint32_t>(i);
    built->tags[s] = std::max<std::uint8_t>(1, static_cast<std::uint8_t>(hash >> 24));
    if (word.size() <= kShortDigits) {
      digits.clear();
      for (const char c : word) digits += static_cast<char>('0' + bytes[static_cast<unsigned char>(c)]);
      built->short_groups[ShortKey(digits)] = static_cast<std::uint32_t>(i);
    }
    while ((built->costs[i] & kLastOfGroup) == 0) ++i;
    ++i;
  }

  // Which first digits the longer words have.
  for (std::size_t t = 0; t < kPrefixTables; ++t) {
    built->prefixes[t].assign(PrefixWords(kShortDigits + 1 + t), 0);
  }
  for (std::size_t w = 0; w < kept; ++w) {
    const std::string_view word = BuiltWord(w);
    std::size_t value = 0;
    for (std::size_t n = 1; n <= word.size() && n <= kPrefixTableDigits; ++n) {
      value = value * 10 + bytes[static_cast<unsigned char>(word[n - 1])];
      if (n > kShortDigits) {
        built->prefixes[n - kShortDigits - 1][value / 64] |= std::uint64_t{1} << (value % 64);
      }
    }
  }

  // Where each first four digits begin among the words of four letters or
  // more: the words in order, each bucket's start found once.
  static_assert(kShortestOverlongCover == 4 && kShortDigits < kShortestOverlongCover);
  built->buckets.assign(kBuckets, static_cast<std::uint32_t>(kept));
  std::size_t w = short_words;
  for (std::size_t b = 0; b + 1 < kBuckets; ++b) {
    const char four[] = {static_cast<char>('0' + b / 1000), static_cast<char>('0' + b / 100 % 10),
                         static_cast<char>('0' + b / 10 % 10), static_cast<char>('0' + b % 10)};
    while (w < kept && CompareBuiltDigits(w, std::string_view(four, 4)) < 0) ++w;
    built->buckets[b] = static_cast<std::uint32_t>(w);
  }

  set(costs_, built->costs);
  set(slots_, built->slots);
  set(tags_, built->tags);
  set(short_groups_, built->short_groups);
  for (std::size_t t = 0; t < kPrefixTables; ++t) set(prefixes_[t], built->prefixes[t]);
  set(buckets_, built->buckets);
  built_ = std::move(built);
}

WordIndex::ArrayBytes WordIndex::Arrays() const {
  ArrayBytes arrays;
  arrays.reserve(kArrays);  // one allocation: every block's first check asks for them
  const auto add = [&](const auto& array) {
    arrays.emplace_back(std::as_bytes(std::span(array.data, array.size)), sizeof *array.data);
  };
  // The small tables every lookup reads first, then the rest.
  add(short_groups_);
  add(buckets_);
  for (const auto& bits : prefixes_) add(bits);
  add(tags_);
  add(slots_);
  add(costs_);
  add(starts_);
  add(letters_);
  return arrays;  // kArrays of them
}

bool WordIndex::WriteFile(std::string_view key,
                          const std::function<bool(FilePieces)>& write) const {
  const auto arrays = Arrays();
  std::size_t blocks = 0;
  for (const auto& [bytes, element] : arrays) blocks += BlocksOf(bytes.size());
  const std::size_t sums_at = RoundUp(kAtKey + key.size(), 8);
  const std::size_t header_size = RoundUp(sums_at + 8 * blocks, kBlock);
  std::vector<std::byte> header(header_size);
  std::memcpy(header.data(), kMagic, sizeof kMagic);
  Store<std::uint32_t>(header, kAtFormat, Format());
  Store<std::uint32_t>(header, kAtOrder, kOrderMark);
  Store<std::uint32_t>(header, kAtHeaderSize, static_cast<std::uint32_t>(header_size));
  Store<std::uint32_t>(header, kAtKeySize, static_cast<std::uint32_t>(key.size()));
  Store<std::uint32_t>(header, kAtBlocks, static_cast<std::uint32_t>(blocks));
  Store<std::uint32_t>(header, kAtArrays, static_cast<std::uint32_t>(kArrays));
  Store<std::uint32_t>(header, kAtLongest, static_cast<std::uint32_t>(longest_));
  Store<std::uint64_t>(header, kAtOffensive, OffensiveTableStamp());
  std::memcpy(header.data() + kAtKey, key.data(), key.size());
  std::size_t offset = header_size, block = 0;
  for (std::size_t a = 0; a < arrays.size(); ++a) {
    const std::span<const std::byte> bytes = arrays[a].first;
    Store<std::uint64_t>(header, kAtTable + 16 * a, offset);
    Store<std::uint64_t>(header, kAtTable + 16 * a + 8, bytes.size());
    for (std::size_t at = 0; at < bytes.size(); at += kBlock, ++block) {
      Store<std::uint64_t>(header, sums_at + 8 * block,
                           BlockChecksum(bytes.subspan(at, std::min(kBlock, bytes.size() - at))));
    }
    offset += RoundUp(bytes.size(), kBlock);
  }
  Store<std::uint64_t>(header, kAtFileSize, offset);
  Store<std::uint64_t>(header, kAtHeaderSum,
                       BlockChecksum(std::span(header).subspan(kAtHeaderSum + 8,
                                                               sums_at - kAtHeaderSum - 8)));
  static constexpr std::byte kZeros[kBlock] = {};
  std::vector<std::span<const std::byte>> pieces = {header};
  for (const auto& [bytes, element] : arrays) {
    if (!bytes.empty()) pieces.push_back(bytes);
    const std::size_t pad = RoundUp(bytes.size(), kBlock) - bytes.size();
    if (pad > 0) pieces.emplace_back(kZeros, pad);
  }
  return write(pieces);
}

WordIndex::FileHeader WordIndex::ReadHeader(std::span<const std::byte> file) {
  return HeaderOf(file);
}

std::string_view WordIndex::KeyOf(std::span<const std::byte> file) { return HeaderOf(file).key; }

WordIndex WordIndex::Open(std::span<const std::byte> file, std::string_view key, Keypad keypad,
                          std::size_t shortest, Check check, std::shared_ptr<const void> keep) {
  const FileHeader header = HeaderOf(file);
  if (header.key != key) Damaged("index file: another key");
  return Open(file, header, keypad, shortest, check, std::move(keep));
}

WordIndex WordIndex::Open(std::span<const std::byte> file, const FileHeader& header,
                          Keypad keypad, std::size_t shortest, Check check,
                          std::shared_ptr<const void> keep) {
  WordIndex index(keypad, shortest);
  index.keep_ = std::move(keep);
  index.sums_ = header.sums;
  index.longest_ = header.longest;
  index.checked_.assign(header.blocks, 0);
  std::size_t a = 0, block = 0;
  const auto place = [&](auto& array) {
    using T = std::remove_const_t<std::remove_pointer_t<decltype(array.data)>>;
    if (header.bytes[a] % sizeof(T) != 0) Damaged("index file: array size");
    array.data = reinterpret_cast<const T*>(file.data() + header.offset[a]);
    array.size = header.bytes[a] / sizeof(T);
    array.first_block = block;
    block += BlocksOf(header.bytes[a]);
    ++a;
  };
  // In the order of Arrays().
  place(index.short_groups_);
  place(index.buckets_);
  for (auto& bits : index.prefixes_) place(bits);
  place(index.tags_);
  place(index.slots_);
  place(index.costs_);
  place(index.starts_);
  place(index.letters_);
  bool sizes_agree = index.short_groups_.size == kShortGroups && index.buckets_.size == kBuckets &&
                     index.tags_.size == index.slots_.size && index.slots_.size > 0 &&
                     index.starts_.size == index.costs_.size + 1 &&
                     index.costs_.size < kNone && index.letters_.size <= kNone;
  for (std::size_t t = 0; t < kPrefixTables; ++t) {
    sizes_agree &= index.prefixes_[t].size == PrefixWords(kShortDigits + 1 + t);
  }
  if (!sizes_agree) Damaged("index file: array sizes disagree");
  if (check == Check::kAtOnce) {
    std::size_t first = 0;
    for (const auto& [bytes, element] : index.Arrays()) {
      const std::size_t count = BlocksOf(bytes.size());
      for (std::size_t b = first; b < first + count; ++b) index.CheckBlock(b, bytes, first);
      first += count;
    }
  } else {
    index.lazy_ = true;
  }
  return index;
}

void WordIndex::CheckBlock(std::size_t b, std::span<const std::byte> bytes,
                           std::size_t first_block) const {
  const std::size_t from = (b - first_block) * kBlock;
  const std::uint64_t sum = BlockChecksum(bytes.subspan(from, std::min(kBlock, bytes.size() - from)));
  std::uint64_t stored;
  std::memcpy(&stored, sums_ + 8 * b, 8);
  if (sum != stored) Damaged("index file: a block's checksum");
  checked_[b] = 1;
}

// How many words that may run past the end MatchesOf() notes before it reads
// them.
constexpr std::size_t kRunOnStep = 32;

// Flattened: the vector's append, otherwise a call a match that copies the
// match from the caller's stack, is made in line.
template <bool kLazy>
[[gnu::flatten]] void WordIndex::MatchesOf(std::string_view digits, Offensive offensive,
                                           bool* phrases, std::vector<WordMatch>& matches) const {
  const Reader<kLazy> read(*this);
  matches.clear();
  matches.reserve(256);
  const std::size_t words = read.Words();
  // The marks a word's cost may carry that leave it out.
  const std::uint32_t left_out = offensive == Offensive::kIncluded ? 0 : kOffensive;
  std::uint32_t marks = 0;  // of the words kept
  // The words of the group that begins at word `first`, all starting at `start`.
  const auto add_group = [&](std::size_t first, int start) {
    for (std::size_t w = first;; ++w) {
      const std::uint32_t cost = read.Cost(w);
      if ((cost & left_out) == 0) {
        matches.push_back({start, static_cast<int>(cost & kCostBits), read.Word(w),
                           static_cast<std::uint16_t>(cost >> 16)});
        marks |= cost;
      }
      if (cost & kLastOfGroup) break;
    }
  };
  const std::size_t slots = slots_.size;
  for (std::size_t start = 0; start < digits.size(); ++start) {
    std::uint32_t hash = kDigitHashStart;
    std::size_t value = 0;  // of the run's first kPrefixTableDigits digits
    for (std::size_t end = start; end < digits.size() && end - start < longest_; ++end) {
      const auto digit = static_cast<unsigned>(digits[end] - '0');
      hash = ContinueDigitHash(hash, digit);
      const std::size_t length = end + 1 - start;
      if (length <= kPrefixTableDigits) value = value * 10 + digit;
      if (length < shortest_) continue;
      if (length <= kShortDigits) {
        const std::uint32_t group =
            read.Group(read.At(short_groups_, kShortKeyStart[length] + value));
        if (group != kNone) add_group(group, static_cast<int>(start));
        continue;
      }
      // No longer run from this start has a word either.
      if (!read.MayBegin(length, value)) break;
      const std::string_view run = digits.substr(start, length);
      const auto tag = std::max<std::uint8_t>(1, static_cast<std::uint8_t>(hash >> 24));
      std::size_t s = static_cast<std::size_t>((static_cast<std::uint64_t>(hash) * slots) >> 32);
      // At most every slot once, whatever the tags of a damaged file say.
      for (std::size_t probes = 0; probes < slots && read.At(tags_, s) != 0; ++probes) {
        if (read.At(tags_, s) == tag) {
          const std::uint32_t group = read.Group(read.At(slots_, s));
          if (group != kNone && read.Dials(read.Word(group), run)) {
            add_group(group, static_cast<int>(start));
            break;
          }
        }
        s = s + 1 == slots ? 0 : s + 1;
      }
    }
  }

  // The words that may run past the end. The words whose digits begin with
  // the run from `start` to the end stand together; those with 1 to
  // kLongestOverrun letters more run on.
  // A run of three digits: the buckets of the ten fours it begins.
  static_assert(kShortestOverlongAfterWord + 1 == kShortestOverlongCover);
  for (std::size_t start = 0; start + kShortestOverlongAfterWord <= digits.size(); ++start) {
    const std::string_view rest = digits.substr(start);
    // A word that runs on has more letters than the run has digits.
    if (rest.size() >= kShortestOverlongCover && !read.MayBegin(rest)) continue;
    const bool three = rest.size() < kShortestOverlongCover;
    // Most numbers have no word before the last three digits that such a
    // word could follow: the words of the run are not looked through then.
    if (three && !ShortOverlongMayFollow(matches, static_cast<int>(start))) continue;
    const std::size_t bucket = three ? 10 * DigitValue(rest) : DigitValue(rest.substr(0, 4));
    const std::size_t first = read.At(buckets_, bucket),
                      last = read.At(buckets_, bucket + (three ? 10 : 1));
    if (first > last || last > words) Damaged("index file: a bucket out of bounds");
    // The first word whose digits do not sort before `rest`, then the first
    // that sorts after; only the lengths of those between are read on. The
    // buckets hold the words of four letters or more, so that those of a
    // run of three or four digits are all its buckets' words.
    std::size_t low = first, high = rest.size() > kShortestOverlongCover ? last : first;
    while (low < high) {
      const std::size_t mid = low + (high - low) / 2;
      if (read.CompareDigits(mid, rest) < 0) {
        low = mid + 1;
      } else {
        high = mid;
      }
    }
    std::size_t end = rest.size() > kShortestOverlongCover ? low : last;
    high = last;
    while (end < high) {
      const std::size_t mid = end + (high - end) / 2;
      if (read.CompareDigits(mid, rest) <= 0) {
        end = mid + 1;
      } else {
        high = mid;
      }
    }
    // Most of the words between are of another length: only the starts of
    // those are read, and the words that run on 1 to kLongestOverrun
    // letters are noted without a branch a word (which of them do is not
    // foreseeable), kRunOnStep at a time; only those noted are read on.
    std::uint32_t run_on[kRunOnStep];
    std::size_t noted = 0;
    const auto take_noted = [&] {
      for (std::size_t n = 0; n < noted; ++n) {
        const std::string_view word = read.Word(run_on[n]);
        const std::uint32_t cost = read.Cost(run_on[n]);
        if ((cost & left_out) != 0) continue;
        if (!KeepsShortOverlong(rest.size(), word.size(), cost >> 16 != kNotModelled)) continue;
        matches.push_back({static_cast<int>(start), static_cast<int>(cost & kCostBits), word,
                           static_cast<std::uint16_t>(cost >> 16)});
        marks |= cost;
      }
      noted = 0;
    };
    std::uint32_t at = low < end ? read.Start(low) : 0;
    for (std::size_t w = low; w < end; ++w) {
      const std::uint32_t begin = at;
      at = read.Start(w + 1);
      // Runs on when rest.size() < size <= rest.size() + kLongestOverrun;
      // the size wraps, and is passed over, when damaged.
      const std::uint32_t size = at - begin;
      run_on[noted] = static_cast<std::uint32_t>(w);
      noted += size - rest.size() - 1 < kLongestOverrun;
      if (noted == kRunOnStep) [[unlikely]] take_noted();
    }
    take_noted();
  }
  if (phrases != nullptr) *phrases = (marks & kPhraseStart) != 0;
}

std::vector<WordMatch> WordIndex::Matches(std::string_view digits, Offensive offensive,
                                          bool* phrases) const {
  std::vector<WordMatch> matches;
  Matches(digits, offensive, phrases, matches);
  return matches;
}

void WordIndex::Matches(std::string_view digits, Offensive offensive, bool* phrases,
                        std::vector<WordMatch>& matches) const {
  if (phrases != nullptr) *phrases = false;
  matches.clear();
  if (slots_.size == 0) return;
  if (lazy_) {
    MatchesOf<true>(digits, offensive, phrases, matches);
  } else {
    MatchesOf<false>(digits, offensive, phrases, matches);
  }
}

}  // namespace keylex
