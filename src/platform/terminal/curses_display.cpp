// The ncursesw display. curses writes into a pipe (never the terminal);
// Forward() sends what it wrote, with our own mode strings, in one write.
#include "platform/terminal/curses_display.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/streams/stream_io.h"
#include "platform/terminal/cell_writer.h"
#include "platform/terminal/display_style.h"
#include "platform/terminal/frame.h"
#include "platform/terminal/terminal_traits.h"

#define NCURSES_NOMACROS
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>  // after curses.h; its capability macros are not used here

namespace keylex {
namespace {

// Descriptions tried, in order, when TERM is unset or has no terminfo entry.
constexpr const char* kFallbackTerms[] = {"xterm-256color", "xterm", "ansi"};

// Sets an environment variable for the lifetime of the object. curses takes
// the terminal size from LINES and COLUMNS when its output is not the
// terminal itself.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, int value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, std::to_string(value).c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The terminal's size, if it tells.
std::optional<std::pair<int, int>> TerminalSize(int fd) {  // rows, columns
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return std::nullopt;
  }
  return std::pair<int, int>(size.ws_row, size.ws_col);
}

// The terminal's size as curses is to take it from the environment.
class ScopedSize {
 public:
  explicit ScopedSize(int fd) {
    if (auto size = TerminalSize(fd)) {
      lines_.emplace("LINES", size->first);
      columns_.emplace("COLUMNS", size->second);
    }
  }

 private:
  std::optional<ScopedEnv> lines_;
  std::optional<ScopedEnv> columns_;
};

// True when the locale can show `c` in one cell.
bool LocaleShows(char32_t c) {
  const auto wide = static_cast<wchar_t>(c);
  if (!std::iswprint(static_cast<wint_t>(wide)) || wcwidth(wide) != 1) return false;
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  return std::wcrtomb(bytes, wide, &state) != static_cast<std::size_t>(-1);
}

std::string StringCapability(const char* capname) {
  const char* value = tigetstr(capname);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return "";
  return value;
}

// Cancels the loaded entry's orig_colors (oc): curses sends it whenever it
// takes the terminal, and at its end, to reset every palette entry, which
// loses a palette the user has set although the display changes none. The
// string is emptied in place, in the entry that curses reads it from.
void CancelPaletteReset() {
  char* value = tigetstr("oc");
  if (value != nullptr && value != reinterpret_cast<char*>(-1)) value[0] = '\0';
}

// True when the terminfo database has an entry for `name`. Asked before
// newterm(), which does not free what it allocated when it fails.
bool HasEntry(const std::string& name, int fd) {
  int error = 0;
  if (setupterm(name.c_str(), fd, &error) != OK) return false;
  del_curterm(cur_term);
  return true;
}

bool HasPadding(const std::string& capability) {
  return capability.find("$<") != std::string::npos;
}

// The strings the display writes its updates with, for the terminal curses
// has loaded at colour depth `depth`; nullopt when it cannot write them as
// curses would: a string it lacks or pads, attributes that move with the
// cursor (no msgr) or take cells of their own (xmc), or colours that exclude
// an attribute the display uses (ncv).
std::optional<CellStrings> TerminalCellStrings(ColourDepth depth, const GlyphTable& glyphs) {
  const std::string cup = StringCapability("cup");
  if (cup.empty() || HasPadding(cup) || tigetflag("msgr") <= 0 || tigetnum("xmc") >= 0) {
    return std::nullopt;
  }
  constexpr int kNcvReverse = 4, kNcvBlink = 8, kNcvBold = 32;
  if (depth != ColourDepth::kMonochrome && tigetnum("ncv") > 0 &&
      (tigetnum("ncv") & (kNcvReverse | kNcvBlink | kNcvBold)) != 0) {
    return std::nullopt;
  }
  CellStrings strings;
  strings.reset = StringCapability("sgr0");
  strings.bold = StringCapability("bold");
  strings.blink = StringCapability("blink");
  strings.reverse = StringCapability("rev");
  for (const std::string* part :
       {&strings.reset, &strings.bold, &strings.blink, &strings.reverse}) {
    if (HasPadding(*part)) return std::nullopt;
  }
  if (depth != ColourDepth::kMonochrome) {
    const std::string setaf = StringCapability("setaf");
    const std::string setab = StringCapability("setab");
    if (setaf.empty() || setab.empty()) return std::nullopt;
    const int foregrounds = depth == ColourDepth::kSixteen ? 16 : 8;
    for (int colour = 0; colour < foregrounds; ++colour) {
      const char* value = tiparm(setaf.c_str(), colour);
      if (value == nullptr || HasPadding(value)) return std::nullopt;
      strings.foreground[static_cast<std::size_t>(colour)] = value;
    }
    for (int colour = 0; colour < 8; ++colour) {
      const char* value = tiparm(setab.c_str(), colour);
      if (value == nullptr || HasPadding(value)) return std::nullopt;
      strings.background[static_cast<std::size_t>(colour)] = value;
    }
  }
  // A clear without bce leaves the terminal's own background, not the pair's.
  const std::string el = StringCapability("el");
  if (!HasPadding(el) && (depth == ColourDepth::kMonochrome || tigetflag("bce") > 0)) {
    strings.clear_to_end = el;
  }
  strings.plain_move = PlainMoveOf(cup);
  strings.move = [cup](int row, int column) {
    const char* value = tiparm(cup.c_str(), row - 1, column - 1);
    return std::string(value != nullptr ? value : "");
  };
  for (int code = 0; code < 256; ++code) {
    const Glyph& glyph = glyphs[static_cast<std::size_t>(code)];
    if (glyph.kind != Glyph::Kind::kText || glyph.ch < 0x20 || glyph.ch == 0x7F) continue;
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    const std::size_t length = std::wcrtomb(bytes, static_cast<wchar_t>(glyph.ch), &state);
    if (length == static_cast<std::size_t>(-1)) continue;
    strings.glyphs[static_cast<std::size_t>(code)].assign(bytes, length);
  }
  return strings;
}

// Takes everything curses has written into the pipe, without waiting.
std::string DrainPipe(int fd) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) bytes.append(buffer, static_cast<std::size_t>(n));
    if (n < static_cast<ssize_t>(sizeof buffer) && !(n < 0 && errno == EINTR)) return bytes;
  }
}

