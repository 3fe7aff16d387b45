/*
 * Drives the screens that list the catalogue FileList.ini and take a number from the user, either
 * to pick a dictionary to add to or to delete one, and the messages shown when that fails. A test
 * writes a catalogue, runs a screen with scripted keys through choose(), and then compares the
 * window, the chosen path and the catalogue's bytes. Both uses share the numbering and the answer
 * to a wrong number, so some cases run for both.
 */
#include "screens/catalogue_screens.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "screens/delete_dictionary.hpp"
#include "support/catalogue_fixture.hpp"
#include "support/screen_test.hpp"

namespace {

using test::ENTER;
using test::ESC;
using test::typed;

class CatalogueScreensTest : public test::ScreenTest {
  protected:
    // Chooses a dictionary to add to with `script`: whether one was chosen (its path in
    // `path`), or nothing when the keys ran out.
    std::optional<bool> choose_to_add(std::string script) {
        keys(std::move(script));
        std::optional<std::string> chosen;
        if (!run([&] { chosen = choose_dictionary_to_add_to(); })) return std::nullopt;
        // A refused choice empties the path, so one left by an earlier choice cannot pass for a
        // new one.
        path = chosen.value_or("");
        return chosen.has_value();
    }
    // Deletes a dictionary chosen with `script` (and a key for the report that follows):
    // whether the deletion went as far as its report, or nothing when the keys ran out.
    std::optional<bool> remove(std::string script) {
        keys(std::move(script) + "x");
        if (!run([] { delete_user_dictionary(); })) return std::nullopt;
        // The heading of the report serves as the sign of success, because the screens that refuse
        // a choice do not print it.
        return transcript().find("Błędy:") != std::string::npos;
    }
    // The scripts differ in one point: remove() adds a key of its own for the report. A key too
    // many does no harm, as it stays unread.
    std::optional<bool> choose(bool removal, std::string script) {
        return removal ? remove(std::move(script)) : choose_to_add(std::move(script));
    }

