// The program shell: start-up, the animated title screen, the main menu and the
// main loop. Holds the run-wide state (the options and their selections).
#ifndef KEYLEX_SHELL_PROGRAM_H_
#define KEYLEX_SHELL_PROGRAM_H_

#include <array>
#include <string>
#include <string_view>

#include "console/console.h"
#include "convert/conversions.h"

namespace keylex {

class Program {
 public:
  // The five rows of the title logo: 77 characters of full blocks (219) and
  // blanks spelling KEYLEXICONS in 5x5 letters from column 3.
  static const std::array<std::string, 5>& TitleLogo();
  // The title screen's version line, "Version 2.0", from the build's version.
  static std::string VersionLine();

  explicit Program(Console& console);

  // The whole run: start-up, title screen, main loop, and the cleared screen in
  // light grey on black at the end. Returns normally only at Esc on the menu.
  void Run();

  void ShowTitleScreen();
  void ShowMainMenu();
  // Waits for 1, 2 or Esc and returns it; every other key is ignored.
  std::string ReadMenuChoice();

  const Conversions& conversions() const { return conversions_; }

 private:
  Console& console_;
  Conversions conversions_;
};

}  // namespace keylex

#endif  // KEYLEX_SHELL_PROGRAM_H_