// The pipe that curses writes into: [0] read (non-blocking), [1] write. Made
// large enough that no update can fill it (a full repaint is some 50 KB).
bool MakeOutputPipe(int fds[2]) {
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);  // best effort; 64 KB by default
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  return true;
}

}  // namespace

struct CursesDisplay::State {
  int memory_fd = -1;  // the write end of the pipe curses writes into
  int pipe_read_fd = -1;
  std::FILE* memory = nullptr;
  SCREEN* screen = nullptr;
  ColourDepth depth = ColourDepth::kMonochrome;
  TerminalTraits traits;
  GlyphTable glyphs;
  bool software_blink = false;
  Clock::time_point blink_epoch = Clock::now();
  Clock::time_point drawn_at = blink_epoch;  // the time whose blink phase is shown

  Frame model = {};  // the cells last presented
  bool model_blinks = false;
  CursorView cursor;
  // The revision of the screen last presented: a Present of the same
  // revision and cursor has nothing to show (the screens that poll for keys
  // present before every poll).
  std::optional<std::uint64_t> model_revision;

  Frame shown = {};  // what the terminal shows in the 80x25 area
  bool shown_valid = false;
  // Updates after curses' first draw are written by `writer` (null when the
  // terminal's strings do not allow it), without curses, unless it refuses
  // one. `curses_shown` is what curses last drew
  // (its own idea of the screen); while `written` is set the terminal shows
  // `shown` instead, and curses is told so before it draws again (SyncCurses).
  std::optional<CellWriter> writer;
  Frame curses_shown = {};
  std::optional<std::pair<int, int>> curses_cursor;  // where curses believes the cursor is
  bool written = false;
  std::optional<CursorView> shown_cursor;
  int visibility = -1;  // the curs_set() state sent; -1 unknown
  std::optional<CursorShape> shape_sent;
  std::pair<int, int> notice_size{0, 0};  // the size the notice was drawn for

