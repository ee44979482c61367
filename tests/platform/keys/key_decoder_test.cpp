// Tests for the key decoder: what each terminal sends for each key (as
// measured and documented per terminal), the Esc timeout, split reads,
// unknown sequences and UTF-8. Times come from a fake clock.
#include "platform/keys/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace keylex {
namespace {

using Clock = KeyDecoder::Clock;
using std::chrono::milliseconds;
// Most tests take their waits from this constant, so they follow a change of the timeout. Split
// and EachHeldByteRestartsTheWait use literal gaps of 1 ms and 40 ms, which must stay below it.
constexpr milliseconds kTimeout = KeyDecoder::kEscTimeout;

// Ext and Chr let the tables below hold plain int codes. The cast keeps the low 8 bits, so a code
// above 255 would wrap without a warning: 256 would become 0.
Key Ext(int code) { return Key::Extended(static_cast<std::uint8_t>(code)); }
Key Chr(int code) { return Key::Character(static_cast<std::uint8_t>(code)); }
// A key press that has no PC code, described as "nocode". It differs from an empty result, which
// means that no key has come out yet.
const Key kNone = Key::NoCode();

// Turns the keys into one line such as "ext 59, char 97", so that a failed comparison can be read
// directly. No keys give the empty string, which the tests compare with "" to show that bytes are
// still held.
std::string Describe(const std::vector<Key>& keys) {
  std::string text;
  for (const Key& key : keys) {
    if (!text.empty()) text += ", ";
    text += DescribeKey(key);
  }
  return text;
}

// A decoder on a fake clock, speaking in key descriptions ("ext 59, char 97").
class Decoder {
 public:
  // The table is taken by value, so a test can build several decoders from one KeyTable. With utf8
  // false, bytes from 128 up are read as code page 437 characters.
  explicit Decoder(KeyTable table, bool utf8 = true) : decoder_(std::move(table), utf8) {}
  // Goes from the TERM name to a terminal family and from there to the built-in table, so the
  // tests that use it cover the choice of family as well as the decoding.
  explicit Decoder(std::string_view term, bool utf8 = true)
      : Decoder(KeyTable::BuiltIn(FamilyFromTerm(term)), utf8) {}

  // The keys that `bytes` complete when they arrive now.
  std::string Feed(std::string_view bytes) {
    // A new vector for each call, so the result holds what this call produced and nothing from
    // earlier ones. That can include a key whose deadline had already passed when the bytes came,
    // as KeyAfterTheDeadlineIsNotAlt shows. The clock does not move here.
    std::vector<Key> out;
    decoder_.Feed(bytes, now_, out);
    return Describe(out);
  }
  // The keys resolved when `time` has passed without input.
  std::string Wait(milliseconds time) {
    // The clock moves before Timeout() is asked, so waiting exactly kTimeout reaches the deadline
    // and resolves what is held. No real time passes.
    now_ += time;
    std::vector<Key> out;
    decoder_.Timeout(now_, out);
    return Describe(out);
  }
  // Every key of `bytes` fed at once, then after the timeout.
  std::string Whole(std::string_view bytes) {
    // Feed has to run before Wait. Its result goes into a variable because C++ does not fix the
    // order in which the arguments of Join are evaluated, and Wait could otherwise run first.
    std::string keys = Feed(bytes);
    return Join(keys, Wait(kTimeout));
  }
  // The same, one byte per read, 1 ms apart.
  std::string Split(std::string_view bytes) {
    // Feeds single bytes to show that a sequence cut at any point gives the same keys as one read.
    // The gap of 1 ms is shorter than the timeout, so the bytes still belong together; the last
    // Wait resolves what remains held.
    std::string keys;
    for (char byte : bytes) {
      keys = Join(keys, Feed(std::string_view(&byte, 1)));
      now_ += milliseconds(1);
    }
    return Join(keys, Wait(kTimeout));
  }
  // The tests take a set deadline to mean that bytes are held, and no deadline to mean that the
  // decoder is idle.
  bool Holding() const { return decoder_.Deadline().has_value(); }
  std::optional<Clock::time_point> Deadline() const { return decoder_.Deadline(); }
  Clock::time_point Now() const { return now_; }
  // Moves the clock without calling Timeout(), unlike Wait. This stands for a gap between two
  // reads, or for a caller that is late.
  void Advance(milliseconds time) { now_ += time; }

 private:
  static std::string Join(const std::string& a, const std::string& b) {
    // Leaves out the separator when either side is empty, so keys gathered over several calls read
    // exactly like keys from one Feed.
    return a.empty() ? b : b.empty() ? a : a + ", " + b;
  }

