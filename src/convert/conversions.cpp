// Options 1 and 2 of the main menu: reading and checking what the user typed,
// and the word-to-number result screen.
#include "convert/conversions.h"

#include <algorithm>
#include <cstddef>

#include "tables/keypad_tables.h"

namespace keylex {
namespace {

constexpr std::size_t kMaxCharacters = 10;

// Only the bytes a to z change; codes 128 and above stay as they are.
void UpperCase(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  }
}

void TrimTrailingBlanks(std::string& text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
}

void KeepFirst(std::string& text, std::size_t count) {
  if (text.size() > count) text.resize(count);
}

// The bytes "-" to "9": the separators - . / and the digits.
bool IsNumberCharacter(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code >= '-' && code <= '9';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digit that dials a capital A to Z; any other character stands for itself.
std::string_view Dialled(const char& c) {
  if (c >= 'A' && c <= 'Z') return LetterDigitTable[c - 64];
  return std::string_view(&c, 1);
}

}  // namespace

Conversions::Conversions(Console& console) : console_(console), selection_(console, EnteredText) {}

void Conversions::NumberToWord() {
  console_.DrawHeader();
  console_.MoveCursor(5, 5);
  console_.WriteLine("Enter the telephone number (all numeric, up to 10 digits) that you");
  console_.MoveCursor(6, 5);
  EnteredText = console_.ReadPromptedLine("would like to convert to a KEYLEXICON: ");
  TrimTrailingBlanks(EnteredText);
  if (EnteredText.empty()) return;
  // The cut comes first: characters after the tenth are never examined.
  KeepFirst(EnteredText, kMaxCharacters);
  if (!std::all_of(EnteredText.begin(), EnteredText.end(), IsNumberCharacter)) return;

  console_.DrawHeader();
  std::erase_if(EnteredText, [](char c) { return !IsDigit(c); });
  selection_.RunSelectionScreen();
}

void Conversions::WordToNumber() {
  console_.DrawHeader();
  console_.MoveCursor(5);
  console_.WriteLine("     Enter the KEYLEXICON to convert to a");
  EnteredText = console_.ReadPromptedLine("     telephone number (max. 10 characters): ");
  UpperCase(EnteredText);
  TrimTrailingBlanks(EnteredText);
  if (EnteredText.empty()) return;
  // The cut comes after the trim, so a word may end in its tenth character, a blank.
  KeepFirst(EnteredText, kMaxCharacters);
  const int width = static_cast<int>(EnteredText.size());

  console_.SetColour(14, 0);
  console_.DrawDoubleBox(9, 29, width);
  console_.SetColour(9, 0);
  console_.MoveCursor(10, 30);
  console_.WriteLine(EnteredText);

  console_.MoveCursor(13, 31);
  console_.SetColour(10, 0);
  console_.WriteLine("is...");

  console_.SetColour(14, 0);
  console_.DrawDoubleBox(15, 29, width);
  console_.SetColour(28, 0);
  console_.MoveCursor(16, 30);
  for (const char& c : EnteredText) console_.WriteText(Dialled(c));

  console_.WaitKey();
}

}  // namespace keylex
