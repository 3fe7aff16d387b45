// The listing, the search and the rewrite of a dictionary of several read blocks show and
// write what they do for a small one: rows, matches and bytes, entries straddling the
// blocks' edges included.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "screens/entry_listing.hpp"
#include "screens/entry_search.hpp"
#include "support/dictionary_fixture.hpp"
#include "support/screen_test.hpp"

namespace {

using test::ENTER;
using test::ESC;
using test::typed;

constexpr int entry_count = 20'000;

// A generated entry and what the screens show of it, known from how it was made.
struct Generated {
    test::Entry entry;
    std::string row;           // its listing row behind the number
    std::string meaning_list;  // its meanings, one a line, as the search lists them
};

std::string joined(const std::vector<std::string>& parts, const std::string& between) {
    std::string text;
    for (const auto& part : parts) text += (text.empty() ? "" : between) + part;
    return text;
}

// Entries of many lengths: every 100th holds the meaning "Zamek", three hold the word
// "Quill". Some have one fault, which the listing names: every 997th an English word too long
// for its column, every 7th else a small English first letter, every 11th else a small Polish
// one.
std::vector<Generated> large_entries() {
    std::vector<Generated> made;
    for (int i = 0; i < entry_count; ++i) {
        const bool quill = i == 333 || i == 9'999 || i == 19'998;
        const bool too_long = !quill && i % 997 == 0;
        const bool small_english = !quill && !too_long && i % 7 == 0;
        const bool small_polish = !too_long && !small_english && i % 11 == 0;

        std::vector<std::string> meanings = {(small_polish ? "łódź" : "Łódź") +
                                             std::string(i % 37, 'a')};
        if (i % 5 == 0) {
            meanings[0] += " rzeczna";
            meanings.push_back("Żaglówka");
        }
        if (i % 100 == 50) meanings.push_back("Zamek");
        std::string english =
            (small_english ? "w" : "W") + std::to_string(i) + std::string(i % 13, 'x');
        if (too_long) english += std::string(40, 'l');
        if (quill) english = "Quill";

        const std::string column =
            english + std::string(32 - std::min<std::size_t>(english.size(), 32), ' ');
        std::string row = column + " | Ok";
        if (too_long) row = english.substr(0, 28) + "(...)| Wpis jest większy niż 32 znaki";
        if (small_english) row = column + " | Wpis nie zaczyna się dużą literą";
        if (small_polish) row = column + " | Polski wpis zaczyna się małą literą";
        made.push_back({{joined(meanings, " "), english}, row, joined(meanings, "\n") + "\n"});
    }
    return made;
}

std::string match_block(int number, const Generated& generated, int position) {
    std::string rule;
    for (int i = 0; i < 80; ++i) rule += "═";
    return std::string(33, ' ') + "Wpis nr.: " + std::to_string(number) + "\n\n" +
           "Angielskie znaczenie: " + generated.entry.english + "\n" +
           "Pozycja w słowniku: " + std::to_string(position) + "\n" + "Znaczenia:\n========== \n" +
           generated.meaning_list + "\n" + rule + "\n";
}

class LargeDictionaryTest : public test::ScreenTest {
  protected:
    void SetUp() override {
        test::ScreenTest::SetUp();
        generated = large_entries();
        for (const auto& made : generated) entries.push_back(made.entry);
        write("Baza.dat", test::dictionary(entries));
    }
    std::string printed_from(const std::string& text) const {
        const std::string all = transcript();
        const auto at = all.rfind(text);
        return at == std::string::npos ? "" : all.substr(at);
    }
    std::vector<Generated> generated;
    std::vector<test::Entry> entries;
};

TEST_F(LargeDictionaryTest, TheListingShowsEveryRowAsForASmallDictionary) {
    ASSERT_GT(read("Baza.dat").size(), 600'000u);
    keys("A" + ENTER + " ");
    ASSERT_TRUE(run([] { list_entries(); }));
    std::string expected =
        "Wpis:|            Angielski             |                Status\n"
        "=====|==================================|======================================\n";
    for (int i = 0; i < entry_count; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%4d | ", i + 1);
        expected += number + generated[static_cast<std::size_t>(i)].row + "\n";
    }
    EXPECT_EQ(printed_from("Wpis:|"), expected);
}

TEST_F(LargeDictionaryTest, SearchesListEveryMatchWithItsPlaceAndTheChosenOneIsRewritten) {
    // The Polish search, then the 150th of its 200 matches replaced by a new entry.
    ASSERT_TRUE(run([&] {
        keys("A" + ENTER + typed("zamek") + test::TAB + ENTER + "150" + ENTER + typed("rook") +
             ENTER + typed("wieża") + ENTER + " " + ESC);
        search_entries(EntryAction::modify);
    }));
    std::string expected = "Znaleziono 200 wpisów zawierających frazę:  Zamek\n\n";
    for (int k = 0; k < 200; ++k) {
        const int index = k * 100 + 50;
        expected += match_block(k + 1, generated[static_cast<std::size_t>(index)], index + 1);
    }
    EXPECT_EQ(printed_from("Znaleziono").substr(0, expected.size()), expected);
    entries[150 * 100 - 50] = {"Wieża", "Rook"};
    EXPECT_EQ(read("Baza.dat"), test::dictionary(entries));

    // The English search, then the last of its three matches deleted.
    ASSERT_TRUE(run([&] {
        keys("A" + ENTER + typed("quill") + ENTER + "3" + ENTER + " " + ESC);
        search_entries(EntryAction::remove);
    }));
    const std::string listed =
        "Znaleziono 3 wpisy zawierające frazę:  Quill\n\n" + match_block(1, generated[333], 334) +
        match_block(2, generated[9'999], 10'000) + match_block(3, generated[19'998], 19'999) +
        "Chcę usunąć wpis nr.: 3";
    EXPECT_EQ(printed_from("Znaleziono").substr(0, listed.size()), listed);
    entries.erase(entries.begin() + 19'998);
    EXPECT_EQ(read("Baza.dat"), test::dictionary(entries));
}

}  // namespace