  KeyDecoder decoder_;
  // The deadline checks compare with Now(), so they do not depend on this starting value.
  Clock::time_point now_{milliseconds(1000)};
};

// One key as a terminal sends it. `key` is only the label shown when a check fails; `bytes` go to
// the decoder and `expected` is compared by its description.
struct KeyCase {
  const char* key;
  std::string bytes;
  Key expected;
};

// Every case is a complete key: it must come out the moment its last byte
// arrives, whole or one byte at a time, and leave nothing held.
void ExpectKeys(const char* terminal, const char* term, const std::vector<KeyCase>& cases) {
  // Each case gets two new decoders, one for the whole read and one for the split read, so bytes
  // left held by a failing case cannot change the result of the next.
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(std::string(terminal) + " (TERM=" + term + "): " + c.key);
    const std::string expected = DescribeKey(c.expected);
    Decoder whole(term);
    // Feed is used and not Whole, because Whole would also accept a key that came out only after
    // the timeout.
    EXPECT_EQ(expected, whole.Feed(c.bytes));
    EXPECT_FALSE(whole.Holding());
    Decoder split(term);
    std::string keys;
    // The results are joined without a separator, which is enough here: one key is expected, so a
    // further key released too early, from a mere prefix, makes the text differ.
    for (char byte : c.bytes) keys += split.Feed(std::string_view(&byte, 1));
    EXPECT_EQ(expected, keys);
    EXPECT_FALSE(split.Holding());
  }
}

// The number after the semicolon is 1 plus Shift 1, Alt 2 and Ctrl 4. In `\e[20;3~` the 3 is 1 +
// 2, so Alt, and 20 is F9: Alt+F1 is 104, and eight keys further is 112. `\e[1;6P` is 1 + 1 + 4,
// Ctrl with Shift, and two modifiers have no PC code.
TEST(KeyDecoderTerminalsTest, Baseline) {
  // TERM=xterm is also PuTTY's (tested below), but every key a real xterm
  // sends keeps its meaning there.
  for (const char* term : {"xterm-256color", "xterm"}) {
    // The literal for Alt+a is written in two parts because a hex escape takes as many hex digits
    // as follow, and "a" is one. Without the break, `\x1b` and the letter would be read as a
    // single escape. The bytes C3 A1 are á in UTF-8, which is 160 in code page 437.
    ExpectKeys("xterm, VTE, kitty, alacritty", term,
               {
                   {"F1", "\x1bOP", Ext(59)},
                   {"F4", "\x1bOS", Ext(62)},
                   {"F5", "\x1b[15~", Ext(63)},
                   {"F6", "\x1b[17~", Ext(64)},
                   {"F10", "\x1b[21~", Ext(68)},
                   {"F11", "\x1b[23~", Ext(133)},
                   {"F12", "\x1b[24~", Ext(134)},
                   {"Shift+F1", "\x1b[1;2P", Ext(84)},
                   {"Shift+F4", "\x1b[1;2S", Ext(87)},
                   {"Shift+F5", "\x1b[15;2~", Ext(88)},
                   {"Shift+F10", "\x1b[21;2~", Ext(93)},
                   {"Shift+F11", "\x1b[23;2~", Ext(135)},
                   {"Shift+F12", "\x1b[24;2~", Ext(136)},
                   {"Ctrl+F2", "\x1b[1;5Q", Ext(95)},
                   {"Ctrl+F10", "\x1b[21;5~", Ext(103)},
                   {"Ctrl+F11", "\x1b[23;5~", Ext(137)},
                   {"Ctrl+F12", "\x1b[24;5~", Ext(138)},
                   {"Alt+F3", "\x1b[1;3R", Ext(106)},
                   {"Alt+F9", "\x1b[20;3~", Ext(112)},
                   {"Alt+F12", "\x1b[24;3~", Ext(140)},
                   {"Ctrl+Shift+F1", "\x1b[1;6P", kNone},
                   {"Ctrl+Alt+F5", "\x1b[15;7~", kNone},
                   {"Shift+Alt+F12", "\x1b[24;4~", kNone},
                   {"Home", "\x1b[H", Ext(71)},
                   {"End", "\x1b[F", Ext(79)},
                   {"Home (application mode)", "\x1bOH", Ext(71)},
                   {"End (application mode)", "\x1bOF", Ext(79)},
                   {"Up", "\x1b[A", Ext(72)},
                   {"Down", "\x1b[B", Ext(80)},
                   {"Right", "\x1b[C", Ext(77)},
                   {"Left", "\x1b[D", Ext(75)},
                   {"Up (application mode)", "\x1bOA", Ext(72)},
                   {"keypad Enter (application keypad)", "\x1bOM", Chr(13)},
                   {"keypad 7 (application keypad)", "\x1bOw", Chr('7')},
                   {"keypad minus (application keypad)", "\x1bOm", Chr('-')},
                   {"Ins", "\x1b[2~", Ext(82)},
                   {"Del", "\x1b[3~", Ext(83)},
                   {"PgUp", "\x1b[5~", Ext(73)},
                   {"PgDn", "\x1b[6~", Ext(81)},
                   {"Ctrl+Left", "\x1b[1;5D", Ext(115)},
                   {"Ctrl+Right", "\x1b[1;5C", Ext(116)},
                   {"Ctrl+Home", "\x1b[1;5H", Ext(119)},
                   {"Ctrl+End", "\x1b[1;5F", Ext(117)},
                   {"Ctrl+PgUp", "\x1b[5;5~", Ext(132)},
                   {"Ctrl+PgDn", "\x1b[6;5~", Ext(118)},
                   {"Shift+Tab", "\x1b[Z", Ext(15)},
                   {"Ctrl+Up", "\x1b[1;5A", kNone},
                   {"Ctrl+Down", "\x1b[1;5B", kNone},
                   {"Shift+Up", "\x1b[1;2A", kNone},
                   {"Alt+Left", "\x1b[1;3D", kNone},
                   {"Shift+Home", "\x1b[1;2H", kNone},
                   {"Ctrl+Ins", "\x1b[2;5~", kNone},
                   {"Ctrl+Del", "\x1b[3;5~", kNone},
                   {"Alt+PgUp", "\x1b[5;3~", kNone},
                   {"Alt+a",
                    "\x1b"
                    "a",
                    Ext(30)},
                   {"Alt+a with metaSendsEscape off", "\xc3\xa1", Chr(160)},
                   {"Alt+Tab", "\x1b\t", kNone},
               });
  }
  // Left and Right in application mode, left on by another program: only
  // TERM=xterm reads these bytes as PuTTY's Ctrl+Left and Ctrl+Right.
  ExpectKeys("xterm", "xterm-256color",
             {
                 {"Left (application mode)", "\x1bOD", Ext(75)},
                 {"Right (application mode)", "\x1bOC", Ext(77)},
             });
}

