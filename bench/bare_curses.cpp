// The baseline for start-up time and memory: the least an ncursesw program
// does to show one full screen in colour. It starts, draws the screen, and
// ends; with --hold it waits for one byte of input first, so that its peak
// memory can be read while it still runs.
#include <curses.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>

#include "bare_screen.h"

int main(int argc, char** argv) {
  using namespace keylex::bench;
  const bool hold = argc > 1 && std::strcmp(argv[1], "--hold") == 0;
  std::setlocale(LC_ALL, "");
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    std::fprintf(stderr, "bare_curses: no terminal\n");
    return 2;
  }
  raw();
  noecho();
  typeahead(-1);
  start_color();
  for (short pair = 1; pair <= 15; ++pair) {
    init_pair(pair, static_cast<short>(pair % 8), static_cast<short>(COLOR_BLACK));
  }
  for (int row = 1; row <= kBareRows; ++row) {
    for (int column = 1; column <= kBareColumns; ++column) {
      wchar_t text[2] = {static_cast<wchar_t>(BareCell(row, column)), L'\0'};
      cchar_t cell;
      setcchar(&cell, text, row % 2 == 0 ? A_BOLD : A_NORMAL,
               static_cast<short>(BarePair(row)), nullptr);
      // The bottom right cell is drawn without moving past it (no scroll).
      if (row == kBareRows && column == kBareColumns) {
        mvins_wch(row - 1, column - 1, &cell);
      } else {
        mvadd_wch(row - 1, column - 1, &cell);
      }
    }
  }
  refresh();
  if (hold) {
    char byte;
    while (read(STDIN_FILENO, &byte, 1) < 0) {
    }
  }
  endwin();
  delscreen(screen);
  return 0;
}
