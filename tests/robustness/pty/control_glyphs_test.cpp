// Typed text never reaches the terminal as terminal control. The control
// characters that line input enters as text (Ctrl+A, Ctrl+D, Ctrl+O ...
// Ctrl+Z, none of them Esc) and the codes 127 and 128 are typed into option
// 2, shown in its line and on its result screen; everything the program sends
// meanwhile is read byte by byte. Outside the escape sequences the display
// itself sends, no byte below 32 other than CR, LF, BS, HT and BEL may appear,
// nor DEL or a C1 control: the cells show their glyphs (U+263A for code 1 ...)
// in a UTF-8 locale, ASCII or line-drawing stand-ins in a plain one.
#include <cstdint>
#include <string>

#include "harness/screen.h"
#include "pty_program.h"

namespace keylex::robustness {
namespace {

// Ctrl+A, D, O, P, Q, S, V, W, X, Y, Z: entered as characters by line input.
constexpr char kTypedControls[] = "\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a";
constexpr int kTypedControlCount = sizeof kTypedControls - 1;
// Their code page 437 glyphs, then those of 127 and 128.
constexpr char kControlGlyphs[] = "☺♦☼►◄‼▬↨↑↓→";
constexpr char kMoreGlyphs[] = "⌂Ç";

// The first byte of `log` that is terminal control not inside an escape
// sequence, as a description; "" when there is none. With `utf8` the text
// must also decode to no C1 control, else it must be ASCII.
std::string FirstStrayControl(const std::string& log, bool utf8) {
  const auto at = [&log](std::size_t i) { return static_cast<unsigned char>(log[i]); };
  for (std::size_t i = 0; i < log.size(); ++i) {
    const unsigned char b = at(i);
    if (b == 0x1b) {
      if (i + 1 >= log.size()) return "a lone ESC at the end";
      const unsigned char kind = at(++i);
      if (kind == '[') {  // CSI: parameters, intermediates, one final byte
        while (i + 1 < log.size() && at(i + 1) >= 0x20 && at(i + 1) <= 0x3f) ++i;
        if (i + 1 >= log.size() || at(i + 1) < 0x40 || at(i + 1) > 0x7e) {
          return "an unfinished CSI sequence at offset " + std::to_string(i);
        }
        ++i;
      } else if (kind == ']') {  // OSC: up to BEL or ESC backslash
        while (i + 1 < log.size() && at(i + 1) != 0x07 && at(i + 1) != 0x1b) ++i;
        i += at(i + 1) == 0x07 ? 1 : 2;
      } else if (kind == '(' || kind == ')' || kind == '*' || kind == '+') {
        ++i;  // a character set designation: one more byte
      }
      continue;  // else a two-byte sequence (ESC 7, ESC =, ESC M ...)
    }
    if (b < 0x20 && b != '\r' && b != '\n' && b != '\b' && b != '\t' && b != '\a') {
      return "control byte " + std::to_string(b) + " at offset " + std::to_string(i);
    }
    if (b == 0x7f) return "DEL at offset " + std::to_string(i);
    if (!utf8 && b >= 0x80)
      return "non-ASCII byte " + std::to_string(b) + " at offset " + std::to_string(i);
    if (utf8 && b == 0xc2 && i + 1 < log.size() && at(i + 1) >= 0x80 && at(i + 1) <= 0x9f) {
      return "C1 control U+00" + std::to_string(at(i + 1)) + " at offset " + std::to_string(i);
    }
  }
  return "";
}

struct Locale {
  const char* name;
  bool utf8;
};

TEST(ControlGlyphsTest, TypedControlsReachTheTerminalAsGlyphsOnly) {
  const Locale locales[] = {{"C.UTF-8", true}, {"C", false}};
  for (const Locale& locale : locales) {
    SCOPED_TRACE(locale.name);
    SessionOptions options = ProgramOptions();
    options.environment["LANG"] = locale.name;
    options.environment["LC_ALL"] = locale.name;
    TerminalSession session(options);
    ASSERT_TRUE(ReachLineInput(session, 2));
    const std::uint64_t from = session.OutputBytes();

    session.Send(kTypedControls);
    int typed = kTypedControlCount;
    if (locale.utf8) {
      session.Send(kMoreGlyphs);  // typed as UTF-8, entered as codes 127 and 128
      typed += 2;
      ASSERT_TRUE(session.WaitForText(kOption2PromptRow, kOption2InputColumn,
                                      std::string(kControlGlyphs) + kMoreGlyphs));
    } else {
      ASSERT_TRUE(session.WaitUntil(
          [typed](const Screen& s) {
            return s.cursor_row == kOption2PromptRow &&
                   s.cursor_column == kOption2InputColumn + typed;
          },
          seconds(10), "the cursor after the typed characters"));
    }
    // The result screen shows the first ten in a box.
    session.SendKey("Enter");
    ASSERT_TRUE(session.WaitForText(13, 31, "is..."));
    if (locale.utf8) {
      // Ten characters: the cut falls inside the glyphs.
      const std::u32string glyphs = e2e::DecodeUtf8(kControlGlyphs);
      std::string first_ten;
      for (int i = 0; i < 10; ++i) e2e::AppendUtf8(glyphs[static_cast<std::size_t>(i)], first_ten);
      EXPECT_EQ(first_ten, session.Snapshot().Text(10, 30, 10));
    }
    ASSERT_TRUE(session.WaitSettled());

    const std::string log = session.OutputLog(from);
    EXPECT_EQ("", FirstStrayControl(log, locale.utf8));
    if (locale.utf8) {
      EXPECT_NE(std::string::npos, log.find("☺")) << "code 1 is drawn as its glyph";
      EXPECT_NE(std::string::npos, log.find("⌂")) << "code 127 is drawn as its glyph";
    }
    EXPECT_EQ("", session.CapturedStderr());
  }
}

}  // namespace
}  // namespace keylex::robustness