// Here the modifier stands directly after `\eO`, without "1;". In `\eO5P` the 5 is 1 + 4, Ctrl,
// and P is F1, which gives 94. Since xterm-256color is also in the loop, its table has to hold
// these forms beside those of the Baseline test.
TEST(KeyDecoderTerminalsTest, Konsole) {
  // konsole sends these under its own TERM and under its default,
  // TERM=xterm-256color.
  for (const char* term : {"konsole-256color", "xterm-256color"}) {
    ExpectKeys("konsole", term,
               {
                   {"Shift+F3", "\x1bO2R", Ext(86)},
                   {"Ctrl+F1", "\x1bO5P", Ext(94)},
                   {"Alt+F1", "\x1bO3P", Ext(104)},
                   {"Ctrl+F4", "\x1bO5S", Ext(97)},
                   {"Ctrl+Shift+F2", "\x1bO6Q", kNone},
                   {"F5", "\x1b[15~", Ext(63)},
                   {"Home", "\x1b[H", Ext(71)},
               });
  }
}

// The last byte carries the modifier: ~ for none, $ for Shift, ^ for Ctrl and @ for both, while an
// extra Esc in front means Alt. So `\e[21^` is F10 with Ctrl, 94 + 9 = 103, and `\e\e[21~` is F10
// with Alt, 104 + 9 = 113.
TEST(KeyDecoderTerminalsTest, RxvtUnicode) {
  // Where two keys share their bytes, the table settles on one reading. `\e[23~` counts as
  // Shift+F1, so with Alt in front it has two modifiers and no code, although the same bytes could
  // also be Alt+F11.
  ExpectKeys("rxvt-unicode", "rxvt-unicode-256color",
             {
                 {"F1", "\x1b[11~", Ext(59)},
                 {"F4", "\x1b[14~", Ext(62)},
                 {"F5", "\x1b[15~", Ext(63)},
                 // Shift+F1 and Shift+F2 send the same bytes as F11 and F12;
                 // the shifted keys are the ones the program uses.
                 {"Shift+F1 or F11", "\x1b[23~", Ext(84)},
                 {"Shift+F2 or F12", "\x1b[24~", Ext(85)},
                 {"Shift+F3", "\x1b[25~", Ext(86)},
                 {"Shift+F4", "\x1b[26~", Ext(87)},
                 {"Shift+F5", "\x1b[28~", Ext(88)},
                 {"Shift+F6", "\x1b[29~", Ext(89)},
                 {"Shift+F7", "\x1b[31~", Ext(90)},
                 {"Shift+F8", "\x1b[32~", Ext(91)},
                 {"Shift+F9", "\x1b[33~", Ext(92)},
                 {"Shift+F10", "\x1b[34~", Ext(93)},
                 {"Shift+F11", "\x1b[23$", Ext(135)},
                 {"Shift+F12", "\x1b[24$", Ext(136)},
                 {"Ctrl+F1", "\x1b[11^", Ext(94)},
                 {"Ctrl+F10", "\x1b[21^", Ext(103)},
                 {"Ctrl+F11 or Ctrl+Shift+F1", "\x1b[23^", Ext(137)},
                 {"Ctrl+F12 or Ctrl+Shift+F2", "\x1b[24^", Ext(138)},
                 {"Ctrl+Shift+F3", "\x1b[25^", kNone},
                 {"Ctrl+Shift+F11", "\x1b[23@", kNone},
                 {"Alt+F1", "\x1b\x1b[11~", Ext(104)},
                 {"Alt+F10", "\x1b\x1b[21~", Ext(113)},
                 {"Alt+Shift+F1 or Alt+F11", "\x1b\x1b[23~", kNone},
                 {"Alt+Shift+F2 or Alt+F12", "\x1b\x1b[24~", kNone},
                 {"Alt+Shift+F3", "\x1b\x1b[25~", kNone},
                 {"Alt+Up", "\x1b\x1b[A", kNone},
                 {"Home", "\x1b[7~", Ext(71)},
                 {"End", "\x1b[8~", Ext(79)},
                 {"Ctrl+Home", "\x1b[7^", Ext(119)},
                 {"Ctrl+End", "\x1b[8^", Ext(117)},
                 {"Ctrl+PgUp", "\x1b[5^", Ext(132)},
                 {"Ctrl+PgDn", "\x1b[6^", Ext(118)},
                 {"Ctrl+Del", "\x1b[3^", kNone},
                 {"Shift+Home", "\x1b[7$", kNone},
                 {"Ctrl+Shift+End", "\x1b[8@", kNone},
                 {"Ctrl+Up", "\x1bOa", kNone},
                 {"Ctrl+Down", "\x1bOb", kNone},
                 {"Ctrl+Right", "\x1bOc", Ext(116)},
                 {"Ctrl+Left", "\x1bOd", Ext(115)},
                 {"Shift+Up", "\x1b[a", kNone},
                 {"Shift+Left", "\x1b[d", kNone},
             });
}

