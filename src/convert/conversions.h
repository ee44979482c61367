// The two options of the main menu: a telephone number to the words its keys
// can spell (number entry, then the key selection screen), and a word to the
// number it dials.
#ifndef KEYLEX_CONVERT_CONVERSIONS_H_
#define KEYLEX_CONVERT_CONVERSIONS_H_

#include <string>

#include "console/console.h"
#include "convert/selection_screen.h"

namespace keylex {

// Owns the text typed at either option and the selections of the key selection
// screen; both live as long as the object, so the selections made in one use of
// option 1 are the starting ones of the next.
class Conversions {
 public:
  // `console` must outlive the object.
  explicit Conversions(Console& console);

  Conversions(const Conversions&) = delete;
  Conversions& operator=(const Conversions&) = delete;

  // Option 1: reads a number, trims its trailing blanks and keeps its first 10
  // characters. Goes back at once, drawing nothing more, when that leaves
  // nothing or anything but digits and - . /; else removes the separators and
  // runs the key selection screen, which returns with the screen cleared.
  void NumberToWord();
  // Option 2: reads a word, upper-cases a-z, trims its trailing blanks and keeps
  // its first 10 characters; goes back at once when nothing is left. Else shows
  // the word and the number it dials in two framed boxes and waits for one key.
  // Returns with the colour at blinking light red on black.
  void WordToNumber();

  // Every selection to the first letter. Called once, at start-up.
  void ResetSelectionState() { selection_.ResetSelectionState(); }
  const SelectionScreen& selection() const { return selection_; }
  // What the last option read: the word after its cut, or the cleaned number.
  const std::string& entered_text() const { return EnteredText; }

 private:
  Console& console_;
  std::string EnteredText;
  SelectionScreen selection_;
};

}  // namespace keylex

#endif  // KEYLEX_CONVERT_CONVERSIONS_H_
