// Fuzz target for the index file: the file of a small index, written once at
// start-up, then damaged as the input says (bytes changed, the file cut
// short) and, when the input asks, sealed again (its checksums recomputed, as
// a forged file would have them), so that the checks of the arrays' places
// and of every value read are reached as well as those of the checksums.
//
// Input: a byte of flags (1: seal again, 2: check every block at open, 4: cut
// the file), with 4 the new size in the next 3 bytes (little-endian, modulo
// the size); then changes of 4 bytes each: where (a byte: one of the 10
// arrays, else the header), an offset into it (2 bytes, modulo its size) and
// a byte to exclusive-or there.
//
// Invariants: opening the file and looking numbers up in it either throws
// DamagedIndex or gives matches whose words lie inside the file, of 1 to
// kLongestWord letters, starting inside the number; an undamaged file gives
// the built index's matches. AddressSanitizer reports any read outside it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "search/keypad.h"
#include "search/word_index.h"

namespace keylex::fuzz {
namespace {

constexpr std::string_view kKey = "the key\n";
constexpr const char* kNumbers[] = {"2", "228", "7246837", "3569377", "22222222222", "0000",
                                    "4688888", "18003569377"};

constexpr std::size_t kArrays = 10;

struct Written {
  WordIndex built{Keypad::kE161, 1};
  std::vector<std::byte> file;
  // Where each array is, and last the header: [first, first + size).
  std::pair<std::size_t, std::size_t> regions[kArrays + 1];
};

std::uint64_t Load(const std::vector<std::byte>& file, std::size_t at, std::size_t size) {
  std::uint64_t value = 0;
  if (at + size <= file.size()) std::memcpy(&value, file.data() + at, size);
  return value;
}

void Store(std::vector<std::byte>& file, std::size_t at, std::uint64_t value) {
  if (at + 8 <= file.size()) std::memcpy(file.data() + at, &value, 8);
}

Written& Index() {
  static Written written = [] {
    Written w;
    w.built.Add(
        "a\ni\nact\ncat\nbat\nabc\ncab\nflowers\nflower\nlowers\nlow\ngot\njunk\npaint\n"
        "painter\npainters\nmuffin\nmuffins\ncontact\ncontacts\ngnu\ngov\nrain\nsago\nover\n"
        "Domino's\nquiz\nsky\n",
        10);
    w.built.Add("cat\nact\nscion\ninter\nhot\n", 35);
    w.built.Build();
    w.built.WriteFile(kKey, [&](WordIndex::FilePieces pieces) {
      for (const std::span<const std::byte> bytes : pieces) {
        w.file.insert(w.file.end(), bytes.begin(), bytes.end());
      }
      return true;
    });
    for (std::size_t a = 0; a < kArrays; ++a) {
      w.regions[a] = {Load(w.file, 64 + 16 * a, 8), Load(w.file, 72 + 16 * a, 8)};
    }
    w.regions[kArrays] = {0, w.regions[0].first};
    return w;
  }();
  return written;
}

// Recomputes the checksums as the writer does (word_index.cpp describes the
// layout: the key's size at 36, the places of the 10 arrays from 64, the key
// from 224, the checksums of the arrays' 1 KiB blocks after it, the header's
// checksum at 24 over bytes 32 up to them), reading only inside the file.
void Seal(std::vector<std::byte>& file) {
  constexpr std::size_t kBlock = 1024, kKeyAt = 64 + 16 * kArrays;
  const std::size_t sums = (kKeyAt + Load(file, 36, 4) + 7) / 8 * 8;
  if (sums > file.size()) return;
  std::size_t block = 0;
  for (std::size_t a = 0; a < kArrays; ++a) {
    const std::uint64_t offset = Load(file, 64 + 16 * a, 8), bytes = Load(file, 72 + 16 * a, 8);
    if (offset >= file.size()) break;
    const std::size_t end = offset + std::min<std::uint64_t>(bytes, file.size() - offset);
    for (std::size_t at = offset; at < end; at += kBlock, ++block) {
      const std::span<const std::byte> span(file.data() + at, std::min(kBlock, end - at));
      Store(file, sums + 8 * block, BlockChecksum(span));
    }
  }
  Store(file, 24, BlockChecksum(std::span<const std::byte>(file).subspan(32, sums - 32)));
}

}  // namespace
}  // namespace keylex::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace keylex;
  using namespace keylex::fuzz;
  FuzzInput input(data, size);
  const Written& written = Index();
  std::vector<std::byte> file = written.file;
  const std::uint8_t flags = input.Byte();
  const auto offset = [&] {
    const std::size_t value = input.Byte() | input.Byte() << 8 | input.Byte() << 16;
    return value % (file.size() + 1);
  };
  if (flags & 4) file.resize(offset());
  bool changed = (flags & 4) != 0;
  while (!input.empty()) {
    const auto [first, bytes] = written.regions[std::min<std::size_t>(input.Byte(), kArrays)];
    const std::size_t at = first + (input.Byte() | input.Byte() << 8) % std::max<std::size_t>(bytes, 1);
    const auto change = static_cast<std::byte>(input.Byte());
    if (at >= file.size()) continue;
    file[at] ^= change;
    changed |= change != std::byte{0};
  }
  if (flags & 1) Seal(file);
  // An exact copy, so that any read past the end is outside the allocation.
  const std::vector<std::byte> exact(file.begin(), file.end());
  const auto check = flags & 2 ? WordIndex::Check::kAtOnce : WordIndex::Check::kAsRead;
  const WordIndex* index = nullptr;
  std::optional<WordIndex> opened;
  try {
    opened.emplace(
        WordIndex::Open(exact, WordIndex::KeyOf(exact), Keypad::kE161, 1, check, nullptr));
    index = &*opened;
  } catch (const DamagedIndex&) {
    KEYLEX_FUZZ_CHECK(changed, "an undamaged file refused");
    return 0;
  }
  // Every number, whether or not one before it found damage.
  for (const std::string_view digits : kNumbers) {
    std::vector<WordMatch> matches;
    try {
      matches = index->Matches(digits);
    } catch (const DamagedIndex&) {
      KEYLEX_FUZZ_CHECK(changed, "an undamaged file refused");
      continue;
    }
    for (const WordMatch& m : matches) {
      const auto* word = reinterpret_cast<const std::byte*>(m.word.data());
      KEYLEX_FUZZ_CHECK(word >= exact.data() && word + m.word.size() <= exact.data() + exact.size(),
                        "a word outside the file");
      KEYLEX_FUZZ_CHECK(!m.word.empty() && m.word.size() <= kLongestWord, "a word's length");
      KEYLEX_FUZZ_CHECK(m.start >= 0 && static_cast<std::size_t>(m.start) < digits.size(),
                        "a match's start");
    }
    if (!changed) {
      const std::vector<WordMatch> expected = written.built.Matches(digits);
      KEYLEX_FUZZ_CHECK(matches.size() == expected.size(), "the file's matches differ");
      for (std::size_t i = 0; i < matches.size(); ++i) {
        KEYLEX_FUZZ_CHECK(matches[i].word == expected[i].word &&
                              matches[i].cost == expected[i].cost &&
                              matches[i].start == expected[i].start,
                          "the file's matches differ");
      }
    }
  }
  return 0;
}
