// The title screen, the main menu and the main loop.
#include "shell/program.h"

#include <chrono>

#include "shell/version.h"

namespace keylex {
namespace {

constexpr char kEsc = 27;

// The title's pause: each frame comes this long after the one before (five
// colour steps a second, a whole cycle in three), unless a key cuts it short.
constexpr std::chrono::milliseconds kTitleFrameTime{200};

// When the frame after one that was due at `due` is due, seen at `now`: a
// frame time after `due`, so that late wake-ups do not add up; a frame time
// after `now` when the run was held up for longer (stopped, say), so that no
// burst of frames follows.
Console::TimePoint NextFrameDue(Console::TimePoint due, Console::TimePoint now) {
  const Console::TimePoint next = due + kTitleFrameTime;
  return next > now ? next : now + kTitleFrameTime;
}

struct MenuLine {
  int row;
  int column;
  int foreground;
  int background;
  std::string_view text;
};

constexpr MenuLine kMenu[] = {
    {6, 34, 15, 12, " KEYLEXICONS "},
    {7, 34, 15, 12, "   OPTIONS   "},
    {10, 15, 11, 0, "1 - Manipulate a telephone number to form a KEYLEXICON"},
    {11, 15, 9, 0, "    (What word(s) could my phone number make?)"},
    {14, 15, 11, 0, "2 - Convert a KEYLEXICON to a telephone number"},
    {15, 15, 9, 0, "    (What phone number would be made from 'MUFFINS'?)"},
    {18, 13, 11, 0, "Esc - Exit"},
    {19, 15, 9, 0, "    (I'm done now!)"},
};

}  // namespace

Program::Program(Console& console) : console_(console), conversions_(console) {}

void Program::Run() {
  conversions_.ResetSelectionState();
  ShowTitleScreen();
  bool done = false;
  while (!done) {
    ShowMainMenu();
    const std::string choice = ReadMenuChoice();
    if (choice == "1") conversions_.NumberToWord();
    if (choice == "2") conversions_.WordToNumber();
    if (choice[0] == kEsc) done = true;
  }
  console_.SetColour(7, 0);
  console_.ClearScreen();
}

std::string Program::VersionLine() { return "Version " + std::string(kVersionMajorMinor); }

void Program::ShowTitleScreen() {
  console_.ClearScreen();
  int colour = 0;
  bool finished = false;
  Console::TimePoint frame_due = console_.Now();  // the first frame at once
  while (!finished) {
    colour = colour + 1 > 15 ? 1 : colour + 1;
    console_.WaitForKeyUntil(frame_due);  // takes no key: PollKey below does
    frame_due = NextFrameDue(frame_due, console_.Now());
    console_.SetColour(colour, 0);
    console_.MoveCursor(7, 30);
    for (const std::string& row : TitleLogo()) console_.WriteLine(row);
    console_.SetColour(14, 0);
    console_.MoveCursor(15, 30);
    console_.WriteLine(VersionLine());
    console_.SetColour(3, 0);
    console_.MoveCursor(18, 18);
    console_.WriteLine("TELEPHONE NUMBER/MNEMONIC CONVERSION UTILITY");
    console_.SetColour(12, 0);
    console_.MoveCursor(24, 30);
    console_.WriteText("Press a key to begin...");
    if (!console_.PollKey().empty()) finished = true;
  }
  console_.SetColour(7, 0);
}

void Program::ShowMainMenu() {
  console_.DrawHeader();
  for (const MenuLine& line : kMenu) {
    console_.MoveCursor(line.row, line.column);
    console_.SetColour(line.foreground, line.background);
    console_.WriteLine(line.text);
  }
}

std::string Program::ReadMenuChoice() {
  for (;;) {
    const std::string key = console_.WaitKey();
    if (key == "1" || key == "2" || key[0] == kEsc) return key;
  }
}

}  // namespace keylex