    std::string path;
};

TEST_F(CatalogueScreensTest, AListedPathIsSaidToBeThereAlready) {
    keys("x");
    EXPECT_TRUE(run([] { show_already_listed("Moje/b.dat"); }));
    EXPECT_EQ(keys_read(), 1u);
    // A snapshot holds the window as it was when a key was read, so the last one shows the message
    // while it waits.
    const auto& waiting = snapshots().back();
    EXPECT_EQ(waiting.rows[4], std::string(19, ' ') + "Plik o nazwie \"b.dat\" już istnieje!!!");
    EXPECT_EQ(waiting.bells, 1);
}

TEST_F(CatalogueScreensTest, TheNameInTheMessageIsCutTo127Characters) {
    const std::string name(200, 'n');
    keys("x");
    EXPECT_TRUE(run([&] { show_already_listed(("Moje/" + name).c_str()); }));
    // The closing quote straight after the 127th character proves that the name is neither longer
    // nor shorter than that.
    EXPECT_NE(transcript().find("\"" + name.substr(0, 127) + "\" już"), std::string::npos);
}

TEST_F(CatalogueScreensTest, ACatalogueThatCannotBeReadOrWrittenIsReported) {
    keys("x");
    EXPECT_TRUE(run([] { show_registration_failure(); }));
    EXPECT_EQ(snapshots().back().rows[0], std::string(35, ' ') + "BŁĄD nr.1");
    // The class above does not create Moje, so this looks for the folder that the screen makes.
    EXPECT_TRUE(std::filesystem::is_directory("Moje"));
}

TEST_F(CatalogueScreensTest, WithoutACatalogueTheChoiceSaysSoAndMakesTheFolder) {
    EXPECT_EQ(choose(false, "x"), false);
    EXPECT_EQ(snapshots().back().rows[0], std::string(23, ' ') + "NIE STWORZYŁEŚ ŻADNEGO SŁOWNIKA");
    EXPECT_EQ(keys_read(), 1u);
    EXPECT_TRUE(std::filesystem::is_directory("Moje"));
    EXPECT_EQ(path, "");
}

TEST_F(CatalogueScreensTest, TheChoiceListsTheLinesAndGivesTheChosenPath) {
    write("FileList.ini", test::three_lines);
    EXPECT_EQ(choose(false, typed("2") + ENTER), true);
    EXPECT_EQ(path, "Moje/b.dat");
    // The first snapshot precedes the first digit, so the prompt is still empty there; row 4, read
    // after the run, shows the number typed. The list drops the folder from each name, while the
    // path handed back keeps it.
    EXPECT_EQ(snapshots().front().text(),
              " 1 - a.dat\n 2 - b.dat\n 3 - c.dat\n\nDodaj do słownika nr >>");
    EXPECT_EQ(row(4), "Dodaj do słownika nr >> 2");
    EXPECT_EQ(read("FileList.ini"), test::three_lines);
}

TEST_F(CatalogueScreensTest, NumbersFrom10OnHaveNoBlankInFront) {
    write("FileList.ini", test::numbered_catalogue(12));
    EXPECT_EQ(choose(false, typed("12") + ENTER), true);
    EXPECT_EQ(path, "Moje/d12.dat");
    const auto& list = snapshots().front();
    // Numbers are set in two columns, and entry n stands in row n - 1.
    EXPECT_EQ(list.rows[8], " 9 - d9.dat");
    EXPECT_EQ(list.rows[9], "10 - d10.dat");
}

TEST_F(CatalogueScreensTest, ForeignLinesAreListedButNeverUsed) {
    const std::string long_line(300, 'L');
    // The lines end in LF, CRLF or nothing, and one is blank. The blank one gets neither a number
    // nor a row. The long one takes 5 + 300 = 305 columns, which is four rows of 80 (rows 2 to 5),
    // so z.dat is number 4 in row 6.
    const std::string catalogue =
        "Moje/a.dat\nBez folderu.dat\r\n\r\n" + long_line + "\nMoje/z.dat";
    write("FileList.ini", catalogue);
    EXPECT_EQ(choose(false, typed("2") + ENTER + "x"), false);
    const auto& list = snapshots().front();
    EXPECT_EQ(list.rows[0], " 1 - a.dat");
    EXPECT_EQ(list.rows[1], " 2 - Bez folderu.dat");
    EXPECT_EQ(list.rows[2], " 3 - " + long_line.substr(0, 75));
    EXPECT_EQ(list.rows[6], " 4 - z.dat");
    // Choosing a line that names no file in Moje shows why on a red screen.
    EXPECT_EQ(snapshots().back().colour, platform::Colour::red);
    EXPECT_NE(screen_text().find("TEN WPIS NIE WSKAZUJE SŁOWNIKA W FOLDERZE MOJE!!!"),
              std::string::npos);
    // The red lasts only as long as the message; the normal colour is back when the screen
    // returns.
    EXPECT_EQ(colour(), platform::Colour::normal);
    EXPECT_EQ(path, "");

    EXPECT_EQ(choose(false, typed("3") + ENTER + "x"), false);
    // The last line can be chosen although no line end follows it.
    EXPECT_EQ(choose(false, typed("4") + ENTER), true);
    EXPECT_EQ(path, "Moje/z.dat");
    EXPECT_EQ(read("FileList.ini"), catalogue);
}

TEST_F(CatalogueScreensTest, ANumberThatNamesNoLineChangesNothing) {
    const struct {
        const char* name;
        std::string keys;
    } cases[] = {
        {"nothing", ""},
        {"0", "0"},
        {"000", "000"},
        {"above the count", "4"},
        {"far above", "999999999"},
        {"letters only (dropped)", "abc"},
    };
    for (const bool remove : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            write("FileList.ini", test::three_lines);
            // Starting from an empty window fixes the rows: three entries, a blank row, the prompt
            // in row 4 and the message in row 5.
            platform::clear_screen();
            EXPECT_EQ(choose(remove, typed(c.keys) + ENTER + "x"), false);
            EXPECT_EQ(row(5), std::string(27, ' ') + "TAKI INDEX NIE ISTNIEJE!!!");
            // The two extra keys are ENTER and the one that leaves the message. Dropped letters
            // count as read, so "abc" makes 5. When removing, the key added by remove() is left
            // over.
            EXPECT_EQ(keys_read(), c.keys.size() + 2);
            EXPECT_EQ(read("FileList.ini"), test::three_lines);
            EXPECT_EQ(path, "");
        }
    }
}

