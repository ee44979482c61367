// Fuzz target for the key decoder. The input is a terminal family, a few extra
// table entries (as terminfo would add them) and then chunks of bytes with the
// time that passed before each, fed to the decoder the way the terminal
// platform does: Timeout() when a deadline has passed, Feed() when bytes come.
//
// Invariants: no crash; every key emitted is of a known kind with a code that
// fits it; a Timeout() at or after the deadline leaves nothing held, one
// before it changes nothing; the deadline is the timeout after the last byte;
// every byte ends up in exactly one key, so the keys never outnumber the
// bytes; and bytes that arrive in pieces with no time between them decode
// exactly as when they arrive at once.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/keys/key_decoder.h"
#include "platform/keys/key_table.h"

namespace keylex::fuzz {
namespace {

using Clock = KeyDecoder::Clock;
using std::chrono::milliseconds;

constexpr milliseconds kTimeout = KeyDecoder::kEscTimeout;
// Gaps around the timeout, where the decisions are made.
constexpr std::array<milliseconds, 8> kGaps = {milliseconds(0),
                                               milliseconds(0),
                                               milliseconds(1),
                                               milliseconds(10),
                                               kTimeout - milliseconds(1),
                                               kTimeout,
                                               kTimeout + milliseconds(1),
                                               milliseconds(500)};

constexpr TerminalFamily kFamilies[] = {TerminalFamily::kXterm,   TerminalFamily::kPlainXterm,
                                        TerminalFamily::kRxvt,    TerminalFamily::kLinuxConsole,
                                        TerminalFamily::kScreen,  TerminalFamily::kTmux,
                                        TerminalFamily::kKonsole, TerminalFamily::kPutty};

// The built-in tables, made once: making one costs more than a whole run.
const KeyTable& BuiltInTable(std::size_t index) {
  static const std::vector<KeyTable> tables = [] {
    std::vector<KeyTable> all;
    for (TerminalFamily family : kFamilies) all.push_back(KeyTable::BuiltIn(family));
    return all;
  }();
  return tables[index];
}

std::string Describe(const std::vector<Key>& keys) {
  std::string text;
  for (const Key& key : keys) text += DescribeKey(key) + "; ";
  return text;
}

std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char c : bytes) {
    text += kDigits[c >> 4];
    text += kDigits[c & 15];
    text += ' ';
  }
  return text;
}

struct Chunk {
  milliseconds gap;
  bool timeout_at_deadline;  // else at the time the bytes arrive
  std::string bytes;
};

void CheckKeys(const std::vector<Key>& keys, std::size_t from) {
  for (std::size_t i = from; i < keys.size(); ++i) {
    KEYLEX_FUZZ_CHECK(IsValidKey(keys[i]), "emitted key " + DescribeKey(keys[i]));
  }
}

// Feeds the chunks as the platform would, checking the timing contract as it
// goes; returns every key, the last Timeout() included.
std::vector<Key> Run(const KeyTable& table, bool utf8, const std::vector<Chunk>& chunks,
                     bool keep_gaps) {
  KeyDecoder decoder(table, utf8);
  std::vector<Key> keys;
  Clock::time_point now{};
  for (const Chunk& chunk : chunks) {
    if (keep_gaps) now += chunk.gap;
    if (const auto deadline = decoder.Deadline()) {
      const std::size_t before = keys.size();
      if (*deadline <= now) {
        decoder.Timeout(chunk.timeout_at_deadline ? *deadline : now, keys);
        KEYLEX_FUZZ_CHECK(!decoder.Deadline(), "bytes still held after Timeout() at the deadline");
        KEYLEX_FUZZ_CHECK(keys.size() > before, "Timeout() resolved held bytes into no key");
      } else {
        // Woken early (a signal, another descriptor): nothing may change.
        decoder.Timeout(now, keys);
        KEYLEX_FUZZ_CHECK(keys.size() == before,
                          "Timeout() before the deadline emitted " + Describe(keys));
        KEYLEX_FUZZ_CHECK(decoder.Deadline() == deadline,
                          "Timeout() before the deadline moved the deadline");
      }
      CheckKeys(keys, before);
    }
    const std::size_t before = keys.size();
    const auto old_deadline = decoder.Deadline();
    decoder.Feed(chunk.bytes, now, keys);
    CheckKeys(keys, before);
    if (const auto deadline = decoder.Deadline()) {
      if (chunk.bytes.empty()) {
        KEYLEX_FUZZ_CHECK(deadline == old_deadline, "an empty Feed() moved the deadline");
      } else {
        KEYLEX_FUZZ_CHECK(*deadline == now + kTimeout,
                          "the deadline is not the timeout after the last byte");
      }
    }
  }
  const std::size_t before = keys.size();
  decoder.Timeout(now + milliseconds(24 * 3600 * 1000), keys);
  CheckKeys(keys, before);
  KEYLEX_FUZZ_CHECK(!decoder.Deadline(), "bytes still held after the final Timeout()");
  return keys;
}

}  // namespace
}  // namespace keylex::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace keylex;
  using namespace keylex::fuzz;
  FuzzInput in(data, size);

  // Byte 0: the family (low 3 bits), UTF-8 (bit 7), extra entries (bits 3-4).
  const std::uint8_t config = in.Byte();
  KeyTable table = BuiltInTable((config & 7) % std::size(kFamilies));
  const bool utf8 = (config & 0x80) == 0;
  for (int extra = (config >> 3) & 3; extra > 0; --extra) {
    const std::string bytes = in.Bytes(1 + in.Below(6));
    const std::uint8_t code = in.Byte();
    table.Add(bytes, IsDeliveredExtendedCode(code) ? Key::Extended(code) : Key::Character(code));
  }

  // Then chunks: a header byte (length in bits 0-4, gap in bits 5-7; the
  // lowest gap bit also chooses when the platform calls Timeout()).
  std::vector<Chunk> chunks;
  std::string all_bytes;
  while (!in.empty()) {
    const std::uint8_t header = in.Byte();
    Chunk chunk{kGaps[header >> 5], (header & 0x20) != 0, in.Bytes(header & 0x1F)};
    all_bytes += chunk.bytes;
    chunks.push_back(std::move(chunk));
  }

  const std::vector<Key> timed = Run(table, utf8, chunks, /*keep_gaps=*/true);
  KEYLEX_FUZZ_CHECK(timed.size() <= all_bytes.size(), "more keys than bytes: " + Describe(timed));
  KEYLEX_FUZZ_CHECK(all_bytes.empty() || !timed.empty(),
                    "bytes that made no key: " + Hex(all_bytes));

  const std::vector<Key> pieces = Run(table, utf8, chunks, /*keep_gaps=*/false);
  const std::vector<Key> whole =
      Run(table, utf8, {Chunk{milliseconds(0), false, all_bytes}}, false);
  KEYLEX_FUZZ_CHECK(pieces == whole, "bytes " + Hex(all_bytes) + "\n  in pieces: " +
                                         Describe(pieces) + "\n  at once:   " + Describe(whole));
  return 0;
}