// F1 to F5 have a second "[" that would end an ordinary CSI sequence, so a split read must go on
// holding after `\e[[`. The family matters for the numbers too: `\e[25~` is Shift+F1 (84) here but
// Shift+F3 (86) for rxvt, and `\e` with Tab is Shift+Tab here but has no code under xterm.
TEST(KeyDecoderTerminalsTest, LinuxConsole) {
  ExpectKeys("Linux console", "linux",
             {
                 {"F1", "\x1b[[A", Ext(59)},
                 {"F3", "\x1b[[C", Ext(61)},
                 {"F5", "\x1b[[E", Ext(63)},
                 {"F6", "\x1b[17~", Ext(64)},
                 {"F11, or Shift+F1 in the kernel's map", "\x1b[23~", Ext(133)},
                 {"F12", "\x1b[24~", Ext(134)},
                 {"Shift+F1 in kbd's maps", "\x1b[25~", Ext(84)},
                 {"Shift+F2", "\x1b[26~", Ext(85)},
                 {"Shift+F3", "\x1b[28~", Ext(86)},
                 {"Shift+F8", "\x1b[34~", Ext(91)},
                 {"Home", "\x1b[1~", Ext(71)},
                 {"End", "\x1b[4~", Ext(79)},
                 {"PgDn", "\x1b[6~", Ext(81)},
                 {"Left", "\x1b[D", Ext(75)},
                 {"Shift+Tab", "\x1b\t", Ext(15)},
                 {"Alt+x", "\x1bx", Ext(45)},
             });
}

TEST(KeyDecoderTerminalsTest, Putty) {
  // Its default function-key mode, as pterm sends it under its default
  // TERM=xterm and under TERM=putty, with the cursor keys in normal mode (the
  // display puts them there).
  const std::vector<KeyCase> kEither = {
      {"F1", "\x1b[11~", Ext(59)},
      {"F4", "\x1b[14~", Ext(62)},
      {"F5", "\x1b[15~", Ext(63)},
      {"F10", "\x1b[21~", Ext(68)},
      {"Shift+F3", "\x1b[25~", Ext(86)},
      {"Shift+F4", "\x1b[26~", Ext(87)},
      {"Shift+F5", "\x1b[28~", Ext(88)},
      {"Shift+F6", "\x1b[29~", Ext(89)},
      {"Shift+F7", "\x1b[31~", Ext(90)},
      {"Shift+F8", "\x1b[32~", Ext(91)},
      {"Shift+F9", "\x1b[33~", Ext(92)},
      {"Shift+F10", "\x1b[34~", Ext(93)},
      {"Home", "\x1b[1~", Ext(71)},
      {"End", "\x1b[4~", Ext(79)},
      {"Ins", "\x1b[2~", Ext(82)},
      {"PgDn", "\x1b[6~", Ext(81)},
      {"Left", "\x1b[D", Ext(75)},
      {"Right", "\x1b[C", Ext(77)},
      {"Up", "\x1b[A", Ext(72)},
      {"Ctrl+Left", "\x1bOD", Ext(115)},
      {"Ctrl+Right", "\x1bOC", Ext(116)},
      {"Alt+a",
       "\x1b"
       "a",
       Ext(30)},
  };
  // The same list runs under three TERM names, so a case belongs in kEither only if all three
  // tables agree on it. `\eOD` qualifies because "xterm" reads it as Ctrl+Left (115), while
  // "xterm-256color" reads it as Left (75) in the Baseline test.
  ExpectKeys("PuTTY", "putty", kEither);
  ExpectKeys("PuTTY", "putty-256color", kEither);
  ExpectKeys("PuTTY", "xterm", kEither);
  // F11 and Shift+F1 send the same bytes (F12 and Shift+F2 too): TERM=putty
  // reads the shifted keys, TERM=xterm the keys a real xterm sends them for.
  ExpectKeys("PuTTY", "putty",
             {
                 {"Shift+F1 or F11", "\x1b[23~", Ext(84)},
                 {"Shift+F2 or F12", "\x1b[24~", Ext(85)},
             });
  // Same bytes as in the call above but other keys: 133 and 134 in place of 84 and 85. This is why
  // the two cases cannot move into kEither.
  ExpectKeys("PuTTY", "xterm",
             {
                 {"F11 or Shift+F1", "\x1b[23~", Ext(133)},
                 {"F12 or Shift+F2", "\x1b[24~", Ext(134)},
             });
}

