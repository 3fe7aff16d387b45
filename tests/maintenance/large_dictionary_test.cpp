// The listing, the search and the rewrite of a dictionary of several read blocks show and
// write what they do for a small one: rows, matches and bytes, entries straddling the
// blocks' edges included.
#include <cstdio>
#include <string>
#include <vector>

#include "maintenance/lista.hpp"
#include "maintenance/szukam.hpp"
#include "support/dictionary_fixture.hpp"
#include "support/screen_test.hpp"

namespace {

using test::ENTER;
using test::ESC;
using test::typed;

constexpr int entry_count = 20'000;

// Entries of many lengths: every 100th holds the meaning "Zamek", three hold the word
// "Quill", every 7th has a small English first letter, every 11th a small Polish one, every
// 997th an English word too long for its column.
std::vector<test::Entry> large_entries() {
    std::vector<test::Entry> entries;
    for (int i = 0; i < entry_count; ++i) {
        std::string polish = (i % 11 == 0 ? "łódź" : "Łódź") + std::string(i % 37, 'a');
        if (i % 5 == 0) polish += " rzeczna Żaglówka";
        if (i % 100 == 50) polish += " Zamek";
        std::string english =
            (i % 7 == 0 ? "w" : "W") + std::to_string(i) + std::string(i % 13, 'x');
        if (i % 997 == 0) english += std::string(40, 'l');
        if (i == 333 || i == 9'999 || i == 19'998) english = "Quill";
        entries.push_back({polish, english});
    }
    return entries;
}

// The listing's row of entry `number` (from 1).
std::string listing_row(int number, const test::Entry& entry) {
    char head[16];
    std::snprintf(head, sizeof head, "%4d | ", number);
    const bool capital = entry.english[0] != 'w';
    if (entry.english.size() > 31) {
        return head + entry.english.substr(0, 28) + "(...)| Wpis jest większy niż 32 znaki\n";
    }
    const std::string word = entry.english + std::string(32 - entry.english.size(), ' ');
    if (!capital) return head + word + " | Wpis nie zaczyna się dużą literą\n";
    if (entry.polish.rfind("ł", 0) == 0)
        return head + word + " | Polski wpis zaczyna się małą literą\n";
    return head + word + " | Ok\n";
}

std::string meaning_list(std::string polish) {
    for (std::size_t at = polish.find(' '); at != std::string::npos;
         at = polish.find(' ', at + 1)) {
        if (polish.compare(at + 1, 2, "Ż") == 0 || polish.compare(at + 1, 1, "Z") == 0)
            polish[at] = '\n';
    }
    return polish + "\n";
}

std::string match_block(int number, const test::Entry& entry, int position) {
    std::string rule;
    for (int i = 0; i < 80; ++i) rule += "═";
    return std::string(33, ' ') + "Wpis nr.: " + std::to_string(number) + "\n\n" +
           "Angielskie znaczenie: " + entry.english + "\n" +
           "Pozycja w słowniku: " + std::to_string(position) + "\n" + "Znaczenia:\n========== \n" +
           meaning_list(entry.polish) + "\n" + rule + "\n";
}

class LargeDictionaryTest : public test::ScreenTest {
  protected:
    void SetUp() override {
        test::ScreenTest::SetUp();
        entries = large_entries();
        write("Baza.dat", test::dictionary(entries));
    }
    std::string printed_from(const std::string& text) const {
        const std::string all = transcript();
        const auto at = all.rfind(text);
        return at == std::string::npos ? "" : all.substr(at);
    }
    std::vector<test::Entry> entries;
};

TEST_F(LargeDictionaryTest, TheListingShowsEveryRowAsForASmallDictionary) {
    ASSERT_GT(read("Baza.dat").size(), 600'000u);
    keys("A" + ENTER + " ");
    ASSERT_TRUE(run([] { lista(); }));
    std::string expected =
        "Wpis:|            Angielski             |                Status\n"
        "=====|==================================|======================================\n";
    for (int i = 0; i < entry_count; ++i)
        expected += listing_row(i + 1, entries[static_cast<std::size_t>(i)]);
    EXPECT_EQ(printed_from("Wpis:|"), expected);
}

TEST_F(LargeDictionaryTest, SearchesListEveryMatchWithItsPlaceAndTheChosenOneIsRewritten) {
    // The Polish search, then the 150th of its 200 matches replaced by a new entry.
    ASSERT_TRUE(run([&] {
        keys("A" + ENTER + typed("zamek") + test::TAB + ENTER + "150" + ENTER + typed("rook") +
             ENTER + typed("wieża") + ENTER + " " + ESC);
        szukam(false);
    }));
    std::string expected = "Znaleziono 200 wpisów zawierających frazę:  Zamek\n\n";
    for (int k = 0; k < 200; ++k) {
        const int index = k * 100 + 50;
        expected += match_block(k + 1, entries[static_cast<std::size_t>(index)], index + 1);
    }
    EXPECT_EQ(printed_from("Znaleziono").substr(0, expected.size()), expected);
    entries[150 * 100 - 50] = {"Wieża", "Rook"};
    EXPECT_EQ(read("Baza.dat"), test::dictionary(entries));

    // The English search, then the last of its three matches deleted.
    ASSERT_TRUE(run([&] {
        keys("A" + ENTER + typed("quill") + ENTER + "3" + ENTER + " " + ESC);
        szukam(true);
    }));
    const std::string listed = "Znaleziono 3 wpisy zawierające frazę:  Quill\n\n" +
                               match_block(1, entries[333], 334) +
                               match_block(2, entries[9'999], 10'000) +
                               match_block(3, entries[19'998], 19'999) + "Chcę usunąć wpis nr.: 3";
    EXPECT_EQ(printed_from("Znaleziono").substr(0, listed.size()), listed);
    entries.erase(entries.begin() + 19'998);
    EXPECT_EQ(read("Baza.dat"), test::dictionary(entries));
}

}  // namespace
