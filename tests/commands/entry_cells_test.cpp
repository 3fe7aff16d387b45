/*
 * Checks the way from a row of cells to a dictionary entry and back. The first cell is the English
 * word and the later ones are Polish meanings, which are joined with blanks. Table rows go through
 * entry_from_cells, which returns either a NewEntry or a Refusal with its reason, and the last
 * test splits a stored text with cells_of_entry and joins it again.
 */
#include "commands/entry_cells.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen_test.hpp"

namespace {

using commands::NewEntry;
using commands::Refusal;

struct RowCase {
    const char* name;
    std::vector<std::string> cells;  // UTF-8
    // This pointer picks the branch of the test: with nullptr, polish is not looked at and only
    // reason counts.
    const char* english;             // UTF-8 of the entry, or nullptr when refused
    const char* polish;
    const char* reason = "";  // part of the refusal's reason
};

// A case shows as its name in the test's listing, not as the bytes of its struct.
void PrintTo(const RowCase& c, std::ostream* os) {
    *os << c.name;
}

class EntryFromCells : public ::testing::TestWithParam<RowCase> {};

TEST_P(EntryFromCells, StoresTheTextAsTheAddScreenWouldOrRefusesTheRow) {
    const RowCase& c = GetParam();
    const auto result = commands::entry_from_cells(c.cells);
    if (c.english == nullptr) {
        ASSERT_TRUE(std::holds_alternative<Refusal>(result));
        // Only a part of the reason is looked for, so the wording around it may change without
        // touching the table.
        EXPECT_NE(std::get<Refusal>(result).reason.find(c.reason), std::string::npos)
            << std::get<Refusal>(result).reason;
        // A refused row holds no NewEntry, and std::get on it below would throw.
        return;
    }
    ASSERT_TRUE(std::holds_alternative<NewEntry>(result)) << std::get<Refusal>(result).reason;
    // The entry is turned into UTF-8 first, because the table's expected texts are UTF-8.
    EXPECT_EQ(test::utf8(std::get<NewEntry>(result).english), c.english);
    EXPECT_EQ(test::utf8(std::get<NewEntry>(result).polish), c.polish);
}

const std::string word_31(31, 'a');
const std::string word_32(32, 'a');
// RowCase keeps only the pointer from c_str(), so this string has to live as long as the table. It
// starts with a capital followed by small letters, so it comes back unchanged. Adding the cell X
// makes 254 + 1 + 1 = 256 characters, the length named in the refusal.
const std::string text_254 = "K" + std::string(253, 'x');

INSTANTIATE_TEST_SUITE_P(
    Table, EntryFromCells,
    ::testing::Values(
        RowCase{"Good", {"House", "Dom", "Budynek"}, "House", "Dom Budynek"},
        RowCase{"CapitalFirstSmallRest",
                {"hOUSE", "żABA", "ŁÓDŹ podwodna"},
                "House",
                "Żaba Łódź podwodna"},
        RowCase{"TwoWordsStayOneMeaning", {"new york", "Nowy Jork"}, "New york", "Nowy jork"},
        RowCase{"TrailingEmptyCellsLeftOut", {"Cat", "Kot", "", ""}, "Cat", "Kot"},
        RowCase{"LongestTexts",
                {word_31, text_254},
                "Aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                text_254.c_str()},
        RowCase{"EnglishTooLong", {word_32, "Dom"}, nullptr, nullptr, "32 znaki"},
        RowCase{"PolishTooLong", {"House", text_254, "X"}, nullptr, nullptr, "256 znaków"},
        RowCase{"EnglishEmpty", {"", "Dom"}, nullptr, nullptr, "puste słowo angielskie"},
        RowCase{"PolishEmpty", {"House"}, nullptr, nullptr, "brak polskiego"},
        RowCase{"PolishOnlyEmptyCells", {"House", "", ""}, nullptr, nullptr, "brak polskiego"},
        RowCase{"BadUtf8", {"House", "D\xC3om"}, nullptr, nullptr, "UTF-8"},
        RowCase{"OutsideCodePage", {"Euro", "10 €"}, nullptr, nullptr, "U+20AC"},
        RowCase{"NotTypable", {"Cafe", "Café"}, nullptr, nullptr, "można wpisać: „é”"},
        RowCase{"LineBreakInCell", {"Cat", "Kot\nPies"}, nullptr, nullptr, "U+000A"}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(CellsOfEntry, SplitsTheMeaningsAsTheQuizDoesAndJoinsBackTheSame) {
    // Blanks in front of a capital split; a blank at the end or before a small letter stays.
    const std::string polish = test::cp852("Duży dom Chata  Ślimak ");
    // The Polish text is the first argument here, although the English word becomes the first
    // cell.
    const auto cells = commands::cells_of_entry(polish, "House");
    // Of the two blanks after Chata only the one right before the capital is used up by the split;
    // the other stays with Chata, and so joining with one blank restores the text exactly.
    EXPECT_EQ(cells, (std::vector<std::string>{"House", "Duży dom", "Chata ", "Ślimak "}));
    const auto entry = commands::entry_from_cells(cells);
    ASSERT_TRUE(std::holds_alternative<NewEntry>(entry));
    EXPECT_EQ(std::get<NewEntry>(entry).polish, polish);
}

}  // namespace