TEST(KeyDecoderTerminalsTest, StMltermQterminal) {
  // Home and End come in different styles here, `\e[H` but `\e[4~`, so the table cannot assume
  // that a terminal keeps to one style for both.
  ExpectKeys("st", "st-256color",
             {
                 {"F1", "\x1bOP", Ext(59)},
                 {"F12", "\x1b[24~", Ext(134)},
                 {"Shift+F1", "\x1b[1;2P", Ext(84)},
                 {"Shift+F10", "\x1b[21;2~", Ext(93)},
                 {"Home", "\x1b[H", Ext(71)},
                 {"End", "\x1b[4~", Ext(79)},
                 {"Left", "\x1b[D", Ext(75)},
                 {"Ctrl+Left", "\x1b[1;5D", Ext(115)},
                 {"Alt+a",
                  "\x1b"
                  "a",
                  Ext(30)},
             });
  ExpectKeys("mlterm", "mlterm",
             {
                 {"F1", "\x1bOP", Ext(59)},
                 {"F5", "\x1b[15~", Ext(63)},
                 {"F11", "\x1b[23~", Ext(133)},
                 {"Shift+F2", "\x1b[1;2Q", Ext(85)},
                 {"Shift+F10", "\x1b[21;2~", Ext(93)},
                 {"Home", "\x1b[H", Ext(71)},
                 {"End", "\x1b[F", Ext(79)},
                 {"Right", "\x1b[C", Ext(77)},
                 {"Ctrl+Right", "\x1b[1;5C", Ext(116)},
                 {"Alt+a with metaSendsEscape on",
                  "\x1b"
                  "a",
                  Ext(30)},
                 {"Alt+a with metaSendsEscape off", "\xc3\xa1", Chr(160)},
             });
  // Two styles of Shift in one terminal: the digit directly after `\eO` for F1 to F4, and the ";2"
  // parameter from F5 on. Both must work under xterm-256color.
  ExpectKeys("qterminal", "xterm-256color",
             {
                 {"Shift+F1", "\x1bO2P", Ext(84)},
                 {"Shift+F2", "\x1bO2Q", Ext(85)},
                 {"Shift+F4", "\x1bO2S", Ext(87)},
                 {"Shift+F5", "\x1b[15;2~", Ext(88)},
                 {"F1", "\x1bOP", Ext(59)},
                 {"Ctrl+Left", "\x1b[1;5D", Ext(115)},
             });
}

// Under this TERM the numbers from 25 up mean Shift+F5 onwards. They skip 27 and 30, so `\e[28~`
// is the third key, Shift+F7 (90). After Shift+F10 (93) the PC codes jump to 135 for Shift+F11.
TEST(KeyDecoderTerminalsTest, MacOsTerminal) {
  ExpectKeys("macOS Terminal", "xterm-256color",
             {
                 {"Shift+F5", "\x1b[25~", Ext(88)},
                 {"Shift+F6", "\x1b[26~", Ext(89)},
                 {"Shift+F7", "\x1b[28~", Ext(90)},
                 {"Shift+F8", "\x1b[29~", Ext(91)},
                 {"Shift+F9", "\x1b[31~", Ext(92)},
                 {"Shift+F10", "\x1b[32~", Ext(93)},
                 {"Shift+F11", "\x1b[33~", Ext(135)},
                 {"Shift+F12", "\x1b[34~", Ext(136)},
                 {"F1", "\x1bOP", Ext(59)},
             });
}

// Taking 1 from the parameter leaves the modifier bits, with 8 for Meta. For 13 that is 12 = 8 +
// 4; without the 8, Ctrl remains, and F2 gives 95. For 14 it is 13 = 8 + 4 + 1, Ctrl with Shift,
// which has no code.
TEST(KeyDecoderTerminalsTest, Iterm2) {
  // Option (Meta, m = 9..16) is not a PC modifier: the rest of m decides.
  ExpectKeys("iTerm2", "xterm-256color",
             {
                 {"Option+F1", "\x1b[1;9P", Ext(59)},
                 {"Option+Shift+F1", "\x1b[1;10P", Ext(84)},
                 {"Option+Alt+F4", "\x1b[1;11S", Ext(107)},
                 {"Option+Ctrl+F2", "\x1b[1;13Q", Ext(95)},
                 {"Option+Ctrl+F12", "\x1b[24;13~", Ext(138)},
                 {"Option+Ctrl+Shift+F1", "\x1b[1;14P", kNone},
                 {"Option+all+F5", "\x1b[15;16~", kNone},
                 {"Option+Ctrl+Left", "\x1b[1;13D", Ext(115)},
                 {"Option+e with Esc+",
                  "\x1b"
                  "e",
                  Ext(18)},
                 {"Option+F1 with Esc+", "\x1b\x1bOP", Ext(104)},
             });
}

