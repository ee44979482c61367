// The console that every screen of the program is written against: the text
// screen with the current colours, key reading, line input, the stop of the
// program, and the screen furniture (header banner, double box). It runs on a
// Platform (console/terminal.h) and holds no global state.
#ifndef KEYLEX_CONSOLE_CONSOLE_H_
#define KEYLEX_CONSOLE_CONSOLE_H_

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/key.h"
#include "console/source_location.h"
#include "console/terminal.h"
#include "console/text_screen.h"

namespace keylex {

// Thrown to end the run: unwinds to main, where the terminal is handed back.
// `message` is for standard error once the terminal is restored (empty when the
// end is one the program describes, with status 0).
struct ProgramEnd {
  int status = 0;
  std::string message;
};

class Console {
 public:
  // The header banner of every screen after the title: 79 characters.
  static constexpr std::string_view kHeaderBanner =
      "                       K E Y L E X I C O N S  version 2.0                      ";

  // `platform` must outlive the console.
  explicit Console(Platform& platform);

  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Screen operations. An argument out of range stops the program through the
  // error entry; `where` names the failing call in that message.
  void ClearScreen();
  void SetColour(int foreground, int background,
                 SourceLocation where = SourceLocation::current());
  void MoveCursor(int row, int column,
                  SourceLocation where = SourceLocation::current());
  // Moves to `row`, keeping the column (the pending column included).
  void MoveCursor(int row, SourceLocation where = SourceLocation::current());
  void WriteText(std::string_view text);
  void WriteLine(std::string_view text);

  // Keys. PollKey never waits (beyond a few milliseconds when the caller is
  // plainly spinning with nothing drawn): "" for no key, one character for an
  // ordinary key, code 0 and the key's code for an extended key. WaitKey waits
  // and gives one character, code 0 for an extended key and the break key.
  // ReadKey waits and gives the key as it came; keys without a code are dropped.
  // Each brings the display up to date first, except a PollKey that is sure to
  // return a key already read ahead (WaitForKeyUntil): the program acts on it
  // at once, and its next poll or read shows what it drew.
  std::string PollKey();
  std::string WaitKey();
  Key ReadKey();

  using TimePoint = KeySource::TimePoint;
  // The time on the clock that key waits run on (KeySource::Now).
  TimePoint Now() const;
  // A pause that a key cuts short: waits, with the processor idle, until
  // `deadline` or until a key that PollKey would report (a character or an
  // extended key) is waiting, whichever comes first, and takes no key. Keys
  // read meanwhile are held in the order typed for the reads that follow; the
  // break key and keys without a code are held too but do not end the wait,
  // since PollKey drops them. The display is brought up to date before it
  // waits; a deadline already past returns at once and reads nothing. Returns
  // true when it ended on such a key.
  bool WaitForKeyUntil(TimePoint deadline);

  // Break entry: discards type-ahead, writes "*Break*" at the cursor, then the
  // closing steps. Does not return (throws ProgramEnd).
  [[noreturn]] void StopProgram();

  // Reads one line after writing `prompt`; see line_input.h.
  std::string ReadPromptedLine(std::string_view prompt);

  // Clears the screen in the colours in effect, draws the banner on row 1 in
  // black on green; leaves 7 on 0 and the cursor at row 2, column 1.
  void DrawHeader();
  // A double-line frame in rows top..top+2, columns left..left+width+1, in the
  // colours in effect; leaves the colour and the cursor at row top+3, column 1.
  void DrawDoubleBox(int top, int left, int width);

  // The end of the run: the function-key line off, the cursor shown again and
  // the display brought up to date. Called once, by main, on every way out.
  void EndRun();

  // --- For line input, the display and tests ---------------------------------
  const TextScreen& screen() const { return screen_; }
  TextScreen& screen() { return screen_; }
  std::uint8_t attribute() const { return attribute_; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  // True when WriteText/WriteLine go to redirected standard output.
  bool writes_to_stream() const { return platform_.teletype != nullptr; }
  bool redirected() const { return platform_.redirected; }
  // Writes to redirected standard output by the fit rule, counting its columns;
  // a line end is CR LF. Only meaningful when writes_to_stream().
  void WriteStream(std::string_view text, bool line_end);
  // A key that is already waiting, without waiting for one; keys without a code
  // are dropped. The break key is returned like any other key.
  std::optional<Key> ReadWaitingKey();
  // Puts `key` back in front of the keys waiting.
  void UnreadKey(Key key);
  void ShowCursor(CursorShape shape);
  void HideCursor();
  void Bell();
  // Brings the display up to date with the model.
  void Present();

 private:
  [[noreturn]] void StopWithError(SourceLocation where);
  [[noreturn]] void CloseRun();
  // Writes characters from the cursor in the manner of a plain teletype; "\r\n"
  // is a line end. Goes to the stream when standard output is redirected.
  void WriteTeletype(std::string_view text);
  std::optional<Key> NextKey(std::chrono::milliseconds timeout);
  // True when a key that PollKey returns is among the keys already read.
  bool HoldsReportedKey() const;

  Platform& platform_;
  TextScreen screen_;
  int foreground_ = 7;
  int background_ = 0;
  std::uint8_t attribute_ = kLightGreyOnBlack;
  CursorView cursor_;
  std::deque<Key> unread_;
  int stream_column_ = 1;
  // Spinning detection for PollKey: the revision of the screen at the last empty poll.
  std::optional<std::uint64_t> idle_revision_;
};

}  // namespace keylex

#endif  // KEYLEX_CONSOLE_CONSOLE_H_
