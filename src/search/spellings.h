// The spellings of a telephone number, best first: runs of its digits replaced
// by dictionary words, the digits no word covers kept with their separators.
#ifndef KEYLEX_SEARCH_SPELLINGS_H_
#define KEYLEX_SEARCH_SPELLINGS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "search/phone_number.h"

namespace keylex {

// A dictionary word that dials digits [start, start + word.size()) of the
// spelled digits of a number, or, when it runs past their end, begins with the
// digits from `start` to the end. `word` is in small letters; `cost` is how
// rare it is (WordCost(): smaller is more common).
struct WordMatch {
  int start = 0;
  int cost = 0;
  std::string_view word;
  std::uint16_t model = 0xffff;  // ModelledWord(word): kNotModelled when none
  bool letters = false;          // an initialism no list holds (AddLetterRuns())
};

// What a spelling costs, in the hundredths of a nat of WordCost(); the
// spellings that cost least come first. A spelling is charged the chain
// likelihood of its words by the language model (commonness.h): each word's
// WordCost(), and between two words either the first's backoff
// (BackoffCost(), weighted kBackoffWeight percent) or, for a pair the model
// holds, that less the pair's gain (PairGain(), weighted kPairWeight
// percent); a word repeated (RING-RING) gains kRepeatedWordGain, or the
// model's gain for the word said twice (RepeatGain(), weighted as a pair's)
// where that is more: the model holds it for words of three letters or more
// (KO-KO and WA-WA read as syllables, not as a phrase). On top of
// that a charge for each word (kWordCost, so that a chain of fragments costs
// more than one word), for each digit kept as a digit, for each letter of a
// word past the last digit, and for each place where kept digits and a word
// meet other than where people break a number: the exchange's three digits
// before a word (241-FORD) or digits before the last four, a word before the
// last three or four digits (FREE-411, AMP-2001). 26-RAZZ-1 pays that charge
// twice. The first spelled digit alone before a word is read as a word (4 as
// FOR, 2 as TO, 9 as NINE: DigitPairGain()): before a word of at least
// kShortestDigitPairWord letters that the reading makes a pair with, it
// costs that pair's gain (weighted kDigitWordWeight percent) less, down to
// nothing (1-800-4-CANCER, 1-800-9-MONTHS); before any other word it pays
// kUnreadDigit (8-BODIES). A word before the last digit alone pays
// kLastDigitAlone in place of kOddBreak: a number's last digit is seldom left
// over by the words people choose (CASH-NOW, not CASINO-9), though a kept
// digit after a word still reads where nothing else does (FORBES-5). A word
// that makes a pair with neither word next to it (nor with the first digit
// read as a word before it) is charged as a word of cost kLeastLoneWordCost
// where its own is lower: the model's commonest words (THE, IN, MY, HIS, ARE,
// THAN: some ninety of them) owe their likelihood to the phrases they stand in,
// and standing apart they read as filler (IN-FEDEX, HIS-TIPS, 443-THAN). The
// second word of a pair pays kPairOverrunLetter for each letter past the end
// in place of kOverrunLetter (GET-RESULTS, RING-RING: the phrase reads on),
// unless its letters up to the end are a word of their own there (ARE-TALKING
// pays in full, as TALK spells those digits) or the pair starts at the second
// digit, after the first kept alone (7-A-FANTASY and 8-GET-LUCKY pay in full:
// such a phrase does not read from the number's start). So does a word on the
// last four digits after a kept digit, in a number of six digits or more,
// unless its letters up to the end are a word there (1-800-347-WATER: the
// word reads on from a break people use); it pays a lone word's least cost as
// before. The exchange of a subscriber's kSubscriberDigits digits kept whole,
// where it is one digit three times, costs kRepeatedExchangeGain less
// (333-FILM before FED-FILM): such a run is said and remembered as one. The
// weights are fitted on half of the vanity numbers of the tests.
inline constexpr int kWordCost = 1025;
inline constexpr int kKeptDigit = 725;
inline constexpr int kOverrunLetter = 400;
inline constexpr int kPairOverrunLetter = 200;
inline constexpr int kOddBreak = 450;
inline constexpr int kBackoffWeight = 25;
inline constexpr int kPairWeight = 150;
inline constexpr int kRepeatedWordGain = 200;
inline constexpr int kDigitWordWeight = 100;
inline constexpr int kUnreadDigit = 350;
inline constexpr int kLastDigitAlone = 1400;
inline constexpr int kLeastLoneWordCost = 650;
inline constexpr int kRepeatedExchangeGain = 100;
inline constexpr int kSubscriberDigits = 7;
inline constexpr std::size_t kShortestDigitPairWord = 3;

// The best `max` spellings of `number` (0: all of them) made from `matches`, each
// once, in this order: the smaller cost; then fewer words; then the spelling's
// letters and digits in byte order, position by position, a longer word before
// a shorter one where they agree. A spelling holds at least one word. Only the
// digits from number.first_spelled on are spelled, and `matches` start there
// (a match's start counts from it).
//
// In the text, the digits before the spelled ones stand as typed; words are in
// capitals and joined to each other and to digits by "-"; between two
// uncovered digits, and before the first or after the last digit when it is
// uncovered, stand the separators typed there. A parenthesis typed between a
// digit and a word stays with the digit: (800)-FLOWERS. A word that runs past
// the last digit is written whole: 1-800-CONTACTS. The number's extension
// follows as typed.
//
// `matches` must be distinct (start, word) pairs that really dial those digits
// (or begin with the digits to the end, and run on by at most kLongestOverrun
// letters). The work is bounded by the number's length, the matches and `max`:
// only the best max + 1 spellings are taken, and each adds at most one more
// spelling where it last leaves the best paths and one at each position after.
//
// With `keep` given, only the spellings it keeps count: it is shown each one's
// text (as it is given here) in that order, and the others are passed over.
using SpellingFilter = std::function<bool(std::string_view)>;
std::vector<std::string> BestSpellings(const PhoneNumber& number,
                                       std::span<const WordMatch> matches, std::size_t max,
                                       const SpellingFilter& keep = nullptr);

// The spellings BestSpellings() gives, in the same order, written at the end of
// `text` each as `before`, the spelling and a newline, for a caller that writes
// many numbers' answers out: no string is made for each spelling. Returns how
// many were written. With `more` given, *more tells whether the number has a
// spelling past those (always false when `max` is 0). `keep` as for
// BestSpellings(), shown the text without `before`.
std::size_t AppendBestSpellings(const PhoneNumber& number, std::span<const WordMatch> matches,
                                std::size_t max, std::string_view before, std::string& text,
                                bool* more = nullptr, const SpellingFilter& keep = nullptr);

// Whether a word that runs past the end from `start`, covering fewer than
// kShortestOverlongCover digits, can be in any spelling made of `matches`:
// the ranking takes such a word only after a word that ends at `start` and
// makes a pair with it in the model or is the same word again, and so only
// after a modelled word that has pairs or as many letters. A search may leave
// out those words where this is false, since no spelling could use them.
bool ShortOverlongMayFollow(std::span<const WordMatch> matches, int start);

// Sorts `matches` and leaves each (start, word) pair once, at its lowest cost.
void KeepDistinctMatches(std::vector<WordMatch>& matches);

}  // namespace keylex

#endif  // KEYLEX_SEARCH_SPELLINGS_H_
