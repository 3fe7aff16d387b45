#include "console/meanings.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "platform/cp852.hpp"

namespace {

using namespace std::string_literals;

std::string meaning_list(const std::string& polish) {
    char buffer[256] = {};
    std::strcpy(buffer, polish.c_str());
    Spacjuj(buffer);
    return buffer;
}

TEST(Spacjuj, SplitsAtEveryBlankInFrontOfACapital) {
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

TEST(Spacjuj, AListOfTheLongestTextFillsTheQuizBuffer) {
    char buffer[256] = {};
    std::memset(buffer, 'a', 254);
    Spacjuj(buffer);
    EXPECT_EQ(std::strlen(buffer), 255u);
    EXPECT_EQ(buffer[254], '\n');
}

TEST(AddChar, AppendsAndTerminates) {
    char text[8] = "ab\0xyz";
    addChar(text, 'c');
    EXPECT_STREQ(text, "abc");
    char empty[2] = {'q', 'q'};
    empty[0] = '\0';
    addChar(empty, 'x');
    EXPECT_STREQ(empty, "x");
}

TEST(Szukaj, MatchesWholeItemsWithoutInflection) {
    const struct {
        const char* list;
        const char* phrase;
        bool found;
    } cases[] = {
        {"Dom\nBudynek\n", "Dom", true},
        {"Dom\nBudynek\n", "budynek", true},
        {"Dom\nBudynek\n", "Do", false},
        {"Dom\nBudynek\n", "Domy", false},
        {"Dom rodzinny\n", "Dom", false},
        {"Dom rodzinny\n", "dom RODZINNY", true},
        // A meaning that ends with a blank keeps it.
        {"Kot \nPies\n", "Kot", false},
        {"Kot \nPies\n", "Kot ", true},
        // Polish letters are compared as they are, never folded.
        {"Łoś\n"_cp852, "łoś"_cp852, false},
        {"Łoś\n"_cp852, "ŁOŚ"_cp852, false},
        {"Łoś\n"_cp852, "Łoś"_cp852, true},
        // Empty items, empty lists, text behind the last line feed.
        {"\n", "", true},
        {"\n", "a", false},
        {"Kot\n", "", false},
        {"", "", false},
        {"Kot", "Kot", false},
        {"Kot\nPies", "Pies", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + "|" + c.phrase);
        EXPECT_EQ(Szukaj(c.list, c.phrase, false), c.found);
    }
}

TEST(HasMeaning, FindsAWholeMeaningAnywhereInTheText) {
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

TEST(HasMeaning, AgreesWithSzukajOnTheMeaningList) {
    // Bytes that make and break meanings, in both cases, and a Polish pair.
    const std::string alphabet = " \nkKaA"s + "łŁ"_cp852;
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
            phrase = polish.substr(at, pick(0, polish.size() - at));
            if (pick(0, 1) == 0) {
                for (char& letter : phrase) {
                    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
                }
            }
        } else {
            for (std::size_t i = pick(0, 4); i > 0; --i)
                phrase += alphabet[pick(0, alphabet.size() - 1)];
        }
        SCOPED_TRACE(polish + "|" + phrase);
        ASSERT_EQ(has_meaning(polish, phrase),
                  Szukaj(meaning_list(polish).c_str(), phrase.c_str(), false));
    }
}

TEST(Szukaj, WithInflectionComparesAShortenedPrefixOfTheItem) {
    const struct {
        const char* item;
        const char* phrase;
        bool found;
    } cases[] = {
        // L up to 3: the whole item, the phrase may go on.
        {"Kot", "Kotem", true},
        {"Kot", "Ko", false},
        {"Ab", "ab", true},
        // An empty item matches every phrase; an empty phrase only an empty item.
        {"", "Cokolwiek", true},
        {"Kot", "", false},
        // 4 and 5 letters: 3 compared; 6 letters: 4.
        {"Pies", "Psa", false},
        {"Pies", "Pie", true},
        {"Domek", "Domy", true},
        {"Domek", "Do", false},
        {"Kwiaty", "Kwiatami", true},
        {"Kwiaty", "Kwia", true},
        {"Kwiaty", "Kwi", false},
        {"Kwiaty", "Kwit", false},
        // 7 letters and more: L - 3.
        {"Budynek", "Budynki", true},
        {"Budynek", "Budy", true},
        {"Budynek", "Bud", false},
        {"Mieszkanie", "mieszkaniem", true},
        {"Mieszkanie", "Mieszka", true},
        {"Mieszkanie", "Mieszk", false},
        // Case folds for A to Z only.
        {"żaba"_cp852, "Żabą"_cp852, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + "|" + c.phrase);
        const std::string list = std::string(c.item) + "\n";
        EXPECT_EQ(Szukaj(list.c_str(), c.phrase, true), c.found);
    }
    EXPECT_TRUE(Szukaj("Kot\nBudynek\n", "budynkiem", true));
    EXPECT_FALSE(Szukaj("", "", true));
}

TEST(Szukaj, ItemsLongerThanAnyBufferAreComparedWhole) {
    const std::string item(600, 'a');
    const std::string list = "Kot\n" + item + "\n";
    EXPECT_TRUE(Szukaj(list.c_str(), item.c_str(), false));
    EXPECT_FALSE(Szukaj(list.c_str(), (item + "b").c_str(), false));
}

TEST(InneZnaczenie2, SplitsAtTheFirstSeparator) {
    char source[32] = "Moje/a/b.dat";
    char destination[32] = "old";
    Inne_znaczenie2(true, '/', source, destination, sizeof destination);
    EXPECT_STREQ(source, "Moje");
    EXPECT_STREQ(destination, "a/b.dat");

    char kept[32] = "Moje\\a.dat";
    Inne_znaczenie2(false, '\\', kept, destination, sizeof destination);
    EXPECT_STREQ(kept, "Moje");
    EXPECT_STREQ(destination, "\\a.dat");
}

TEST(InneZnaczenie2, WithoutASeparatorTheDestinationIsEmptyAndTheSourceWhole) {
    char source[16] = "Baza.dat";
    char destination[16] = "old";
    Inne_znaczenie2(true, '\\', source, destination, sizeof destination);
    EXPECT_STREQ(source, "Baza.dat");
    EXPECT_STREQ(destination, "");
}

TEST(InneZnaczenie2, ALongTailIsCutToTheDestination) {
    char source[32] = "Moje/abcdefghij";
    char destination[8];
    std::memset(destination, 'x', sizeof destination);
    Inne_znaczenie2(true, '/', source, destination, 5);
    EXPECT_STREQ(destination, "abcd");
    EXPECT_EQ(destination[5], 'x');
    Inne_znaczenie2(true, '/', source, destination, 0);  // no room: nothing written
    EXPECT_STREQ(destination, "abcd");
}

}  // namespace
