// Line input: the prompt, the line editor and the conversion of the line into
// its value. (The editor is built out in its own change; until then the line
// is read without editing keys.)
#include "console/console.h"

namespace keylex {

std::string Console::ReadPromptedLine(std::string_view prompt) {
  for (char c : prompt) screen_.PutCharacter(static_cast<std::uint8_t>(c), attribute_);
  std::string line;
  for (;;) {
    const Key key = ReadKey();
    if (key.IsCharacter('\r')) break;
    if (key.kind == KeyKind::kCharacter && key.code >= 32) {
      line += static_cast<char>(key.code);
      screen_.PutCharacter(key.code, attribute_);
    }
  }
  screen_.LineEnd(attribute_);
  return line;
}

}  // namespace keylex
