// The browser port's key decoding: a keyboard event of the page (its `key` and
// `code` strings and the modifiers held) as the PC key it stands for. Pure, so
// that it is tested natively; the page hands every keydown to it.
#ifndef KEYLEX_PLATFORM_BROWSER_DOM_KEYS_H_
#define KEYLEX_PLATFORM_BROWSER_DOM_KEYS_H_

#include <optional>
#include <string_view>

#include "console/key.h"

namespace keylex {

struct DomModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
};

// The PC key of a keydown whose KeyboardEvent.key is `key` (UTF-8) and whose
// KeyboardEvent.code is `code`. std::nullopt for an event that is no key press
// of its own (a modifier pressed alone, a key of an input method still
// composing); Key::NoCode() for a key that has no PC code (Shift+Up, a
// character outside code page 437, Meta with anything). Ctrl+Break (`Cancel`)
// is the break key; Ctrl+C is the character 3, as on the PC keyboard.
std::optional<Key> KeyFromDom(std::string_view key, std::string_view code, DomModifiers mods);

}  // namespace keylex

#endif  // KEYLEX_PLATFORM_BROWSER_DOM_KEYS_H_