  std::string extras;  // our own mode strings, sent after curses' output
  // The terminal's rmkx: cursor keys and keypad in normal mode, as curses
  // leaves them at every endwin(). Sent at the start and on every resume too,
  // whatever an earlier program left, because the key table reads PuTTY's
  // `\eOD` as Ctrl+Left (KeyTable::BuiltIn); so plain arrows come as `\e[D`.
  std::string normal_keys;

  std::string StartStrings() const { return StartModes(traits) + normal_keys; }

  cchar_t MakeCell(Cell cell) const {
    const CellStyle style = StyleFor(cell.attr, depth);
    const Glyph& glyph = glyphs[cell.ch];
    attr_t attrs = A_NORMAL;
    if (style.bold) attrs |= A_BOLD;
    if (style.blink) attrs |= A_BLINK;
    if (style.reverse) attrs |= A_REVERSE;
    wchar_t text[2] = {static_cast<wchar_t>(glyph.ch), L'\0'};
    if (glyph.kind == Glyph::Kind::kAcs) {
      const chtype acs = NCURSES_ACS(static_cast<unsigned char>(glyph.ch));
      text[0] = static_cast<wchar_t>(acs & A_CHARTEXT);
      attrs |= acs & A_ATTRIBUTES;
    }
    cchar_t out{};
    setcchar(&out, text, attrs, static_cast<short>(style.pair), nullptr);
    return out;
  }

  // Puts the cells of `frame` under `runs` into each of `windows`.
  void PutRuns(const Frame& frame, const std::vector<CellRun>& runs,
               std::initializer_list<WINDOW*> windows) const {
    cchar_t cells[kColumns];
    for (const CellRun& run : runs) {
      for (int i = 0; i < run.length; ++i) {
        cells[i] = MakeCell(frame[run.row - 1][run.column - 1 + i]);
      }
      for (WINDOW* window : windows) {
        mvwadd_wchnstr(window, run.row - 1, run.column - 1, cells, run.length);
      }
    }
  }
};

