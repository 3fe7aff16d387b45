#include "console/answers.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp852.hpp"

namespace {

TEST(AcceptsEnglish, IgnoresTheCaseOfAToZOnly) {
    EXPECT_TRUE(accepts_english("cAT", "Cat"));
    EXPECT_FALSE(accepts_english("Cats", "Cat"));
    EXPECT_FALSE(accepts_english("żaba"_cp852, "Żaba"_cp852));
}

TEST(AcceptsMeaning, MatchesWholeItemsWithoutInflection) {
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
        EXPECT_EQ(accepts_meaning(c.list, c.phrase, false), c.found);
    }
}

TEST(AcceptsMeaning, WithInflectionComparesAShortenedPrefixOfTheItem) {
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
        EXPECT_EQ(accepts_meaning(list, c.phrase, true), c.found);
    }
    EXPECT_TRUE(accepts_meaning("Kot\nBudynek\n", "budynkiem", true));
    EXPECT_FALSE(accepts_meaning("", "", true));
}

TEST(AcceptsMeaning, ItemsLongerThanAnyBufferAreComparedWhole) {
    const std::string item(600, 'a');
    const std::string list = "Kot\n" + item + "\n";
    EXPECT_TRUE(accepts_meaning(list, item, false));
    EXPECT_FALSE(accepts_meaning(list, item + "b", false));
}

}  // namespace