// The table mixes families and is not simply the rxvt one: `\e[25~` is Shift+F3 as there, but
// `\e[23~` is F11 (133), not Shift+F1 (84). A form added for one family has to be checked against
// the others here.
TEST(KeyDecoderTerminalsTest, TmuxAndScreen) {
  // Both pass on what the outer terminal sends, so they read every family's
  // forms; where families disagree they read `\e[25~` the rxvt way.
  for (const char* term : {"tmux-256color", "screen-256color", "screen"}) {
    ExpectKeys("tmux or screen", term,
               {
                   {"Home (tmux)", "\x1b[1~", Ext(71)},
                   {"End (tmux)", "\x1b[4~", Ext(79)},
                   {"Shift+F1 (tmux rewrite)", "\x1b[1;2P", Ext(84)},
                   {"Alt+F1 (tmux rewrite of Meta)", "\x1b[1;3P", Ext(104)},
                   {"F11 passed as it is", "\x1b[23~", Ext(133)},
                   {"Shift+F11 passed from rxvt", "\x1b[23$", Ext(135)},
                   {"Shift+F3 passed from rxvt", "\x1b[25~", Ext(86)},
                   {"F1 passed from the Linux console", "\x1b[[A", Ext(59)},
                   {"F1 passed from PuTTY", "\x1b[11~", Ext(59)},
                   {"Shift+F3 passed from konsole", "\x1bO2R", Ext(86)},
                   {"Ctrl+Home passed from rxvt", "\x1b[7^", Ext(119)},
                   {"Ctrl+Left passed from rxvt", "\x1bOd", Ext(115)},
                   {"Ctrl+Left", "\x1b[1;5D", Ext(115)},
                   {"Shift+Tab passed from the Linux console", "\x1b\t", Ext(15)},
               });
  }
}

TEST(KeyDecoderTest, SingleBytes) {
  struct Case {
    const char* key;
    std::string bytes;
    Key expected;
  };
  // Ctrl+2 is built with a length because a literal with a NUL in it would become an empty string.
  // Both 127 and 8 give Backspace, while line feed stays 10 and is not turned into Enter's 13.
  const Case kCases[] = {
      {"Ctrl+2", std::string(1, '\0'), Ext(3)},
      {"Backspace (127)", "\x7f", Chr(8)},
      {"Backspace (8)", "\x08", Chr(8)},
      {"Enter", "\r", Chr(13)},
      {"Ctrl+Enter as Ctrl+J", "\n", Chr(10)},
      {"Ctrl+C", "\x03", Chr(3)},
      {"Tab", "\t", Chr(9)},
      {"Ctrl+backslash", "\x1c", Chr(28)},
      {"letter", "q", Chr('q')},
      {"tilde", "~", Chr('~')},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    // There is no wait here: a single byte that begins no longer sequence must come out of the
    // same Feed that brought it.
    EXPECT_EQ(DescribeKey(c.expected), Decoder("xterm").Feed(c.bytes));
  }
}

TEST(KeyDecoderTest, LoneEscComesOutAtTheDeadline) {
  Decoder d("xterm");
  EXPECT_EQ("", d.Feed("\x1b"));
  EXPECT_EQ(d.Now() + kTimeout, d.Deadline());
  // The two waits fix the limit to the millisecond: nothing comes out 1 ms before the deadline,
  // and the key comes out exactly on it.
  EXPECT_EQ("", d.Wait(kTimeout - milliseconds(1)));
  EXPECT_EQ("char 27", d.Wait(milliseconds(1)));
  EXPECT_FALSE(d.Holding());
  // The same decoder is used again, which shows that resolving the first Esc left nothing behind
  // that would affect the next.
  EXPECT_EQ("char 27", d.Whole("\x1b"));
}

TEST(KeyDecoderTest, EscThenAKeyWithinTheTimeoutIsAlt) {
  struct Case {
    const char* key;
    std::string after_esc;
    Key expected;
  };
  std::vector<Case> cases = {
      {"Alt+1", "1", Ext(120)},           {"Alt+9", "9", Ext(128)},
      {"Alt+0", "0", Ext(129)},           {"Alt+minus", "-", Ext(130)},
      {"Alt+equals", "=", Ext(131)},      {"Alt+Enter", "\r", kNone},
      {"Alt+Backspace", "\x7f", kNone},   {"Alt+comma", ",", kNone},
      {"Alt+space", " ", kNone},          {"Alt+Ctrl+A", "\x01", kNone},
      {"Alt+e acute", "\xc3\xa9", kNone},
  };
  // The letters by keyboard row: Q..P are 16-25, A..L 30-38, Z..M 44-50,
  // in either case.
  const struct {
    const char* row;
    int first;
  } kRows[] = {{"QWERTYUIOP", 16}, {"ASDFGHJKL", 30}, {"ZXCVBNM", 44}};
  // The place in the row gives the code: W is at index 1 of the first row, so 16 + 1 = 17, and X
  // is at index 1 of the last, 44 + 1 = 45. Both cases of a letter must give the same code.
  for (const auto& row : kRows) {
    for (int i = 0; row.row[i] != '\0'; ++i) {
      const char upper = row.row[i];
      const char lower = static_cast<char>(upper - 'A' + 'a');
      cases.push_back({"Alt+letter", std::string(1, upper), Ext(row.first + i)});
      cases.push_back({"Alt+letter", std::string(1, lower), Ext(row.first + i)});
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.after_esc);
    Decoder d("xterm");
    EXPECT_EQ("", d.Feed("\x1b"));
    // The last millisecond in which the next key still counts as Alt. On the deadline itself the
    // Esc would become a key of its own.
    d.Advance(kTimeout - milliseconds(1));
    // For the letter O this result is replaced by that of the Wait below, since the bytes are
    // still held at this point. Its code is 16 + 8 = 24.
    std::string keys = d.Feed(c.after_esc);
    // ESC O begins SS3 sequences, so Alt+Shift+O waits for the deadline.
    if (c.after_esc == "O") keys = d.Wait(kTimeout);
    EXPECT_EQ(DescribeKey(c.expected), keys);
    EXPECT_FALSE(d.Holding());
  }
}

