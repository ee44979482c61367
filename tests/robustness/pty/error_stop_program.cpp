// A program that ends by "Illegal function call" on the real terminal, through
// the full-screen program's own run: a screen in colours of its own, the
// function-key line on, then a move to row 25, which is refused while the
// line is on.
#include "platform/standard_descriptors.h"
#include "shell/full_screen_run.h"

int main() {
  keylex::ReopenClosedStandardDescriptors();
  return keylex::RunFullScreen([](keylex::Console& console) {
    console.SetColour(14, 1);
    console.ClearScreen();
    console.WriteLine("The text before the stop");
    console.screen().SetFunctionKeyLine(true, console.attribute());
    console.MoveCursor(25, 1);
  });
}
