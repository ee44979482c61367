// The two options of the main menu: a telephone number to the words its keys
// can spell (number entry, then the key selection screen), and a word to the
// number it dials.
#ifndef KEYLEX_CONVERT_CONVERSIONS_H_
#define KEYLEX_CONVERT_CONVERSIONS_H_

#include <string>

#include "console/console.h"
#include "convert/selection_screen.h"

namespace keylex {

class Conversions {
 public:
  explicit Conversions(Console& console);

  // Option 1: reads a number, refuses anything but digits and - . / among its
  // first 10 characters (back to the menu), then the key selection screen.
  void NumberToWord();
  // Option 2: reads a word and shows it above the number it dials.
  void WordToNumber();

  void ResetSelectionState() { selection_.ResetSelectionState(); }
  const SelectionScreen& selection() const { return selection_; }
  const std::string& entered_text() const { return EnteredText; }

 private:
  Console& console_;
  std::string EnteredText;
  SelectionScreen selection_;
};

}  // namespace keylex

#endif  // KEYLEX_CONVERT_CONVERSIONS_H_
