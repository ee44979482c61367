// Options 1 and 2 of the main menu. Both are built out in their own changes;
// until then each leads straight back to the menu.
#include "convert/conversions.h"

namespace keylex {

Conversions::Conversions(Console& console) : console_(console), selection_(console, EnteredText) {}

void Conversions::NumberToWord() {}

void Conversions::WordToNumber() {}

}  // namespace keylex
