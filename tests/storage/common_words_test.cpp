// Words graded by how common they are, from lists laid out as scowl lays them out.
#include "storage/common_words.hpp"

#include <gtest/gtest.h>

#include "platform/cp852.hpp"
#include "support/screen_test.hpp"

namespace {

class CommonWordsTest : public test::ScreenTest {};

// Three lists count here and one does not. "house" stands in the lists of level 10 and 20 and must
// get 10, the lower number.
TEST_F(CommonWordsTest, AWordTakesTheLevelOfTheMostCommonListHoldingIt) {
    std::filesystem::create_directory("lists");
    write("lists/english-words.10", "the\nhouse\n");
    // The line ends in CRLF, so "Color" matches only if the carriage return is not kept as part of
    // the word.
    write("lists/american-words.10", "color\r\n");
    write("lists/english-words.20", "house\naardvark\ncafé\n");
    write("lists/british-words.35", "colour\n");
    const auto words = CommonWords::load(20, (directory() / "lists").string());
    ASSERT_TRUE(words);
    const struct {
        const char* english;
        std::optional<int> level;
    } cases[] = {
        {"The", 10},
        {"HOUSE", 10},
        {"Color", 10},
        {"Aardvark", 20},
        {"Café", 20},
        {"Colour", std::nullopt},  // level 35, beyond the 20 asked for
        {"Zebra", std::nullopt},
    };
    for (const auto& c : cases) {
        // The cases are written in UTF-8 but level() is asked in CP852, so "Café" also checks that
        // the list's UTF-8 é meets its CP852 form.
        EXPECT_EQ(words->level(platform::cp852_from_utf8(c.english)), c.level) << c.english;
    }
}

TEST_F(CommonWordsTest, WithoutTheListsThereIsNothingToGrade) {
    // No such directory was created, so load gives nothing at all rather than an empty set of
    // words.
    EXPECT_FALSE(CommonWords::load(95, (directory() / "no lists").string()));
    EXPECT_NE(std::string(common_words_missing).find("scowl"), std::string::npos);
}

}  // namespace
