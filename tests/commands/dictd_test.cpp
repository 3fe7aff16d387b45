/*
 * Runs the functions that turn a dictd dictionary into entries, on definitions written out as
 * literals, so no installed dictionary is read. The first tests take single steps: picking the
 * translations out of a definition, choosing the headword and decoding a base 64 number. The last
 * two hand whole lists of keys and definitions to dictd_entries and look at the merged entries,
 * the count of skipped ones and the cut of a long Polish text.
 */
#include "commands/dictd.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen_test.hpp"

namespace {

using Texts = std::vector<std::string>;

struct DefinitionCase {
    const char* name;
    const char* definition;
    // Compared as a whole vector, so order and number count: a gloss let through fails the case
    // just as a lost word does.
    Texts translations;
};

// A case shows as its name in the test's listing, not as the bytes of its struct.
void PrintTo(const DefinitionCase& c, std::ostream* os) {
    *os << c.name;
}

class DictdTranslations : public ::testing::TestWithParam<DefinitionCase> {};

TEST_P(DictdTranslations, KeepOnlyThePolishTranslations) {
    EXPECT_EQ(commands::dictd_translations(GetParam().definition), GetParam().translations);
}

// Definitions laid out as the FreeDict English-Polish dictionary lays them out.
INSTANTIATE_TEST_SUITE_P(
    Table, DictdTranslations,
    ::testing::Values(
        DefinitionCase{"Plain", "cat /kæt/ <N>\n  kot\n", {"kot"}},
        DefinitionCase{"SensesGlossesAndPhrase",
                       "house\nI.  <N> 1.  budynek, dom\n 2.  [książek]  wydawnictwo\n"
                       "II.  <V> 1.  mieścić\n 2.  be housed (be V: :housed)\n - mieszkać\n",
                       {"budynek", "dom", "wydawnictwo", "mieścić"}},
        DefinitionCase{"ParenthesisedGlossesAndGlossInside",
                       "trace\nI.  <V> 1.  odbijać  [przez kalkę] , kopiować\n"
                       " 2.  uchodzić (for - za)  (as - za)\n",
                       {"odbijać", "kopiować", "uchodzić"}},
        DefinitionCase{"SubEntriesEndAtTheNextRomanNumber",
                       "set /set/\nI.  <V> 1.  stawiać\nII.  <V Phras>set against  1.  "
                       "kontrastować\n 2.  różnić, kłócić\nIII.  <N Comp>set square   ekierka\n"
                       "IV.  <N> 1.  [sport]  set\n",
                       {"stawiać", "set"}},
        DefinitionCase{"PhraseWithItsTranslationOnOneLine",
                       "fortune\nI.  good fortune  pomyślność\nII.  <N> 1. fortunes  los\n"
                       " 2.  fortuna\n",
                       {"fortuna"}},
        DefinitionCase{"SenseLettersExamplesAndCrossReferences",
                       "AA /x/\nI.\n   See also: {Alcoholics Anonymous}\n  Anonimowi Alkoholicy\n"
                       "II.  [GRAM]  1.  a. że\n b.\n      \"I knew that he lied\"  - Wiedziałem\n",
                       {"Anonimowi Alkoholicy", "że"}}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(DictdHeadword, IsTheVariantOfTheFirstLineThatTheIndexKeyStandsFor) {
    // The key matches the second of the two variants in front of the pronunciation, so taking the
    // first one would fail here.
    EXPECT_EQ(
        commands::dictd_headword("favourable, favorable /x/ <Adj>\n  korzystny\n", "favorable"),
        "favorable");
    // The key lacks the hyphen, but the headword must keep it. The next check does the same for a
    // capital and a full stop.
    EXPECT_EQ(commands::dictd_headword("make-up /x/ <N>\n  makijaż\n", "makeup"), "make-up");
    EXPECT_EQ(commands::dictd_headword("Mr.\n  Pan\n", "mr"), "Mr.");
    // An empty first line offers no variant, so the key itself is the answer.
    EXPECT_EQ(commands::dictd_headword("\n  nic\n", "key"), "key");
}

TEST(DictdNumber, ReadsBase64DigitsMostSignificantFirst) {
    EXPECT_EQ(commands::dictd_number("A"), 0u);
    // B is 1, S is 18 and E is 4, so the value is 4096 + 1152 + 4 = 5252.
    EXPECT_EQ(commands::dictd_number("BSE"), 1 * 4096u + 18 * 64u + 4u);
    EXPECT_EQ(commands::dictd_number("/"), 63u);
    // An empty text gives no value at all, which differs from the 0 that "A" gives.
    EXPECT_FALSE(commands::dictd_number(""));
    EXPECT_FALSE(commands::dictd_number("B-E"));
    EXPECT_FALSE(commands::dictd_number("AAAAAAAAA"));  // past what any file needs
}

TEST(DictdEntries, MergeHeadwordsEqualIgnoringCaseAndDropMeaningsThatCannotBeAnswers) {
    const std::string long_meaning(32, 'x');
    const std::vector<commands::DictdDefinition> definitions{
        {"dog", "dog\n  pies, pies\n"},
        {"dog", "Dog\n  [slang]  kumpel; " + long_meaning + ", café, Pies\n"},
        {"vistula", "Vistula <N>\n  the Vistula (:the :vistula)\n - Wisła\n"},
        {"thirtytwo", std::string(32, 'w') + "\n  słowo\n"},
    };
    // The two dog definitions become one entry. The repeated pies, in either case, counts once,
    // the gloss in brackets goes, and the 32-letter meaning and café are dropped, which leaves
    // Pies and Kumpel.
    const auto result = commands::dictd_entries(definitions);
    ASSERT_EQ(result.entries.size(), 1u);
    EXPECT_EQ(test::utf8(result.entries[0].english), "Dog");
    EXPECT_EQ(test::utf8(result.entries[0].polish), "Pies Kumpel");
    EXPECT_EQ(result.skipped, 2u);  // Vistula keeps no meaning; the long headword cannot be typed
}

TEST(DictdEntries, CutThePolishTextAtAMeaningBoundary) {
    std::string senses;
    // Each meaning is a different letter repeated, so none is dropped as a duplicate, and 26 of
    // them far exceed the limit.
    for (char letter = 'a'; letter <= 'z'; ++letter) senses += " " + std::string(20, letter) + ",";
    const auto result = commands::dictd_entries({{"many", "many\n " + senses + "\n"}});
    ASSERT_EQ(result.entries.size(), 1u);
    // Twelve meanings of 20 letters and their blanks fill 251 characters; a thirteenth would
    // pass 254.
    EXPECT_EQ(result.entries[0].polish.size(), 12u * 21 - 1);
    // Eleven meanings with their blanks take 11 * 21 = 231 characters, so the twelfth, made of l,
    // starts there and must be whole.
    EXPECT_EQ(result.entries[0].polish.substr(231), "L" + std::string(19, 'l'));
}

}  // namespace
