// The display on a real terminal, through ncursesw: the 80x25 screen at the
// top left of the terminal (the rest black), or a notice while the terminal is
// too small; only changed cells are drawn, and each Present is one write.
// curses renders into a pipe whose contents are then written to the terminal in
// one piece, so curses never touches the terminal's modes (TtySession owns
// them) and a frame never reaches the terminal in parts.
#ifndef KEYLEX_PLATFORM_TERMINAL_CURSES_DISPLAY_H_
#define KEYLEX_PLATFORM_TERMINAL_CURSES_DISPLAY_H_

#include <memory>
#include <string>
#include <vector>

#include "console/terminal.h"
#include "platform/terminal/frame.h"
#include "platform/terminal/screen_events.h"
#include "platform/terminal/tty_session.h"

namespace keylex {

class CursesDisplay : public Display, public ScreenEvents {
 public:
  // Opens curses for `term` (the TERM value, empty when unset) on the
  // session's display terminal, puts the session in its run modes and takes
  // the alternate screen. Without a terminfo entry for `term`, an
  // xterm-compatible one is used. Throws PlatformError when the terminal
  // cannot be used (TERM=dumb: no cursor addressing) or no entry is found.
  CursesDisplay(std::shared_ptr<TtySession> session, const std::string& term);
  // Hands the terminal back: leaves the alternate screen (without one, puts
  // the cursor where the program's cursor was), restores the cursor and the
  // modes, and the palette is never reset.
  ~CursesDisplay() override;
  CursesDisplay(const CursesDisplay&) = delete;
  CursesDisplay& operator=(const CursesDisplay&) = delete;

  void Present(const TextScreen& screen, const CursorView& cursor) override;
  void Bell() override;

  // The terminal's string for terminfo capability `capname`, "" when none.
  std::string TerminfoString(const char* capname) const;

  std::optional<Clock::time_point> NextRedraw() const override;
  void Redraw(Clock::time_point now) override;
  void Resized() override;
  void Resumed() override;

 private:
  struct State;
  void Draw(Clock::time_point now);
  // Writes an update itself (CellWriter), without curses' update.
  // Returns false, having sent nothing, when curses is to draw it.
  bool DrawWritten(const Frame& next, const std::vector<CellRun>& runs);
  // Makes curses' idea of the terminal (its screen, cursor and attributes)
  // true again after updates written without it; called before anything of
  // curses' reaches the terminal.
  void SyncCurses();
  // Shows the visible cursor in its shape.
  void ShowCursorShape();
  void DrawNotice();
  void SetVisibility(int visibility);
  // Once curses has left a terminal without an alternate screen, moves the
  // cursor to the console's cursor over the screen left shown (the top left
  // of a cleared screen), or to the top left when a size notice was shown.
  void MoveToFinalCursor();
  // Before the last endwin(): keeps it from clearing the bottom row in the
  // terminal's default colours.
  void KeepBottomRowAtEnd();
  // Sends `bytes`, then what curses wrote, then our own mode strings.
  void Forward(std::string bytes = {});

  std::shared_ptr<TtySession> session_;
  std::unique_ptr<State> state_;
};

}  // namespace keylex

#endif  // KEYLEX_PLATFORM_TERMINAL_CURSES_DISPLAY_H_
