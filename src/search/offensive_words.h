// Which spellings hold an offensive word: a table of offensive words and
// phrases compiled into the program (src/search/data), matched on whole words
// and their inflections, never on a word that merely holds one inside it.
#ifndef KEYLEX_SEARCH_OFFENSIVE_WORDS_H_
#define KEYLEX_SEARCH_OFFENSIVE_WORDS_H_

#include <cstdint>
#include <string_view>

namespace keylex {

// Whether a search offers the words IsOffensiveWord() finds.
enum class Offensive { kLeftOut, kIncluded };

// Whether `word` (folded: small letters a-z, as FoldEntry() keeps it) is an
// offensive word of the table or one of its forms, and neither one of the
// table's innocent words nor a form of one. The forms of a word: -s; -es
// after s, x, z, ch, sh and o; -ed, -er, -ers and -ing, added as they are
// (fucked), after a final e dropped (raped, raping) or after a doubled last
// consonant (shitting), and with k after a final c; -ies, -ied, -ier, -iers
// and -iest for a final y (pussies, sexier).
bool IsOffensiveWord(std::string_view word);

// Whether the text of a spelling (as BestSpellings() writes it, without the
// extension typed after it) holds an offensive phrase of the table: its words
// (its runs of capitals) one after another, with no kept digit between them,
// the last of them in any of its forms (BLOW-JOBS).
bool HoldsOffensivePhrase(std::string_view spelling);

// Whether it holds an offensive word or phrase.
bool HoldsOffensiveWords(std::string_view spelling);

// Whether `word` (folded) is the first word of an offensive phrase: a
// spelling without such a word holds no phrase.
bool BeginsOffensivePhrase(std::string_view word);

// A checksum of the table, which an index that marks its offensive words
// records: an index made with another table is of another format.
std::uint64_t OffensiveTableStamp();

}  // namespace keylex

#endif  // KEYLEX_SEARCH_OFFENSIVE_WORDS_H_
