// How common a word is, and how much likelier two words are together, as the
// costs the ranking adds up: the surprise of meeting a word in running text,
// in hundredths of a nat (smaller is more common), from a trigram language
// model of US English built into the program.
#ifndef KEYLEX_SEARCH_COMMONNESS_H_
#define KEYLEX_SEARCH_COMMONNESS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace keylex {

// The number of a word in the model's table; kNotModelled for a word the model
// does not hold.
inline constexpr std::uint16_t kNotModelled = 0xffff;
std::uint16_t ModelledWord(std::string_view word);

// The cost of `word` (small letters a-z) found in a list of size level
// `level` (scowl's 10 to 95, 0 for a list without levels). A word the model
// holds costs -ln P(word); any other word costs UncountedWordCost(level). An
// initialism (an initialism level, EntryLevel()) costs InitialismCost(), a
// little less where the model holds it as a word (CDC, FBI: a name said as
// one), or what the model gives it as a word where that is less.
std::uint16_t WordCost(std::string_view word, int level);

// WordCost() of `word`, whose ModelledWord() is `id`: for a caller that
// wants both, with one look-up.
std::uint16_t CostOf(std::uint16_t id, std::string_view word, int level);

// The cost of a word the model does not hold, at `level`: more than a word it
// holds rarely, the more the rarer its level.
std::uint16_t UncountedWordCost(int level);

// What the model charges for a word after word `first` when it holds no pair
// of the two (its backoff): -ln of the backoff weight, which may be below 0.
int BackoffCost(std::uint16_t first);

// How much less the pair `first` `second` costs by the model than by backing
// off (BackoffCost(first) + the second's own cost - the cost of the second
// after the first); 0 for a pair the table does not keep. The table keeps the
// pairs that gain markedly and are likely as phrases.
int PairGain(std::uint16_t first, std::uint16_t second);

// How much less word `word` said twice (RING RING) costs by the model than by
// backing off, as PairGain() would give it, for the words of three letters
// or more whatever their commonness; 0 for a word the model does not hold
// said twice, for shorter words and for kNotModelled.
int RepeatGain(std::uint16_t word);

// False for most pairs the table does not keep, true for all that it keeps:
// a quick look before PairGain().
bool MayPair(std::uint16_t first, std::uint16_t second);

// The pairs the table keeps with `first` before: their second words, sorted,
// and their gains; none for kNotModelled. For a caller that looks up many
// second words after one first word.
struct PairList {
  const std::uint16_t* seconds = nullptr;
  const std::uint8_t* gains = nullptr;  // in eights: GainOf() scales them
  std::size_t size = 0;
  int GainOf(std::uint16_t second) const;
};
PairList PairsOf(std::uint16_t first);

// Where a PairList stands among the table's pairs, in a few bytes, for a
// caller that keeps many of them: PairsAt(PlaceOf(list)) is `list`.
struct PairPlace {
  std::uint32_t at = 0;
  std::uint32_t size = 0;
};
PairPlace PlaceOf(const PairList& pairs);
PairList PairsAt(PairPlace place);

// How much less word `second` costs after the digit `digit` ('0' to '9')
// read as a word (4 as FOR or FOUR, 2 as TO, TOO or TWO, 8 as ATE or EIGHT,
// 9 as NINE ...) than by backing off: the best PairGain() of its readings; 0
// for a digit with none and for kNotModelled.
int DigitPairGain(char digit, std::uint16_t second);

// What letter `letter` (a-z) costs in an initialism: -ln of its share of
// the letters of the initialisms of the default lists (learnt with the
// tables), in hundredths of a nat.
int InitialismLetterCost(char letter);

// What an initialism of a list of initialism level `level` costs: the
// level's UncountedWordCost(), more or less by a tenth of how far its
// LetterChainCost() is above or below the middle one of the lists'
// initialisms of as many letters (CDC, IBM and USA are said more than ADC,
// AEC and AFB, which cost alike by their level alone).
std::uint16_t InitialismCost(std::string_view letters, int level);

// What the model charges for `letters` (small letters a-z) said one by one,
// as its transcripts write an initialism (I B M): each letter's cost after
// the two before it, with the model's backoff, in hundredths of a nat.
int LetterChainCost(std::string_view letters);

// A stamp of the tables and of the costs of the words they lack
// (UncountedWordCost()): what keeps costs made with them (an index file)
// names it, so that a program that prices words otherwise does not take
// them.
std::uint64_t WordCostsStamp();

}  // namespace keylex

#endif  // KEYLEX_SEARCH_COMMONNESS_H_
