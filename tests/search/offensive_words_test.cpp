// The offensive-word matcher on the table built into the program: whole words
// and their forms, never a word that merely holds one, the innocent words the
// rules would reach, and phrases on consecutive words of a spelling.
#include "search/offensive_words.h"

#include <gtest/gtest.h>

#include <string_view>

namespace keylex {
namespace {

TEST(OffensiveWordsTest, WholeWordsAndTheirFormsOnly) {
  const struct {
    std::string_view word;
    bool offensive;
  } cases[] = {
      // Of the vendored list, and of ours (KKK is not in the vendored one).
      {"kkk", true},
      {"fuck", true},
      {"nazi", true},
      // Their forms: -s, -es, -ed, -er, -ers, -ing, a final e dropped, a
      // doubled consonant, -ies and -ier for a final y.
      {"kkks", true},
      {"nazis", true},
      {"bitches", true},
      {"fucked", true},
      {"fucker", true},
      {"fuckers", true},
      {"fucking", true},
      {"raped", true},
      {"raping", true},
      {"shitting", true},
      {"pussies", true},
      {"sexier", true},
      // Words that merely hold one, or end as a form of one would.
      {"class", false},
      {"assassin", false},
      {"cocktail", false},
      {"button", false},
      {"scunthorpe", false},
      {"kkkk", false},
      {"bitchy", false},
      {"spiced", false},  // a final c takes a k: no form of spic
      {"buttes", false},  // -es only after s, x, z, ch, sh and o
      // The innocent words the rules would reach, and their own forms.
      {"butter", false},
      {"buttered", false},
      {"scatter", false},
      {"scattering", false},
      {"titter", false},
      // Ordinary words, and no word at all.
      {"flowers", false},
      {"a", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.offensive, IsOffensiveWord(c.word)) << c.word;
  }
}

TEST(OffensiveWordsTest, PhrasesAreConsecutiveWordsOfASpelling) {
  const struct {
    std::string_view spelling;
    bool phrase, words;
  } cases[] = {
      {"1-800-BLOW-JOB", true, true},
      {"BLOW-JOBS", true, true},            // the last word in any of its forms
      {"(800)-BLOW-JOB-4", true, true},
      {"BLOW-2-JOB", false, false},         // a kept digit between: no phrase
      {"BLOWS-JOB", false, false},          // only the last word is inflected
      {"JOB-BLOW", false, false},
      {"TONGUE-IN-A-CUP", true, true},      // a phrase of one-letter words too
      {"212-KKK-1234", false, true},
      {"1-800-FLOWERS", false, false},
      {"GRASS-CLASS", false, false},
      {"555-BUTTER", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.phrase, HoldsOffensivePhrase(c.spelling)) << c.spelling;
    EXPECT_EQ(c.words, HoldsOffensiveWords(c.spelling)) << c.spelling;
  }
  // The words the search marks so that a spelling without them is not looked
  // at: only a phrase's first word, as it stands.
  EXPECT_TRUE(BeginsOffensivePhrase("blow"));
  EXPECT_TRUE(BeginsOffensivePhrase("tongue"));
  EXPECT_FALSE(BeginsOffensivePhrase("job"));
  EXPECT_FALSE(BeginsOffensivePhrase("blows"));
  EXPECT_FALSE(BeginsOffensivePhrase("b"));
  EXPECT_FALSE(BeginsOffensivePhrase(""));
}

}  // namespace
}  // namespace keylex
