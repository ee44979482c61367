// The byte sequences that terminals send for the keys of the PC keyboard: a
// built-in table per terminal family (what real terminals send, whatever their
// terminfo says), with the terminfo strings of the current TERM added on top.
#ifndef KEYLEX_PLATFORM_KEYS_KEY_TABLE_H_
#define KEYLEX_PLATFORM_KEYS_KEY_TABLE_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/key.h"

namespace keylex {

// Families differ where two keys send the same bytes (rxvt's Shift+F1 and F11)
// or where one family's bytes mean another key elsewhere. kPlainXterm is
// TERM=xterm exactly, the default of both xterm and PuTTY: it reads PuTTY's
// bytes where no xterm sends them.
enum class TerminalFamily {
  kXterm,
  kPlainXterm,
  kRxvt,
  kLinuxConsole,
  kScreen,
  kTmux,
  kKonsole,
  kPutty,
};

// The family that a TERM value names ("rxvt-unicode-256color" -> kRxvt,
// "xterm" -> kPlainXterm, ...); other xterm-like, unknown or empty TERM
// values are kXterm.
TerminalFamily FamilyFromTerm(std::string_view term);

class KeyTable {
 public:
  // The built-in sequences for `family`. Under kPlainXterm and kPutty, `\eOD`
  // and `\eOC` are Ctrl+Left and Ctrl+Right (PuTTY's, with the cursor keys in
  // normal mode): the display must put the cursor keys in normal mode (the
  // terminal's rmkx) for plain Left and Right to come as `\e[D` `\e[C`.
  static KeyTable BuiltIn(TerminalFamily family);

  // Adds or replaces the key for `bytes` (terminfo strings of the current TERM
  // are added this way on top of the built-in table). Empty `bytes` are
  // ignored.
  void Add(std::string_view bytes, Key key);

  // The key that `bytes` sends exactly, if any.
  std::optional<Key> Find(std::string_view bytes) const;
  // True when `bytes` is the beginning of a longer sequence in the table.
  bool IsPrefix(std::string_view bytes) const;

 private:
  std::vector<std::pair<std::string, Key>> entries_;  // sorted by bytes
};

}  // namespace keylex

#endif  // KEYLEX_PLATFORM_KEYS_KEY_TABLE_H_
