/*
 * Checks how a Polish text is cut into meanings and searched for one of them. meaning_list()
 * writes the meanings out with a line feed behind each, and has_meaning() answers for the uncut
 * text. The last test ties them together: on random texts has_meaning() must agree with
 * accepts_meaning() run on the list, so a change to the rules of one has to be made in the other.
 */
#include "console/meanings.hpp"

#include "console/answers.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/cp852.hpp"

namespace {

using namespace std::string_literals;

// Only the blank right in front of a capital becomes a line feed. With two blanks the first stays
// at the end of Kot, and a leading blank gives an empty first meaning.
TEST(MeaningList, SplitsAtEveryBlankInFrontOfACapital) {
    const struct {
        std::string polish;
        std::string list;
    } cases[] = {
        {"Kot Pies", "Kot\nPies\n"},
        {"Duży dom Mieszkanie"_cp852, "Duży dom\nMieszkanie\n"_cp852},
        {"Kot", "Kot\n"},
        {"", "\n"},
        {"Kot  Pies", "Kot \nPies\n"},
        {"Kot ", "Kot \n"},
        {" Kot", "\nKot\n"},
        // Polish capitals begin a meaning; small Polish letters and digits do not.
        {"Kot Łoś Żaba"_cp852, "Kot\nŁoś\nŻaba\n"_cp852},
        {"Kot łoś 2 koty"_cp852, "Kot łoś 2 koty\n"_cp852},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.polish);
        EXPECT_EQ(meaning_list(c.polish), c.list);
    }
}

TEST(MeaningList, EndsAtAZeroByte) {
    // The s suffix keeps the zero byte and Pies in the string; a plain literal would end at Kot
    // and prove nothing.
    EXPECT_EQ(meaning_list("Kot\0Pies"s), "Kot\n");
}

TEST(HasMeaning, FindsAWholeMeaningAnywhereInTheText) {
    // With " Kot", " Kota" and " Kotek" behind it the text is 63, 64 and 65 bytes long, which
    // tests the lengths on both sides of 64.
    const std::string long_start = "X" + std::string(58, 'x');  // 59 bytes
    const struct {
        std::string polish;
        std::string phrase;
        bool found;
    } cases[] = {
        {"Dom Budynek", "budynek", true},
        {"Dom Budynek", "dOM", true},
        {"Dom Budynek", "Dom Budynek", false},
        {"Dom budynek", "budynek", false},  // no capital behind the blank: one meaning
        {"Dom budynek", "dom budynek", true},
        {"Dom\nbudynek", "budynek", true},
        {"Dom ", "Dom", false},
        {"Dom Łoś"_cp852, "łoś"_cp852, false},
        {"Dom Łoś"_cp852, "Łoś"_cp852, true},
        {"Kot", "kot", true},
        {"dom Kot", "DOM", true},   // the first meaning may begin with a small letter
        {"Kot dom", "dom", false},  // a later one may not
        {"Kot", "Kota", false},
        {"Kot", "", false},
        {"", "", true},
        // Short and long texts, with the meaning at either end.
        {"Kotek Ab", "ab", true},
        {"Ab Kotek", "AB", true},
        {"Abcdefg H", "h", true},
        {long_start + " Kot", "kot", true},
        {long_start + " Kota", "kota", true},
        {long_start + " Kotek", "kotek", true},
        {long_start + " Kota", long_start, true},
        {long_start + " Kota", "ota", false},
        {"K" + std::string(63, 'a'), "k" + std::string(63, 'a'), true},
        {"K" + std::string(63, 'a'), "k" + std::string(62, 'a'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.polish + "|" + c.phrase);
        EXPECT_EQ(has_meaning(c.polish, c.phrase), c.found);
    }
}

TEST(HasMeaning, AgreesWithTheQuizOnTheMeaningList) {
    // Bytes that make and break meanings, in both cases, and a Polish pair.
    const std::string alphabet = " \nkKaA"s + "łŁ"_cp852;
    // The seed is fixed, so a failing round comes up again when the test is rerun.
    std::mt19937 random(20261215);
    const auto pick = [&](std::size_t low, std::size_t high) {
        return std::uniform_int_distribution<std::size_t>(low, high)(random);
    };
    for (int round = 0; round < 20000; ++round) {
        std::string polish;
        for (std::size_t i = pick(0, 80); i > 0; --i)
            polish += alphabet[pick(0, alphabet.size() - 1)];
        std::string phrase;
        if (pick(0, 1) == 0 && !polish.empty()) {
            // A piece of the text, so that many rounds find something.
            const std::size_t at = pick(0, polish.size() - 1);
            // The piece may be empty or start inside a meaning, so both answers occur.
            phrase = polish.substr(at, pick(0, polish.size() - at));
            if (pick(0, 1) == 0) {
                for (char& letter : phrase) {
                    // Only a to z are raised, as the comparison folds no Polish letters.
                    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
                }
            }
        } else {
            for (std::size_t i = pick(0, 4); i > 0; --i)
                phrase += alphabet[pick(0, alphabet.size() - 1)];
        }
        SCOPED_TRACE(polish + "|" + phrase);
        // ASSERT ends the test at the first disagreement, with the text and phrase in the trace.
        ASSERT_EQ(has_meaning(polish, phrase),
                  accepts_meaning(meaning_list(polish), phrase, false));
    }
}

}  // namespace