CursesDisplay::CursesDisplay(std::shared_ptr<TtySession> session, const std::string& term)
    : session_(std::move(session)), state_(std::make_unique<State>()) {
  State& s = *state_;
  int fds[2] = {-1, -1};
  if (MakeOutputPipe(fds)) {
    s.pipe_read_fd = fds[0];
    s.memory_fd = fds[1];
    s.memory = fdopen(s.memory_fd, "w");
  }
  if (s.memory == nullptr) {
    if (s.memory_fd >= 0) close(s.memory_fd);
    if (s.pipe_read_fd >= 0) close(s.pipe_read_fd);
    throw PlatformError(std::string("keylexicons: cannot make the screen buffer: ") +
                        std::strerror(errno));
  }
  std::vector<std::string> names;
  if (!term.empty()) names.push_back(term);
  for (const char* name : kFallbackTerms) {
    if (name != term) names.emplace_back(name);
  }
  {
    ScopedSize size(session_->display_fd());
    for (const std::string& name : names) {
      if (!HasEntry(name, s.memory_fd)) continue;
      s.screen = newterm(name.c_str(), s.memory, s.memory);
      if (s.screen != nullptr) break;
    }
  }
  if (s.screen == nullptr) {
    std::fclose(s.memory);
    close(s.pipe_read_fd);
    throw PlatformError("keylexicons: no terminal description for TERM=" +
                        (term.empty() ? std::string("(unset)") : term) +
                        ", nor for xterm-256color, xterm or ansi; install the terminfo "
                        "database (Debian package ncurses-base)");
  }
  if (StringCapability("cup").empty()) {
    delscreen(s.screen);
    std::fclose(s.memory);
    close(s.pipe_read_fd);
    throw PlatformError("keylexicons: TERM=" + term +
                        " describes a terminal that cannot move the cursor; a full-screen "
                        "terminal is needed (one with cursor addressing, such as "
                        "TERM=xterm-256color)");
  }

  CancelPaletteReset();
  typeahead(-1);  // doupdate() must not hold output back while keys wait
  nonl();         // the session turns output processing off
  leaveok(stdscr, TRUE);
  if (has_colors()) start_color();
  s.depth = ChooseColourDepth(has_colors(), COLORS, COLOR_PAIRS);
  if (s.depth != ColourDepth::kMonochrome) {
    assume_default_colors(COLOR_BLACK, COLOR_BLACK);  // pair 0, never the terminal's colours
    for (int pair = 1; pair < PairCount(s.depth); ++pair) {
      const PairColours colours = ColoursOfPair(pair, s.depth);
      init_pair(static_cast<short>(pair), static_cast<short>(colours.foreground),
                static_cast<short>(colours.background));
    }
  }
  const auto env_set = [](const char* name) { return std::getenv(name) != nullptr; };
  s.traits = DetectTraits(
      term, env_set,
      TerminfoFacts{!StringCapability("Ss").empty(), !StringCapability("blink").empty()});
  s.software_blink = !s.traits.blinks;
  s.normal_keys = StringCapability("rmkx");
  s.glyphs = BuildGlyphTable(LocaleShows);
  if (std::optional<CellStrings> strings = TerminalCellStrings(s.depth, s.glyphs)) {
    s.writer.emplace(std::move(*strings), s.depth);
  }

  session_->SetReset(EmergencyReset(s.traits, StringCapability("sgr0") + StringCapability("op"),
                                    StringCapability("cnorm"), StringCapability("rmcup")));
  session_->EnterRunModes();
  // Until its first endwin(), curses flushes its output after every cursor
  // move: one write per changed row. Going through endwin() once (its output
  // is dropped; the session owns the terminal's modes) makes the next update
  // take the terminal as on a resume, and from then on curses buffers each
  // update whole.
  endwin();
  std::fflush(s.memory);
  DrainPipe(s.pipe_read_fd);
  s.extras += s.StartStrings();
  werase(stdscr);
  wnoutrefresh(stdscr);
  doupdate();
  // Hidden only now, on the alternate screen: a terminal that saves the
  // cursor's visibility on entering it brings back a visible one on leaving.
  SetVisibility(0);
  Forward();
}

CursesDisplay::~CursesDisplay() {
  State& s = *state_;
  if (!session_->suspended()) {
    SyncCurses();
    KeepBottomRowAtEnd();
    endwin();
    // Without an alternate screen, the shell goes on from the screen as the
    // program left it: curses has put the cursor on the bottom row, the
    // program's own cursor (the top left of a cleared screen) is where it
    // belongs.
    if (StringCapability("smcup").empty()) MoveToFinalCursor();
    s.extras += EndModes(s.traits);
    Forward();
  }
  session_->SetReset("");
  session_->RestoreModes();
  delscreen(s.screen);
  std::fclose(s.memory);
  close(s.pipe_read_fd);
}

void CursesDisplay::Present(const TextScreen& screen, const CursorView& cursor) {
  State& s = *state_;
  if (s.model_revision == screen.revision() && s.cursor == cursor) return;
  s.model_revision = screen.revision();
  s.model = CellsOf(screen);
  s.model_blinks = s.software_blink && HasBlinkingCell(s.model);
  s.cursor = cursor;
  Draw(Clock::now());
}