TEST_F(CatalogueScreensTest, EscLeavesTheChoice) {
    write("FileList.ini", test::three_lines);
    // ESC cancels even though a valid number has been typed.
    EXPECT_EQ(choose(true, typed("2") + ESC), false);
    EXPECT_EQ(read("FileList.ini"), test::three_lines);
}

// No dictionary files exist here, so this also shows that the line goes when its file is missing.
TEST_F(CatalogueScreensTest, RemovalTakesOutTheChosenLineAndKeepsTheRest) {
    write("FileList.ini", test::three_lines);
    EXPECT_EQ(choose(true, typed("2") + ENTER), true);
    EXPECT_EQ(row(4), "Usuń słownik nr >> 2");
    EXPECT_EQ(read("FileList.ini"), "Moje/a.dat\r\nMoje/c.dat\r\n");
}

// The catalogue is deleted rather than left behind empty.
TEST_F(CatalogueScreensTest, RemovingTheOnlyLineDeletesTheCatalogue) {
    write("FileList.ini", "Moje/a.dat\r\n");
    EXPECT_EQ(choose(true, typed("1") + ENTER), true);
    EXPECT_FALSE(exists("FileList.ini"));
}

TEST_F(CatalogueScreensTest, RemovalKeepsTheBytesOfAForeignCatalogue) {
    // A removal takes the line with its own line end and nothing else. For number 1 that is
    // "Moje/a.dat" and its LF, and the blank line after it stays. Number 3 has no line end, so the
    // CRLF of the line before it remains as the end of the file.
    const std::string foreign = "Moje/a.dat\n\r\nMoje/b.dat\r\nMoje/c.dat";
    const struct {
        const char* number;
        std::string left;
    } cases[] = {
        {"1", "\r\nMoje/b.dat\r\nMoje/c.dat"},
        {"2", "Moje/a.dat\n\r\nMoje/c.dat"},
        {"3", "Moje/a.dat\n\r\nMoje/b.dat\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        write("FileList.ini", foreign);
        EXPECT_EQ(choose(true, typed(c.number) + ENTER), true);
        EXPECT_EQ(read("FileList.ini"), c.left);
    }
}

TEST_F(CatalogueScreensTest, RemovalWorksInALongCatalogue) {
    const std::string catalogue = test::numbered_catalogue(300);
    write("FileList.ini", catalogue);
    EXPECT_EQ(choose(true, typed("250") + ENTER), true);
    std::string expected = catalogue;
    // The line end belongs to the searched text, so that the whole line is cut out of the expected
    // bytes.
    const std::string line = "Moje/d250.dat\r\n";
    expected.erase(expected.find(line), line.size());
    EXPECT_EQ(read("FileList.ini"), expected);
}

TEST_F(CatalogueScreensTest, ACatalogueThatCannotBeWrittenBackStaysAsItWas) {
    write("FileList.ini", test::three_lines);
    // Returning false makes that step fail. Every step before the rename goes through, so the new
    // contents have been written but never take the catalogue's place.
    platform::set_write_fault_hook([](platform::WriteStep step, std::string_view) {
        return step != platform::WriteStep::rename;
    });
    EXPECT_EQ(choose(true, typed("2") + ENTER + "x"), false);
    EXPECT_EQ(read("FileList.ini"), test::three_lines);
    // "NIE STWORZYŁ \bEŚ ŻADNEGO SŁOWNIKA \t" is 35 bytes, centred behind the typed number.
    EXPECT_EQ(snapshots().back().rows[4],
              "Usuń słownik nr >> 2" + std::string(22, ' ') + "NIE STWORZYŁEŚ ŻADNEGO SŁOWNIKA");
    EXPECT_TRUE(std::filesystem::is_directory("Moje"));
    // Listing the folder shows that the failed write left no temporary file behind.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        left.push_back(entry.path().filename().string());
    }
    // A directory_iterator gives the entries in no particular order.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"FileList.ini", "Moje"}));
}

}  // namespace