TEST(KeyDecoderTest, EscEscIsOneKeyWithoutACode) {
  Decoder d("xterm");
  // Two Escs are held and not resolved at once because they can begin Alt with a function key,
  // such as `\e\eOP` for Alt+F1.
  EXPECT_EQ("", d.Feed("\x1b\x1b"));
  EXPECT_EQ("nocode", d.Wait(kTimeout));
  // A third Esc starts a key of its own: the first two are done at once.
  EXPECT_EQ("nocode", d.Feed("\x1b\x1b\x1b"));
  EXPECT_EQ("char 27", d.Wait(kTimeout));
  // The q that follows is a key of its own: the pair of Escs is finished first, so the second one
  // does not turn q into Alt+q.
  EXPECT_EQ("nocode, char 113", d.Whole("\x1b\x1bq"));
}

TEST(KeyDecoderTest, KeyAfterTheDeadlineIsNotAlt) {
  // The caller was late with Timeout(): the Esc is still a key of its own.
  Decoder d("xterm");
  EXPECT_EQ("", d.Feed("\x1b"));
  d.Advance(kTimeout + milliseconds(10));
  // Feed has to compare its time with the deadline before it uses the new byte. Otherwise the late
  // "a" would join the held Esc and come out as Alt+a, ext 30.
  EXPECT_EQ("char 27, char 97", d.Feed("a"));
}

TEST(KeyDecoderTest, EachHeldByteRestartsTheWait) {
  Decoder d("xterm");
  EXPECT_EQ("", d.Feed("\x1b"));
  // The A arrives 80 ms after the Esc but 40 ms after the "[". It still completes the Up key
  // because the deadline counts from the last held byte, not from the first.
  d.Advance(milliseconds(40));
  EXPECT_EQ("", d.Feed("["));
  EXPECT_EQ(d.Now() + kTimeout, d.Deadline());
  d.Advance(milliseconds(40));
  EXPECT_EQ("ext 72", d.Feed("A"));
}

TEST(KeyDecoderTest, SeveralKeysInOneRead) {
  Decoder d("xterm");
  // Keys follow each other with no gap, so the end of each must be found from the bytes alone. The
  // `\e` before "a" makes Alt+a (30), while the "a" right after `\eOP` is a plain character.
  EXPECT_EQ("ext 59, char 97, ext 72, ext 30, char 13, ext 88", d.Feed("\x1bOPa\x1b[A\x1b"
                                                                       "a\r\x1b[15;2~"));
  EXPECT_EQ("char 120, ext 59", d.Split("x\x1bOP"));
}

TEST(KeyDecoderTest, UnknownSequencesAreSwallowedWhole) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* expected;
  };
  // One unknown sequence must give one "nocode" and leak none of its bytes as typed characters. In
  // `\e[13;2uX` the u ends the sequence and X is the next key. An Esc or Enter inside a sequence
  // cuts it short and still counts as a key itself. The $ ends its sequence here, though in
  // general CSI syntax it is an intermediate byte with a final byte to follow.
  const Case kCases[] = {
      {"unknown CSI ~", "\x1b[99~ab", "nocode, char 97, char 98"},
      {"CSI u", "\x1b[13;2uX", "nocode, char 88"},
      {"private parameters", "\x1b[?1;2c1", "nocode, char 49"},
      {"intermediate byte", "\x1b[2 @z", "nocode, char 122"},
      {"unknown rxvt $ form", "\x1b[99$x", "nocode, char 120"},
      {"unknown SS3", "\x1bOz1", "nocode, char 49"},
      {"unknown SS3 with parameter", "\x1bO5z1", "nocode, char 49"},
      {"unknown Linux console form", "\x1b[[Zq", "nocode, char 113"},
      {"bracketed paste", "\x1b[200~hi\x1b[201~", "nocode, char 104, char 105, nocode"},
      {"over-long CSI swallowed to its final byte", "\x1b[" + std::string(100, '1') + "~z",
       "nocode, char 122"},
      {"over-long SS3 swallowed to its final byte", "\x1bO" + std::string(70, '7') + "Pz",
       "nocode, char 122"},
      {"cut short by the next key", "\x1b[1;5\x1b[A", "nocode, ext 72"},
      {"cut short by Enter", "\x1b[12\r", "nocode, char 13"},
      {"Alt+[ then Enter", "\x1b[\r", "nocode, char 13"},
      {"Alt+Shift+O then Enter", "\x1bO\r", "ext 24, char 13"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.expected, Decoder("xterm").Whole(c.bytes));
    // The same text is expected as for the whole read, so the keys must not depend on where the
    // reads happen to be cut.
    EXPECT_EQ(c.expected, Decoder("xterm").Split(c.bytes));
  }
}