void CursesDisplay::Draw(Clock::time_point now) {
  State& s = *state_;
  if (session_->suspended()) return;
  if (LINES < kRows || COLS < kColumns) {
    DrawNotice();
    return;
  }
  s.notice_size = {0, 0};
  s.drawn_at = now;
  const bool blink_visible = !s.software_blink || BlinkVisible(s.blink_epoch, now);
  // Without the software blink the frame is the model itself (no copy).
  std::optional<Frame> blinking;
  if (s.software_blink) blinking.emplace(RenderFrame(s.model, true, blink_visible));
  const Frame& next = blinking ? *blinking : s.model;
  const std::vector<CellRun> runs = ChangedRuns(s.shown_valid ? &s.shown : nullptr, next);
  if (runs.empty() && s.shown_cursor == s.cursor) return;
  if (s.shown_valid && DrawWritten(next, runs)) return;

  SyncCurses();
  if (!s.shown_valid) werase(stdscr);
  s.PutRuns(next, runs, {stdscr});
  s.shown = next;
  s.shown_valid = true;

  const CursorView& cursor = s.cursor;
  // curses leaves the cursor at the console's cursor when it is shown; when
  // it is hidden, wherever its last write ended, except where the display
  // writes updates itself: it has to know where curses believes the
  // cursor to be (SyncCurses), so curses leaves it at the top left.
  std::optional<std::pair<int, int>> left_at;
  if (cursor.visible) {
    left_at.emplace(cursor.row, cursor.column);
  } else if (s.writer) {
    left_at.emplace(1, 1);
  }
  if (left_at) {
    leaveok(stdscr, FALSE);
    wmove(stdscr, left_at->first - 1, left_at->second - 1);
  } else {
    leaveok(stdscr, TRUE);
  }
  if (!cursor.visible) SetVisibility(0);
  wnoutrefresh(stdscr);
  doupdate();
  s.curses_shown = next;
  s.curses_cursor = left_at;
  if (s.writer) s.writer->TakeCursesState(left_at);
  ShowCursorShape();
  s.shown_cursor = cursor;
  Forward();
}

bool CursesDisplay::DrawWritten(const Frame& next, const std::vector<CellRun>& runs) {
  State& s = *state_;
  if (!s.writer) return false;
  std::string bytes;
  if (!s.writer->Write(next, runs, s.cursor, bytes)) return false;
  s.shown = next;
  s.written = true;
  const int visibility = s.cursor.visible ? CursorVisibility(s.traits.cursor, s.cursor.shape) : 0;
  const bool curses_writes = visibility != s.visibility;
  if (!s.cursor.visible) SetVisibility(0);
  ShowCursorShape();
  s.shown_cursor = s.cursor;
  if (curses_writes) {
    // The cursor's visibility is curses' to send (curs_set keeps its state):
    // after the cells, as in an update of curses'.
    Forward(bytes);
  } else {
    bytes += s.extras;
    s.extras.clear();
    WriteAll(session_->display_fd(), bytes);
  }
  return true;
}

void CursesDisplay::ShowCursorShape() {
  State& s = *state_;
  const CursorView& cursor = s.cursor;
  if (!cursor.visible) return;
  const bool was_hidden = s.visibility == 0;
  SetVisibility(CursorVisibility(s.traits.cursor, cursor.shape));
  // The Linux console's visibility strings also reset the shape.
  if (was_hidden || s.shape_sent != cursor.shape) {
    s.extras += CursorShapeSequence(s.traits.cursor, cursor.shape);
    s.shape_sent = cursor.shape;
  }
}

void CursesDisplay::SyncCurses() {
  State& s = *state_;
  if (!s.written) return;
  s.written = false;
  // curses believes in the screen of its last update and moves the cursor
  // relative to where that left it (the attributes are as it left them: see
  // CellWriter::Write): the cells written since go into its idea of the
  // screen (curscr) and into stdscr, and the cursor is put where curses
  // believes it is.
  s.PutRuns(s.shown, ChangedRuns(&s.curses_shown, s.shown), {curscr, stdscr});
  std::string move;
  if (s.curses_cursor &&
      s.writer->AppendMove(s.curses_cursor->first, s.curses_cursor->second, move)) {
    std::fwrite(move.data(), 1, move.size(), s.memory);
    std::fflush(s.memory);
  } else {
    clearok(curscr, TRUE);  // not known: curses repaints the whole screen
  }
  s.curses_shown = s.shown;
  s.writer->TakeCursesState(s.curses_cursor);
}

void CursesDisplay::KeepBottomRowAtEnd() {
  // With colours on and pair 0 not the terminal's default colours, endwin()
  // gives the terminal its default colours back by clearing the bottom row in
  // them: over the program's last screen wherever there is no alternate
  // screen. Nothing is drawn after the end, so pair 0 can be declared the
  // default colours now; endwin() then only sets the attributes back (`op`)
  // and leaves every cell as the program showed it.
  if (state_->depth != ColourDepth::kMonochrome) assume_default_colors(-1, -1);
}

