/*
 * Tests the catalogue together with the screens that use it: choosing a dictionary to add to,
 * deleting one, and the messages about entries that are missing, unusable or already listed. A
 * choice test writes FileList.ini, queues digits and a closing key, runs one screen and then
 * compares the list, the message and the bytes left in the file. The typed number counts the
 * entries shown, so blank lines take none. The parsing, appending and tidying tests call the
 * catalogue functions directly.
 */
#include "storage/catalogue_screens.hpp"

#include "maintenance/delete_dictionary.hpp"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/cp852.hpp"
#include "platform/files.hpp"
#include "support/screen_test.hpp"

namespace {

using test::ENTER;
using test::ESC;
using test::typed;

const std::string three_lines = "Moje/a.dat\r\nMoje/b.dat\r\nMoje/c.dat\r\n";

// `count` lines "Moje/d<number>.dat" with CR LF.
std::string numbered_catalogue(int count) {
    // A line takes 12 bytes plus its digits, so 400 lines make 9 * 13 + 90 * 14 + 301 * 15 = 5892
    // bytes. A count of zero gives an empty text.
    std::string catalogue;
    for (int i = 1; i <= count; ++i) catalogue += "Moje/d" + std::to_string(i) + ".dat\r\n";
    return catalogue;
}

std::vector<std::string> texts(std::string_view catalogue) {
    std::vector<std::string> out;
    for (const auto& line : catalogue_lines(catalogue)) out.emplace_back(line.text);
    return out;
}

TEST(CatalogueLines, ReadsEveryKindOfLineEnd) {
    // The parser does not judge a line: a name without a folder and one with a CR inside are both
    // returned as they stand.
    const struct {
        const char* name;
        std::string catalogue;
        std::vector<std::string> lines;
    } cases[] = {
        {"CR LF", three_lines, {"Moje/a.dat", "Moje/b.dat", "Moje/c.dat"}},
        {"LF", "Moje/a.dat\nMoje/b.dat\n", {"Moje/a.dat", "Moje/b.dat"}},
        {"no end on the last line", "Moje/a.dat\r\nMoje/b.dat", {"Moje/a.dat", "Moje/b.dat"}},
        {"a CR at the very end", "Moje/a.dat\r", {"Moje/a.dat"}},
        {"blank lines", "\r\n\nMoje/a.dat\r\n\r\n", {"Moje/a.dat"}},
        {"a CR inside a line", "Moje/a\rb.dat\r\n", {"Moje/a\rb.dat"}},
        {"no slash", "Słownik.dat\r\n"_cp852, {"Słownik.dat"_cp852}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(texts(c.catalogue), c.lines);
    }
}

TEST(CatalogueLines, EachLineKnowsItsBytesWithItsLineEnd) {
    const std::string catalogue = "Moje/a.dat\r\n\r\nMoje/b.dat\nMoje/c.dat";
    const auto lines = catalogue_lines(catalogue);
    // ASSERT stops the test here, because the indexing below would otherwise read past a shorter
    // result.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(catalogue.substr(lines[0].start, lines[0].end - lines[0].start), "Moje/a.dat\r\n");
    EXPECT_EQ(catalogue.substr(lines[1].start, lines[1].end - lines[1].start), "Moje/b.dat\n");
    EXPECT_EQ(catalogue.substr(lines[2].start, lines[2].end - lines[2].start), "Moje/c.dat");
}

// Drives the choice screens by script and reports true, false, or nullopt when the keys ran out.
// The third state matters because nullopt compares unequal to false: a script that is too short
// fails the test instead of passing as a refusal.
class CatalogueTest : public test::ScreenTest {
  protected:
    // Chooses a dictionary to add to with `script`: whether one was chosen (its path in
    // `path`), or nothing when the keys ran out.
    std::optional<bool> choose_to_add(std::string script) {
        keys(std::move(script));
        std::optional<std::string> chosen;
        if (!run([&] { chosen = choose_dictionary_to_add_to(); })) return std::nullopt;
        // A run that ends without a choice empties the path, so the result of an earlier call
        // cannot linger.
        path = chosen.value_or("");
        return chosen.has_value();
    }
    // Deletes a dictionary chosen with `script` (and a key for the report that follows):
    // whether the deletion went as far as its report, or nothing when the keys ran out.
    std::optional<bool> remove(std::string script) {
        // The extra x answers the report; after a refusal whose message took a key from the script
        // itself, it stays unread.
        keys(std::move(script) + "x");
        if (!run([] { delete_user_dictionary(); })) return std::nullopt;
        // The outcome is read from the screen: finding this text counts as having reached the
        // report, whatever the report goes on to say.
        return transcript().find("Błędy:") != std::string::npos;
    }
    // Lets one table of inputs cover both screens.
    std::optional<bool> choose(bool removal, std::string script) {
        return removal ? remove(std::move(script)) : choose_to_add(std::move(script));
    }

    // Written by choose_to_add alone; a removal leaves it as it was.
    std::string path;
};

TEST_F(CatalogueTest, AppendingAddsOneLineWithCrLf) {
    // The test writes no catalogue beforehand, so the first append must create the file and the
    // second must go behind its line.
    EXPECT_TRUE(append_catalogue_lines({"Moje/a.dat"}));
    EXPECT_EQ(read("FileList.ini"), "Moje/a.dat\r\n");
    EXPECT_EQ(read("FileList.ini").size(), 12u);
    EXPECT_TRUE(append_catalogue_lines({"Moje/Żaba.dat"_cp852}));
    EXPECT_EQ(read("FileList.ini"), "Moje/a.dat\r\nMoje/Żaba.dat\r\n"_cp852);
}

TEST_F(CatalogueTest, AListedPathIsSaidToBeThereAlready) {
    keys("x");
    EXPECT_TRUE(run([] { show_already_listed("Moje/b.dat"); }));
    EXPECT_EQ(keys_read(), 1u);
    // The wait for the key is the last snapshot; the name appears without its folder and the bell
    // rings once.
    const auto& waiting = snapshots().back();
    EXPECT_EQ(waiting.rows[4], std::string(19, ' ') + "Plik o nazwie \"b.dat\" już istnieje!!!");
    EXPECT_EQ(waiting.bells, 1);
}

TEST(CatalogueLines, AListedPathIsAWholeLine) {
    const std::string catalogue = "Moje/a.dat.dat\r\nMoje/xMoje/b.dat\r\nMoje/n.dat\n";
    const struct {
        const char* path;
        bool listed;
    } cases[] = {
        {"Moje/a.dat.dat", true}, {"Moje/n.dat", true},     {"Moje/a.dat", false},
        {"Moje/b.dat", false},    {"Moje/a.dat.da", false}, {"moje/a.dat.dat", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(is_listed(catalogue, c.path), c.listed);
    }
}

TEST_F(CatalogueTest, AppendingEndsAForeignLastLineFirst) {
    const struct {
        std::string before;
        std::string after;
    } cases[] = {
        {"Moje/a.dat", "Moje/a.dat\r\nMoje/n.dat\r\n"},
        {"Moje/a.dat\r", "Moje/a.dat\r\nMoje/n.dat\r\n"},
        {"Moje/a.dat\n", "Moje/a.dat\nMoje/n.dat\r\n"},
        {"\r\n", "\r\nMoje/n.dat\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::utf8(c.before));
        // Starts each case from its own text, since the append in the round before has changed the
        // file.
        write("FileList.ini", c.before);
        EXPECT_TRUE(append_catalogue_lines({"Moje/n.dat"}));
        EXPECT_EQ(read("FileList.ini"), c.after);
    }
}

TEST_F(CatalogueTest, ALongCatalogueLosesNoLine) {
    const std::string catalogue = numbered_catalogue(400);  // far past 1000 bytes
    write("FileList.ini", catalogue);
    EXPECT_TRUE(is_listed(*read_catalogue(), "Moje/d400.dat"));
    EXPECT_TRUE(append_catalogue_lines({"Moje/new.dat"}));
    EXPECT_EQ(read("FileList.ini"), catalogue + "Moje/new.dat\r\n");
}

TEST_F(CatalogueTest, TheNameInTheMessageIsCutTo127Characters) {
    const std::string name(200, 'n');
    keys("x");
    EXPECT_TRUE(run([&] { show_already_listed(("Moje/" + name).c_str()); }));
    // The closing quote right after 127 letters proves the cut. The search goes through the
    // transcript, as a name this long spans more than one 80-column row.
    EXPECT_NE(transcript().find("\"" + name.substr(0, 127) + "\" już"), std::string::npos);
}

TEST_F(CatalogueTest, ACatalogueThatCannotBeOpenedOrWrittenChangesNothing) {
    std::filesystem::create_directory("FileList.ini");
    EXPECT_EQ(read_catalogue(), std::nullopt);
    keys("x");
    EXPECT_TRUE(run([] { show_registration_failure(); }));
    // Nine characters centred in 80 columns: (80 - 9) / 2 gives 35 whole blanks.
    EXPECT_EQ(snapshots().back().rows[0], std::string(35, ' ') + "BŁĄD nr.1");
    EXPECT_TRUE(std::filesystem::is_directory("Moje"));
    std::filesystem::remove("FileList.ini");

    platform::set_write_fault_hook([](platform::WriteStep, std::string_view) { return false; });
    EXPECT_FALSE(append_catalogue_lines({"Moje/a.dat"}));
    EXPECT_FALSE(exists("FileList.ini"));
    // With a catalogue in place a failed append must leave its old bytes, where the call above had
    // to leave no file.
    write("FileList.ini", three_lines);
    EXPECT_FALSE(append_catalogue_lines({"Moje/d.dat"}));
    EXPECT_EQ(read("FileList.ini"), three_lines);
}

TEST_F(CatalogueTest, TheTidyDeletesOnlyASmallCatalogueWithoutLines) {
    // Deletion needs both conditions: no line, and a size within the limit of the step. Ten bytes
    // of line ends still go after a choice, while six already stay after a registration.
    const struct {
        std::string catalogue;
        CatalogueTidy step;
        bool stays;
    } cases[] = {
        {"", CatalogueTidy::after_registration, false},
        {"\r\n\r\n", CatalogueTidy::after_registration, false},
        {"\r\n\r\n\r\n", CatalogueTidy::after_registration, true},
        {"\r\n\r\n\r\n\r\n\r\n", CatalogueTidy::after_choice, false},
        {"\r\n\r\n\r\n\r\n\r\n\n", CatalogueTidy::after_choice, true},
        {"Moje/a.dat", CatalogueTidy::at_start_up, true},
        {"Moje/a.dat\n", CatalogueTidy::at_start_up, true},
        {"abc", CatalogueTidy::at_start_up, true},
        {"Moje/a.dat\r\n", CatalogueTidy::at_start_up, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::utf8(c.catalogue) + " " +
                     std::to_string(static_cast<std::uint64_t>(c.step)));
        write("FileList.ini", c.catalogue);
        tidy_catalogue(c.step);
        EXPECT_EQ(exists("FileList.ini"), c.stays);
    }
    tidy_catalogue(CatalogueTidy::at_start_up);  // no catalogue: nothing to do, nothing printed
    EXPECT_EQ(screen_text(), "");
}

TEST_F(CatalogueTest, WithoutACatalogueTheChoiceSaysSoAndMakesTheFolder) {
    // The single key answers the notice; the result is false, not nullopt, because the run came to
    // its end.
    EXPECT_EQ(choose(false, "x"), false);
    EXPECT_EQ(snapshots().back().rows[0], std::string(23, ' ') + "NIE STWORZYŁEŚ ŻADNEGO SŁOWNIKA");
    EXPECT_EQ(keys_read(), 1u);
    EXPECT_TRUE(std::filesystem::is_directory("Moje"));
    EXPECT_EQ(path, "");
}

TEST_F(CatalogueTest, TheChoiceListsTheLinesAndGivesTheChosenPath) {
    write("FileList.ini", three_lines);
    EXPECT_EQ(choose(false, typed("2") + ENTER), true);
    EXPECT_EQ(path, "Moje/b.dat");
    EXPECT_EQ(snapshots().front().text(),
              " 1 - a.dat\n 2 - b.dat\n 3 - c.dat\n\nDodaj do słownika nr >>");
    // Three lines fill rows 0 to 2 and row 3 is blank, which puts the prompt and the typed 2 in
    // row 4.
    EXPECT_EQ(row(4), "Dodaj do słownika nr >> 2");
    EXPECT_EQ(read("FileList.ini"), three_lines);
}

TEST_F(CatalogueTest, NumbersFrom10OnHaveNoBlankInFront) {
    write("FileList.ini", numbered_catalogue(12));
    EXPECT_EQ(choose(false, typed("12") + ENTER), true);
    EXPECT_EQ(path, "Moje/d12.dat");
    // Numbers are set two wide, so the names line up; rows count from 0, which puts dictionary 9
    // in row 8.
    const auto& list = snapshots().front();
    EXPECT_EQ(list.rows[8], " 9 - d9.dat");
    EXPECT_EQ(list.rows[9], "10 - d10.dat");
}

TEST_F(CatalogueTest, ForeignLinesAreListedButNeverUsed) {
    const std::string long_line(300, 'L');
    // Entry 1 ends in LF, 2 has no folder, the blank line gets no number, 3 is 300 letters long
    // and 4 has no line end.
    const std::string catalogue =
        "Moje/a.dat\nBez folderu.dat\r\n\r\n" + long_line + "\nMoje/z.dat";
    write("FileList.ini", catalogue);
    EXPECT_EQ(choose(false, typed("2") + ENTER + "x"), false);
    const auto& list = snapshots().front();
    EXPECT_EQ(list.rows[0], " 1 - a.dat");
    EXPECT_EQ(list.rows[1], " 2 - Bez folderu.dat");
    // The number and dash take 5 columns and leave 75. All 305 characters need four rows, 2 to 5,
    // so the next entry starts in row 6.
    EXPECT_EQ(list.rows[2], " 3 - " + long_line.substr(0, 75));
    EXPECT_EQ(list.rows[6], " 4 - z.dat");
    // Choosing a line that names no file in Moje shows why on a red screen.
    EXPECT_EQ(snapshots().back().colour, platform::Colour::red);
    EXPECT_NE(screen_text().find("TEN WPIS NIE WSKAZUJE SŁOWNIKA W FOLDERZE MOJE!!!"),
              std::string::npos);
    // The red must be gone once the message is answered, or later output would inherit it.
    EXPECT_EQ(colour(), platform::Colour::normal);
    EXPECT_EQ(path, "");

    EXPECT_EQ(choose(false, typed("3") + ENTER + "x"), false);
    // Refused entries keep their numbers, so 4 still names z.dat.
    EXPECT_EQ(choose(false, typed("4") + ENTER), true);
    EXPECT_EQ(path, "Moje/z.dat");
    EXPECT_EQ(read("FileList.ini"), catalogue);
}

TEST_F(CatalogueTest, ANumberThatNamesNoLineChangesNothing) {
    // With three lines listed, 1 to 3 are valid and 4 is the first number above them. Dropped
    // letters leave an empty entry, the same as ENTER alone.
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
            write("FileList.ini", three_lines);
            // The message is expected in a fixed row, so each round needs an empty screen: the
            // prompt is in row 4 and ENTER moves on to row 5.
            platform::clear_screen();
            EXPECT_EQ(choose(remove, typed(c.keys) + ENTER + "x"), false);
            // The text has 26 characters, hence (80 - 26) / 2 = 27 blanks.
            EXPECT_EQ(row(5), std::string(27, ' ') + "TAKI INDEX NIE ISTNIEJE!!!");
            // Two more than the input: ENTER and the key for the message. Dropped letters count as
            // read, so "abc" gives 5; the x that a removal adds is not reached.
            EXPECT_EQ(keys_read(), c.keys.size() + 2);
            EXPECT_EQ(read("FileList.ini"), three_lines);
            EXPECT_EQ(path, "");
        }
    }
}

TEST_F(CatalogueTest, EscLeavesTheChoice) {
    write("FileList.ini", three_lines);
    // ESC wins over a number already typed: 2 is valid, yet nothing is removed.
    EXPECT_EQ(choose(true, typed("2") + ESC), false);
    EXPECT_EQ(read("FileList.ini"), three_lines);
}

TEST_F(CatalogueTest, RemovalTakesOutTheChosenLineAndKeepsTheRest) {
    write("FileList.ini", three_lines);
    EXPECT_EQ(choose(true, typed("2") + ENTER), true);
    EXPECT_EQ(row(4), "Usuń słownik nr >> 2");
    // The cut takes the line end along, so no blank line is left between the neighbours.
    EXPECT_EQ(read("FileList.ini"), "Moje/a.dat\r\nMoje/c.dat\r\n");
}

TEST_F(CatalogueTest, RemovingTheOnlyLineDeletesTheCatalogue) {
    write("FileList.ini", "Moje/a.dat\r\n");
    EXPECT_EQ(choose(true, typed("1") + ENTER), true);
    // Taking out all 12 bytes deletes the file instead of leaving an empty one.
    EXPECT_FALSE(exists("FileList.ini"));
}

TEST_F(CatalogueTest, RemovalKeepsTheBytesOfAForeignCatalogue) {
    const std::string foreign = "Moje/a.dat\n\r\nMoje/b.dat\r\nMoje/c.dat";
    // Choice 2 is the third line of the file, as the blank one has no number. The cut runs from
    // the start of the chosen line through its own line end: after choice 1 the blank line comes
    // first, and after choice 3 the text ends with the CR LF of b.dat.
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

TEST_F(CatalogueTest, RemovalWorksInALongCatalogue) {
    const std::string catalogue = numbered_catalogue(300);
    write("FileList.ini", catalogue);
    EXPECT_EQ(choose(true, typed("250") + ENTER), true);
    std::string expected = catalogue;
    const std::string line = "Moje/d250.dat\r\n";
    expected.erase(expected.find(line), line.size());
    EXPECT_EQ(read("FileList.ini"), expected);
}

TEST_F(CatalogueTest, ACatalogueThatCannotBeWrittenBackStaysAsItWas) {
    write("FileList.ini", three_lines);
    // Lets the other steps through and refuses the rename, so the new content is not put in place
    // of the old.
    platform::set_write_fault_hook([](platform::WriteStep step, std::string_view) {
        return step != platform::WriteStep::rename;
    });
    // False means that the report was not reached; the x in the script answers the failure message
    // instead.
    EXPECT_EQ(choose(true, typed("2") + ENTER + "x"), false);
    EXPECT_EQ(read("FileList.ini"), three_lines);
    // "NIE STWORZYŁ \bEŚ ŻADNEGO SŁOWNIKA \t" is 35 bytes, centred behind the typed number.
    EXPECT_EQ(snapshots().back().rows[4],
              "Usuń słownik nr >> 2" + std::string(22, ' ') + "NIE STWORZYŁEŚ ŻADNEGO SŁOWNIKA");
    EXPECT_TRUE(std::filesystem::is_directory("Moje"));
    std::vector<std::string> left;
    // The listing includes names that begin with a dot, so a temporary file left over from the
    // failed replace would show up here.
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        left.push_back(entry.path().filename().string());
    }
    // directory_iterator promises no order, so the names are sorted before they are compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"FileList.ini", "Moje"}));
}

}  // namespace
