/*
 * Checks list_entries(), which asks for a dictionary and prints a numbered row with a status for
 * each entry it can read. list() writes Baza.dat byte for byte, so well-formed dictionaries and
 * files damaged on purpose take the same path. Its script is A and ENTER for the choice and a
 * blank for the key awaited after the listing; the tests for a missing file and for a cancelled
 * choice call list_entries() themselves.
 */
#include "screens/entry_listing.hpp"

#include <sstream>
#include <string>

#include "support/dictionary_fixture.hpp"
#include "support/screen_test.hpp"

namespace {

using test::ENTER;
using test::ESC;

const std::string head =
    "Wpis:|            Angielski             |                Status\n"
    "=====|==================================|======================================";
// These two words stand on either side of the limit. With 31 characters a word is shown whole;
// with 32 it is cut to 28 and "(...)" is added, 33 in all, so the bar follows it without a blank.
const std::string word31 = "Supercalifragilisticexpialidoci";
const std::string word32 = word31 + "o";

// A row of a word that fits its column: the word padded to 32 columns, then the status.
std::string row_of(const std::string& number, const std::string& word, const std::string& status) {
    // The subtraction is unsigned, so word may have 32 characters at most. The caller pads number
    // to its column.
    return number + " | " + word + std::string(32 - word.size(), ' ') + status;
}

class EntryListingTest : public test::ScreenTest {
  protected:
    // Lists Baza.dat holding `content`; true when the listing ended after one key.
    bool list(const std::string& content) {
        write("Baza.dat", content);
        keys("A" + ENTER + " ");
        // The keys are counted after the run, and for this run alone. Exactly three means that the
        // listing stopped for a key once, however long it was.
        return run([] { list_entries(); }) && keys_read() == 3;
    }
};

TEST_F(EntryListingTest, EachRowShowsTheEnglishWordAndTheFirstStatusThatHolds) {
    // Entry 3 has both a long English word and a small Polish letter, and only the length is
    // reported. A digit or an empty text counts as not starting with a capital, and entries 7 and
    // 8 show that ł and Ł are told apart as well.
    ASSERT_TRUE(list(test::dictionary({
        {"Kot", "Cat"},
        {"Słowo", word31},
        {"kot", word32},
        {"Kot", "cat"},
        {"Kot", "1st"},
        {"Kot", ""},
        {"łódź", "Boat"},
        {"Łódź", "Boat"},
        {"", "Empty"},
    })));
    EXPECT_EQ(screen_text(),
              head + "\n" + row_of("   1", "Cat", " | Ok") + "\n" +
                  row_of("   2", word31, " | Ok") + "\n" +
                  "   3 | Supercalifragilisticexpialid(...)| Wpis jest większy niż 32 znaki\n" +
                  row_of("   4", "cat", " | Wpis nie zaczyna się dużą literą") + "\n" +
                  row_of("   5", "1st", " | Wpis nie zaczyna się dużą literą") + "\n" +
                  row_of("   6", "", " | Wpis nie zaczyna się dużą literą") + "\n" +
                  row_of("   7", "Boat", " | Polski wpis zaczyna się małą literą") + "\n" +
                  row_of("   8", "Boat", " | Ok") + "\n" +
                  row_of("   9", "Empty", " | Polski wpis zaczyna się małą literą"));
    // The status bar stands under the heads' bar after a short word and after a long one.
    for (const int row_index : {1, 3, 4}) EXPECT_EQ(row(row_index).find('|', 6), 40u);
    EXPECT_EQ(title(), "Trelvik v 2.1  Menu ► Słownik        [ESC] - Wstecz      [~] - Pomoc");
    EXPECT_EQ(colour(), platform::Colour::normal);
}

TEST_F(EntryListingTest, ALongDictionaryScrollsPastWithEveryRowNumbered) {
    std::vector<test::Entry> entries(10000, {"Kot", "Cat"});
    ASSERT_TRUE(list(test::dictionary(entries)));
    const std::string printed = transcript();
    EXPECT_NE(printed.find(head + "\n" + row_of("   1", "Cat", " | Ok\n")), std::string::npos);
    EXPECT_NE(printed.find("\n" + row_of("9999", "Cat", " | Ok\n")), std::string::npos);
    // Every number from 1 up, each in its row, through every carry into a new digit.
    std::istringstream lines(printed.substr(printed.find(head) + head.size() + 1));
    std::string line;
    unsigned expected = 0;
    // stoul skips the padding before the number and stops at the bar. The loop ends at the first
    // line without a bar, so the count is checked again afterwards: a listing that broke off early
    // would pass every check inside the loop.
    while (std::getline(lines, line) && line.find(" | ") != std::string::npos) {
        ++expected;
        ASSERT_EQ(std::stoul(line), expected) << line;
    }
    EXPECT_EQ(expected, 10000u);
    // Five digits widen the number column and push the row to the right.
    EXPECT_EQ(row(23), row_of("10000", "Cat", " | Ok"));
    // The last row ended with a line feed, which left the bottom row of the window empty.
    EXPECT_EQ(row(24), "");
}

TEST_F(EntryListingTest, EmptyOrDamagedFilesListWhatTheyHoldAndEndAtTheirEnd) {
    const std::string cat = test::record({"Kot", "Cat"});
    const std::string dog = test::record({"Pies", "Dog"});
    const std::string header(dictionary_header);
    const struct {
        const char* name;
        std::string content;
        // Only whole records before the damage count. Reading stops there and does not look for
        // the next good record: after a length byte of 0 the intact dog is not listed.
        int rows;
    } cases[] = {
        {"the header alone", header, 0},
        {"shorter than a header", header.substr(0, 7), 0},
        {"an empty file", "", 0},
        {"a length byte of 0", header + cat + std::string(1, '\0') + dog, 1},
        {"a record cut off", header + cat + dog.substr(0, dog.size() - 3), 1},
        {"a text without its terminator",
         header + cat +
             "\x04Kot!\x04"
             "Dog",
         1},
        {"a length reaching past the end", header + cat + "\xFFKot", 1},
        {"a 0x00 inside a text", header + cat + std::string("\x05Ko\0t\0\x04Dog\0", 11), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(list(c.content));
        const std::string expected =
            c.rows == 0 ? head : head + "\n" + row_of("   1", "Cat", " | Ok");
        EXPECT_EQ(screen_text(), expected);
    }
}

TEST_F(EntryListingTest, AMissingFileIsReportedInTheMiddleOfAClearedScreen) {
    // The main dictionary can be chosen even when its file is missing; the blank is for the error
    // message.
    keys("A" + ENTER + " ");
    ASSERT_TRUE(run([] { list_entries(); }));
    EXPECT_EQ(keys_read(), 3u);
    EXPECT_EQ(screen_text(), "\n\n\n\n\n\n" + std::string(37, ' ') + "BŁĄD\n" +
                                 std::string(22, ' ') + "Plik prawdopodobnie nie istnieje...");
    EXPECT_EQ(colour(), platform::Colour::normal);
}

TEST_F(EntryListingTest, LeavingTheChoiceListsNothing) {
    write("Baza.dat", test::dictionary({{"Kot", "Cat"}}));
    keys(ESC);
    ASSERT_TRUE(run([] { list_entries(); }));
    // The transcript is searched, not the window, because a head that was printed and then cleared
    // would still be found there.
    EXPECT_EQ(transcript().find("Wpis:"), std::string::npos);
}

}  // namespace