void CursesDisplay::MoveToFinalCursor() {
  State& s = *state_;
  const bool screen_shown = s.shown_valid && LINES >= kRows && COLS >= kColumns;
  const int row = screen_shown ? s.cursor.row : 1;
  const int column = screen_shown ? std::min(s.cursor.column, kColumns) : 1;
  if (const char* move = tiparm(StringCapability("cup").c_str(), row - 1, column - 1)) {
    s.extras += WithoutPadding(move);
  }
}

void CursesDisplay::DrawNotice() {
  State& s = *state_;
  const std::pair<int, int> size{COLS, LINES};
  if (s.notice_size == size) return;
  SyncCurses();
  werase(stdscr);
  for (const NoticeLine& line : SizeNotice(COLS, LINES)) {
    std::vector<cchar_t> cells;
    for (char c : line.text) {
      cells.push_back(s.MakeCell(Cell{static_cast<std::uint8_t>(c), kLightGreyOnBlack}));
    }
    mvwadd_wchnstr(stdscr, line.row, line.column, cells.data(), static_cast<int>(cells.size()));
  }
  leaveok(stdscr, TRUE);
  SetVisibility(0);
  wnoutrefresh(stdscr);
  doupdate();
  s.curses_cursor.reset();
  if (s.writer) s.writer->TakeCursesState(std::nullopt);
  Forward();
  s.notice_size = size;
  s.shown_valid = false;
  s.shown_cursor.reset();
}

void CursesDisplay::SetVisibility(int visibility) {
  State& s = *state_;
  if (s.visibility == visibility) return;
  curs_set(visibility);
  s.visibility = visibility;
}

void CursesDisplay::Bell() {
  if (session_->suspended()) return;
  beep();
  Forward();
}

std::string CursesDisplay::TerminfoString(const char* capname) const {
  return StringCapability(capname);
}

std::optional<ScreenEvents::Clock::time_point> CursesDisplay::NextRedraw() const {
  const State& s = *state_;
  if (!s.model_blinks || !s.shown_valid || session_->suspended()) return std::nullopt;
  return NextBlinkChange(s.blink_epoch, s.drawn_at);
}

void CursesDisplay::Redraw(Clock::time_point now) { Draw(now); }

void CursesDisplay::Resized() {
  State& s = *state_;
  if (session_->suspended()) return;
  SyncCurses();
  if (auto size = TerminalSize(session_->display_fd())) {
    if (size->first != LINES || size->second != COLS) resizeterm(size->first, size->second);
  }
  s.shown_valid = false;
  s.shown_cursor.reset();
  s.notice_size = {0, 0};
  clearok(curscr, TRUE);
  Draw(Clock::now());
}

void CursesDisplay::Resumed() {
  State& s = *state_;
  if (session_->suspended()) return;
  // The stop has handed the terminal back already. Telling curses so (its
  // output is dropped) makes the next update take the terminal again: the
  // alternate screen, attributes, cursor visibility and a full repaint.
  SyncCurses();
  endwin();
  std::fflush(s.memory);
  DrainPipe(s.pipe_read_fd);
  if (auto size = TerminalSize(session_->display_fd())) {
    if (size->first != LINES || size->second != COLS) resizeterm(size->first, size->second);
  }
  s.extras = s.StartStrings();
  s.shape_sent.reset();
  s.shown_valid = false;
  s.shown_cursor.reset();
  s.notice_size = {0, 0};
  ScopedSize size(session_->display_fd());  // curses reads the size again
  Draw(Clock::now());
}

void CursesDisplay::Forward(std::string bytes) {
  State& s = *state_;
  std::fflush(s.memory);
  bytes += DrainPipe(s.pipe_read_fd);
  bytes += s.extras;
  s.extras.clear();
  if (!bytes.empty()) WriteAll(session_->display_fd(), bytes);
}

}  // namespace keylex
