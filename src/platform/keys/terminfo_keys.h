// The terminfo key capabilities that name keys of the PC keyboard, and the
// choice of which of the current terminal's strings go into the key table on
// top of the built-in sequences. Pure: the strings come from a look-up.
#ifndef KEYLEX_PLATFORM_KEYS_TERMINFO_KEYS_H_
#define KEYLEX_PLATFORM_KEYS_TERMINFO_KEYS_H_

#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "console/key.h"
#include "platform/keys/key_table.h"

namespace keylex {

struct TerminfoKeyName {
  const char* capname;  // "kf1", "kcuu1", "kLFT5" ...
  Key key;              // Key::NoCode() for keys without a PC code
};

// Every capability read, by the xterm numbering of function keys: kf13-kf24
// Shift, kf25-kf36 Ctrl, kf37-kf48 Ctrl+Shift (no code), kf49-kf60 Alt,
// kf61-kf63 Alt+Shift (no code).
std::span<const TerminfoKeyName> TerminfoKeyNames();

// The (bytes, key) pairs to add to `built_in`, given `lookup(capname)`, the
// terminal's string for a capability (empty when it has none). Only strings
// the built-in table does not know are taken: where both know a string, the
// built-in reading was chosen for the terminal family from what the terminals
// send, and terminfo is the one that is wrong (rxvt's and the vt220 entries'
// kf13 = `\e[25~` is Shift+F3, not Shift+F1). Also left out: strings that do
// not begin with Esc or are a lone Esc, which would take an ordinary
// character's byte.
std::vector<std::pair<std::string, Key>> TerminfoKeyStrings(
    const KeyTable& built_in, const std::function<std::string(const char*)>& lookup);

}  // namespace keylex

#endif  // KEYLEX_PLATFORM_KEYS_TERMINFO_KEYS_H_
