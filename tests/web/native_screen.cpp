// The native program's screen after a list of keys, for the browser tests to
// compare the page with: runs the program on the in-memory terminal and prints
// the screen as last shown, as JSON ({"rows": [25 strings], "attrs": [2000
// numbers], "cursor": [visible, row, column, halfBlock]}), when the keys run out.
// Each argument is one key by its keyboard-event name, with Shift+, Ctrl+ or
// Alt+ in front where held ("x", "Enter", "F2", "Shift+F1"); "type:TEXT" types
// TEXT.
#include <cstdio>
#include <string>
#include <string_view>

#include "console/console.h"
#include "platform/browser/dom_keys.h"
#include "platform/memory/memory_terminal.h"
#include "shell/program.h"
#include "tables/cp437.h"

namespace {

using namespace keylex;

bool ScriptKey(MemoryTerminal& terminal, std::string_view name) {
  if (name.starts_with("type:")) {
    terminal.Type(name.substr(5));
    return true;
  }
  DomModifiers mods;
  for (;;) {
    if (name.starts_with("Shift+")) {
      mods.shift = true;
    } else if (name.starts_with("Ctrl+")) {
      mods.ctrl = true;
    } else if (name.starts_with("Alt+")) {
      mods.alt = true;
    } else {
      break;
    }
    name.remove_prefix(name.find('+') + 1);
  }
  const std::optional<Key> key = KeyFromDom(name, "", mods);
  if (!key) return false;
  terminal.Press(*key);
  return true;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    if (c == '"' || c == '\\') out += '\\';
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

int main(int argc, char** argv) {
  MemoryTerminal terminal;
  for (int i = 1; i < argc; ++i) {
    if (!ScriptKey(terminal, argv[i])) {
      std::fprintf(stderr, "native_screen: no key named '%s'\n", argv[i]);
      return 2;
    }
  }
  Platform platform = terminal.MakePlatform();
  Console console(platform);
  try {
    Program program(console);
    program.Run();
  } catch (const ProgramEnd&) {
  } catch (const EndOfInput&) {
    // The keys ran out: the screen is the one they led to.
  }
  const TextScreen& shown = terminal.shown();
  std::string json = "{\"rows\": [";
  for (int row = 1; row <= kRows; ++row) {
    json += row > 1 ? ", \"" : "\"";
    for (int column = 1; column <= kColumns; ++column) {
      AppendUtf8(json, Cp437ToUnicode(shown.At(row, column).ch));
    }
    json += '"';
  }
  json += "], \"attrs\": [";
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      if (row > 1 || column > 1) json += ',';
      json += std::to_string(shown.At(row, column).attr);
    }
  }
  const CursorView& cursor = terminal.cursor();
  json += "], \"cursor\": [" + std::to_string(cursor.visible ? 1 : 0) + ", " +
          std::to_string(cursor.row) + ", " + std::to_string(cursor.column) + ", " +
          std::to_string(cursor.shape == CursorShape::kHalfBlock ? 1 : 0) + "]}\n";
  std::fputs(json.c_str(), stdout);
  return 0;
}
