// The key decoder: table look-up first, then the generic rules for Esc, Alt,
// unknown CSI/SS3 sequences and UTF-8. The held bytes are always one
// unfinished key, re-read from the start whenever a byte arrives.
#include "platform/keys/key_decoder.h"

#include <cstdint>
#include <utility>

#include "tables/cp437.h"

namespace keylex {
namespace {

constexpr unsigned char kEsc = 0x1b;

// An unknown sequence that runs on this long without its final byte is given
// up as a key without a code, so held bytes stay bounded; the rest of it, up
// to its final byte, is swallowed as it comes.
constexpr std::size_t kMaxSequence = 64;

unsigned char At(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

// Alt with a key that came as a sequence: only the function keys have codes.
Key AltOf(Key key) {
  if (key.kind != KeyKind::kExtended) return Key::NoCode();
  if (key.code >= keycode::kF1 && key.code <= keycode::kF1 + 9) {
    return Key::Extended(static_cast<std::uint8_t>(key.code - keycode::kF1 + keycode::kAltF1));
  }
  if (key.code == keycode::kF11) return Key::Extended(keycode::kAltF11);
  if (key.code == keycode::kF12) return Key::Extended(keycode::kAltF12);
  return Key::NoCode();
}

// What the bytes at the front of the held text make.
struct Parsed {
  bool need_more = false;  // the bytes may still become a longer key
  Key key;
  std::size_t length = 0;  // bytes taken
  bool sequence = false;   // a terminal sequence, known or not (not Alt+char)
  bool overlong = false;   // cut at kMaxSequence before its final byte
};

constexpr Parsed kNeedMore{true, Key::NoCode(), 0, false};
Parsed Taken(Key key, std::size_t length, bool sequence = false) {
  return {false, key, length, sequence};
}
// The first kMaxSequence bytes of a sequence too long to be a key.
constexpr Parsed kOverlong{false, Key::NoCode(), kMaxSequence, true, true};

// Reads one key from the front of `s`. With `final` no more bytes will come
// for it, so it never asks for more.
class Parser {
 public:
  Parser(const KeyTable& table, bool utf8) : table_(table), utf8_(utf8) {}
  Parsed ParseOne(std::string_view s, bool final) const;

 private:
  Parsed ParseEscape(std::string_view s, bool final) const;
  Parsed ParseCsi(std::string_view s, bool final) const;
  Parsed ParseSs3(std::string_view s, bool final) const;
  Parsed ParseUtf8(std::string_view s, bool final) const;

  const KeyTable& table_;
  bool utf8_;
};

Parsed Parser::ParseOne(std::string_view s, bool final) const {
  // The longest table entry at the front; while the bytes so far could still
  // grow into a longer entry, wait for more.
  std::optional<Key> match;
  std::size_t match_length = 0;
  for (std::size_t k = 1; k <= s.size(); ++k) {
    const std::string_view prefix = s.substr(0, k);
    if (auto key = table_.Find(prefix)) {
      match = key;
      match_length = k;
    }
    if (!table_.IsPrefix(prefix)) break;
    if (k == s.size() && !final) return kNeedMore;
  }
  if (match) return Taken(*match, match_length, /*sequence=*/true);

  const unsigned char c = At(s, 0);
  if (c == kEsc) return ParseEscape(s, final);
  if (c == 0) return Taken(Key::Extended(keycode::kCtrl2), 1);
  if (c == 127 || c == 8) return Taken(Key::Character(8), 1);
  if (c >= 0x80 && utf8_) return ParseUtf8(s, final);
  return Taken(Key::Character(c), 1);
}

Parsed Parser::ParseEscape(std::string_view s, bool final) const {
  if (s.size() == 1) return final ? Taken(Key::Character(27), 1) : kNeedMore;
  const unsigned char c = At(s, 1);
  if (c == '[') return ParseCsi(s, final);
  if (c == 'O') return ParseSs3(s, final);
  if (c == kEsc) {
    // Alt with a key that is itself a sequence (rxvt's Alt+F1 is ESC ESC [11~),
    // else Alt+Esc. A third ESC starts a new key.
    if (s.size() == 2) return final ? Taken(Key::NoCode(), 2) : kNeedMore;
    if (At(s, 2) == kEsc) return Taken(Key::NoCode(), 2);
    const Parsed inner = ParseOne(s.substr(1), final);
    if (inner.need_more) return kNeedMore;
    if (inner.sequence) return Taken(AltOf(inner.key), 1 + inner.length, true);
    return Taken(Key::NoCode(), 2);
  }
  if (c >= 0x80 && utf8_) {
    // Alt with a non-ASCII character: no code, but take the whole character.
    const Parsed inner = ParseUtf8(s.substr(1), final);
    if (inner.need_more) return kNeedMore;
    return Taken(Key::NoCode(), 1 + inner.length);
  }
  return Taken(AltKey(c), 2);
}

Parsed Parser::ParseCsi(std::string_view s, bool final) const {
  // The Linux console's `\e[[A`: one more letter after the second bracket.
  if (s.size() >= 3 && At(s, 2) == '[') {
    if (s.size() == 3) return final ? Taken(Key::NoCode(), 3, true) : kNeedMore;
    const unsigned char b = At(s, 3);
    return Taken(Key::NoCode(), b >= 0x40 && b <= 0x7e ? 4 : 3, true);
  }
  // Parameter and intermediate bytes, then one final byte. rxvt ends its
  // Shift forms with `$` (`\e[23$`), which is a final byte after plain digits.
  bool plain_parameters = true;
  for (std::size_t i = 2; i < s.size(); ++i) {
    if (i >= kMaxSequence) return kOverlong;
    const unsigned char b = At(s, i);
    if (b == '$' && plain_parameters && i > 2) return Taken(Key::NoCode(), i + 1, true);
    if (b >= 0x20 && b <= 0x3f) {
      if (!((b >= '0' && b <= '9') || b == ';')) plain_parameters = false;
      continue;
    }
    if (b >= 0x40 && b <= 0x7e) return Taken(Key::NoCode(), i + 1, true);
    // A byte that cannot be part of the sequence cuts it short; the byte
    // itself is read again as the next key.
    return Taken(Key::NoCode(), i, true);
  }
  if (s.size() >= kMaxSequence) return kOverlong;
  if (final) return Taken(Key::NoCode(), s.size(), true);
  return kNeedMore;
}

Parsed Parser::ParseSs3(std::string_view s, bool final) const {
  // `\eO` with nothing that could follow it is Alt+Shift+O, which the PC
  // reads as Alt+O.
  const Parsed alt_o = Taken(AltKey('O'), 2);
  for (std::size_t i = 2; i < s.size(); ++i) {
    if (i >= kMaxSequence) return kOverlong;
    const unsigned char b = At(s, i);
    if (b >= 0x30 && b <= 0x3f) continue;  // konsole's parameter: `\eO2R`
    if (b >= 0x40 && b <= 0x7e) return Taken(Key::NoCode(), i + 1, true);
    return i == 2 ? alt_o : Taken(Key::NoCode(), i, true);
  }
  if (s.size() >= kMaxSequence) return kOverlong;
  if (final) return s.size() == 2 ? alt_o : Taken(Key::NoCode(), s.size(), true);
  return kNeedMore;
}

Parsed Parser::ParseUtf8(std::string_view s, bool final) const {
  const unsigned char lead = At(s, 0);
  std::size_t length = 0;
  char32_t code_point = 0;
  // The range of the second byte, narrower after some leads (no overlong
  // forms, no surrogates, nothing above U+10FFFF).
  unsigned char low = 0x80;
  unsigned char high = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    code_point = lead & 0x1f;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    code_point = lead & 0x0f;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    code_point = lead & 0x07;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return Taken(Key::NoCode(), 1);
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= s.size()) return final ? Taken(Key::NoCode(), s.size()) : kNeedMore;
    const unsigned char b = At(s, i);
    if (b < low || b > high) return Taken(Key::NoCode(), i);  // the stray byte is read again
    low = 0x80;
    high = 0xbf;
    code_point = (code_point << 6) | (b & 0x3f);
  }
  const std::optional<std::uint8_t> code = UnicodeToCp437(code_point);
  return Taken(code ? Key::Character(*code) : Key::NoCode(), length);
}

}  // namespace