TEST(KeyDecoderTest, UnfinishedSequencesAreResolvedAtTheDeadline) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* expected;
  };
  // What is held becomes one key however many bytes it has. `\eO` alone is the exception with a
  // code, as it is also Alt+Shift+O (24); `\e[` alone is Alt+[, which has none. Incomplete UTF-8
  // waits for the same deadline as an escape sequence.
  const Case kCases[] = {
      {"CSI with parameters", "\x1b[1;5", "nocode"},
      {"CSI alone (Alt+[)", "\x1b[", "nocode"},
      {"SS3 with a parameter", "\x1bO5", "nocode"},
      {"SS3 alone (Alt+Shift+O)", "\x1bO", "ext 24"},
      {"Alt with an unfinished sequence", "\x1b\x1b[1", "nocode"},
      {"Linux console form", "\x1b[[", "nocode"},
      {"UTF-8 lead byte", "\xc3", "nocode"},
      {"UTF-8 three of four bytes", "\xf0\x9f\x98", "nocode"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Decoder d("xterm");
    EXPECT_EQ("", d.Feed(c.bytes));
    EXPECT_EQ("", d.Wait(kTimeout - milliseconds(1)));
    EXPECT_EQ(c.expected, d.Wait(milliseconds(1)));
    EXPECT_FALSE(d.Holding());
    EXPECT_EQ(c.expected, Decoder("xterm").Split(c.bytes));
  }
}

TEST(KeyDecoderTest, LongUnfinishedSequenceIsGivenUp) {
  Decoder d("xterm");
  // The key comes out of Feed itself, without a wait, and no deadline remains. Input that never
  // sends a final byte therefore cannot make the decoder hold more and more.
  EXPECT_EQ("nocode", d.Feed("\x1b[" + std::string(200, '1')));
  EXPECT_FALSE(d.Holding());
}

TEST(KeyDecoderTest, FullMatchThatBeginsALongerSequenceWaits) {
  // A table of its own, in which one entry is the beginning of the other. A full match must then
  // wait, since Y may still follow.
  KeyTable table;
  table.Add("\x1bX", Ext(59));
  table.Add("\x1bXY", Ext(60));
  Decoder d(table);
  EXPECT_EQ("", d.Feed("\x1bX"));
  EXPECT_EQ("ext 59", d.Wait(kTimeout));
  EXPECT_EQ("ext 60", Decoder(table).Split("\x1bXY"));
  // The z cannot continue the sequence, so the shorter match comes out at once and z is then read
  // afresh as a key.
  EXPECT_EQ("ext 59, char 122", Decoder(table).Feed("\x1bXz"));
}

TEST(KeyDecoderTest, Utf8) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* expected;
  };
  // A valid character gives one key, with or without a place in code page 437. Malformed input is
  // counted by bytes: C0 can begin no character, so C0 AF gives two keys, and A0 may not follow
  // ED, so the surrogate gives three. After a broken lead byte the q is still read as a key.
  const Case kCases[] = {
      {"e acute", "\xc3\xa9", "char 130"},
      {"double horizontal line U+2550", "\xe2\x95\x90", "char 205"},
      {"full block U+2588", "\xe2\x96\x88", "char 219"},
      {"white smiling face U+263A", "\xe2\x98\xba", "char 1"},
      {"emoji, not in the code page", "\xf0\x9f\x98\x80", "nocode"},
      {"euro sign, not in the code page", "\xe2\x82\xac", "nocode"},
      {"stray continuation byte", "\xa9q", "nocode, char 113"},
      {"lead byte without continuation", "\xc3q", "nocode, char 113"},
      {"overlong slash", "\xc0\xaf", "nocode, nocode"},
      {"surrogate", "\xed\xa0\x80", "nocode, nocode, nocode"},
      {"byte 255", "\xff", "nocode"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.expected, Decoder("xterm").Whole(c.bytes));
    EXPECT_EQ(c.expected, Decoder("xterm").Split(c.bytes));
  }
}

TEST(KeyDecoderTest, EightBitInputIsCodePage437) {
  Decoder d("xterm", /*utf8=*/false);
  // With UTF-8 off, each byte from 128 up is a complete character. C3 A9 gives 195 and 169 here
  // and not the single 130 of the UTF-8 test, and nothing waits for a continuation byte.
  EXPECT_EQ("char 130, char 233, char 195, char 169, char 255", d.Feed("\x82\xe9\xc3\xa9\xff"));
  EXPECT_FALSE(d.Holding());
  // Esc followed by such a byte is still one Alt key, and it has no code because the PC codes for
  // Alt tested here cover letters and the top row.
  EXPECT_EQ("nocode", d.Feed("\x1b\x82"));
}

}  // namespace
}  // namespace keylex
