// Drives the real program in a pseudo-terminal rendered by libvterm through
// its main screens and writes each one as an SVG picture, for the README.
// Usage: keylex_screenshots PROGRAM OUTPUT_DIR
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "harness/screen.h"
#include "harness/terminal_session.h"
#include "screen_svg.h"

namespace keylex {
namespace {

using e2e::Millis;

// The picture of what the emulator shows now. Cells with the terminal's
// default colours count as light grey on black, the colours the program
// always sets; bold on an eight-colour foreground is its bright form.
ScreenPicture Capture(const e2e::Screen& screen) {
  if (screen.rows() != 25 || screen.columns() != 80) {
    throw std::runtime_error("the emulated terminal is not 80x25");
  }
  ScreenPicture picture;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      PictureCell& cell = picture[row - 1][column - 1];
      const char32_t glyph = screen.CharAt(row, column);
      cell.glyph = glyph == 0xFFFF ? U' ' : glyph;
      int foreground = screen.ForegroundPc(row, column);
      const int background = screen.BackgroundPc(row, column);
      if (foreground < 0) foreground = 7;
      if (screen.Bold(row, column) && foreground < 8) foreground += 8;
      cell.foreground = foreground;
      cell.background = background < 0 ? 0 : background;
      cell.blink = screen.Blink(row, column);
    }
  }
  return picture;
}

void Check(const ::testing::AssertionResult& result) {
  if (!result) throw std::runtime_error(result.message());
}

class Shooter {
 public:
  explicit Shooter(std::filesystem::path directory) : directory_(std::move(directory)) {}

  void Save(const e2e::Screen& screen, const std::string& name, const std::string& title) {
    const std::filesystem::path path = directory_ / (name + ".svg");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << RenderScreenSvg(Capture(screen), title);
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
    std::printf("%s\n", path.c_str());
  }

 private:
  std::filesystem::path directory_;
};

void Run(const std::string& program, const std::filesystem::path& directory) {
  std::filesystem::create_directories(directory);
  Shooter shooter(directory);
  e2e::SessionOptions options;
  options.argv = {program};
  e2e::TerminalSession session(options);

  // The title cycles through the colours; show it in light cyan when a frame
  // in that colour can be caught, else in whatever colour it stands.
  // The title never stops writing, so the screen is sampled rather than
  // waited on.
  Check(session.WaitForText(24, 30, "Press a key to begin..."));
  const auto give_up = std::chrono::steady_clock::now() + Millis(3000);
  auto logo_in_light_cyan = [](const e2e::Screen& screen) {
    for (int row = 8; row <= 12; ++row) {
      for (int column = 1; column <= 77; ++column) {
        if (screen.CharAt(row, column) != U' ' && screen.ForegroundPc(row, column) != 11) {
          return false;
        }
      }
    }
    return true;
  };
  e2e::Screen title = session.Snapshot();
  while (!logo_in_light_cyan(title) && std::chrono::steady_clock::now() < give_up) {
    title = session.Snapshot();
  }
  shooter.Save(title, "title", "KEYLEXICONS: the title screen");

  session.Send("x");
  Check(session.WaitForText(19, 15, "    (I'm done now!)"));
  Check(session.WaitSettled());
  shooter.Save(session.Snapshot(), "menu", "KEYLEXICONS: the main menu");

  // Option 2 with the menu's own example.
  session.Send("2");
  Check(session.WaitForText(6, 1, "     telephone number (max. 10 characters): "));
  session.Send("muffins\r");
  Check(session.WaitForText(16, 30, "6833467"));
  Check(session.WaitSettled());
  shooter.Save(session.Snapshot(), "word-to-number", "KEYLEXICONS: option 2, MUFFINS dials 6833467");

  // Option 1 with that number, choosing the letters back to MUFFINS: every
  // position starts at its first letter (M T D D G M P).
  session.Send("x");
  Check(session.WaitForText(19, 15, "    (I'm done now!)"));
  session.Send("1");
  Check(session.WaitForText(6, 5, "would like to convert to a KEYLEXICON: "));
  session.Send("683-3467\r");
  Check(session.WaitForText(23, 8, "Press ENTER or ESC when finished."));
  for (const char* key : {"F2", "F3", "F3", "F4", "F4", "F5", "F5", "F6", "F7", "F7"}) {
    session.SendKey(key);
  }
  Check(session.WaitForText(6, 47, "MUFFINS"));
  Check(session.WaitSettled());
  shooter.Save(session.Snapshot(), "key-selection", "KEYLEXICONS: option 1, the key selection screen");

  session.SendKey("Esc");
  Check(session.WaitForText(19, 15, "    (I'm done now!)"));
  session.SendKey("Esc");
  const auto status = session.WaitExit();
  if (!status || status->signalled || status->value != 0) {
    throw std::runtime_error("the program did not end with status 0 after Esc");
  }
}

}  // namespace
}  // namespace keylex

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s PROGRAM OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  try {
    keylex::Run(argv[1], argv[2]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "keylex_screenshots: %s\n", error.what());
    return 1;
  }
  return 0;
}