KeyDecoder::KeyDecoder(KeyTable table, bool utf8, std::chrono::milliseconds esc_timeout)
    : table_(std::move(table)), utf8_(utf8), esc_timeout_(esc_timeout) {}

void KeyDecoder::Feed(std::string_view bytes, Clock::time_point now, std::vector<Key>& out) {
  // Bytes that arrive after the deadline cannot complete what is held.
  Timeout(now, out);
  if (bytes.empty()) return;
  held_.append(bytes);
  held_since_ = now;
  Drain(/*final=*/false, out);
}

std::optional<KeyDecoder::Clock::time_point> KeyDecoder::Deadline() const {
  if (held_.empty()) return std::nullopt;
  return held_since_ + esc_timeout_;
}

void KeyDecoder::Timeout(Clock::time_point now, std::vector<Key>& out) {
  if (held_.empty() || now < held_since_ + esc_timeout_) return;
  Drain(/*final=*/true, out);
}

void KeyDecoder::Drain(bool final, std::vector<Key>& out) {
  std::size_t pos = 0;
  while (pos < held_.size()) {
    if (swallowing_) {
      // The rest of an over-long sequence: parameter and intermediate bytes,
      // then its final byte; any other byte ends it and is read as a key.
      const unsigned char b = At(held_, pos);
      if (b >= 0x20 && b <= 0x3f) {
        ++pos;
        continue;
      }
      swallowing_ = false;
      if (b >= 0x40 && b <= 0x7e) ++pos;
      continue;
    }
    const Parsed p = Parser(table_, utf8_).ParseOne(std::string_view(held_).substr(pos), final);
    if (p.need_more) break;
    out.push_back(p.key);
    pos += p.length;
    swallowing_ = p.overlong;
  }
  held_.erase(0, pos);
}

}  // namespace keylex
