/*
 * Follows search_entries() from the choice of a dictionary through the search text and the list of
 * matches to the changed file. A single match is handled at once, several are listed and a number
 * is asked for, and after a success or not-found screen the next search begins. A test writes the
 * dictionary, passes search() the keys that follow the choice, then compares the file, the
 * snapshots and the transcript. Removal often serves as the probe, since the entry that is gone
 * from the file is the one the search found.
 */
#include "screens/entry_search.hpp"

#include <filesystem>
#include <string>
#include <vector>

#include "console/answers.hpp"
#include "console/meanings.hpp"
#include "support/dictionary_fixture.hpp"
#include "support/screen_test.hpp"

namespace {

using test::ENTER;
using test::ESC;
using test::TAB;
using test::typed;

const std::string header(dictionary_header);
const std::string search_title =
    "Trelvik v 2.1       [TAB] - Zmaiana trybu szukania      [ESC] - Wstecz";
const std::string not_found = std::string(24, ' ') + "NIE ZNALEZIONO TAKIEGO WPISU!!!";
const std::string no_such_index = std::string(26, ' ') + "TAKI INDEX NIE ISTNIEJE!!!";

// The 80 double lines that end each match, as printed.
std::string double_rule() {
    // The line is built piece by piece because this character takes several bytes in UTF-8, so the
    // fill constructor of std::string cannot repeat it.
    std::string line;
    for (int i = 0; i < 80; ++i) line += "═";
    return "\n" + line + "\n";
}

// What the results screen prints for one match.
std::string match_block(int number, const std::string& english, int position,
                        const std::string& meanings) {
    // number counts the matches and position counts the dictionary's entries, both from 1.
    // meanings holds one meaning to a line, each with its line feed.
    return std::string(33, ' ') + "Wpis nr.: " + std::to_string(number) + "\n\n" +
           "Angielskie znaczenie: " + english + "\n" +
           "Pozycja w słowniku: " + std::to_string(position) + "\n" + "Znaczenia:\n========== \n" +
           meanings + double_rule();
}

class EntrySearchTest : public test::ScreenTest {
  protected:
    // Runs the search on Baza.dat with `script` typed after choosing it; true when the screen
    // returned by itself.
    bool search(bool removal, const std::string& script) {
        keys("A" + ENTER + script);
        // Snapshots add up over a whole test, so the start of this run is noted before it begins;
        // otherwise shown() could find a screen of an earlier search.
        first_snapshot_ = snapshots().size();
        return run(
            [removal] { search_entries(removal ? EntryAction::remove : EntryAction::modify); });
    }
    // The snapshot at the first key the last search read while `text` was on the window.
    const test::Snapshot* shown(const std::string& text) const {
        // The earliest match is returned, or null when the text was never on the window at a key.
        // The pointer leads into snapshots(), so use it before another run adds to them.
        for (std::size_t i = first_snapshot_; i < snapshots().size(); ++i) {
            if (snapshots()[i].text().find(text) != std::string::npos) return &snapshots()[i];
        }
        return nullptr;
    }
    // Everything printed from the last time `text` was printed on.
    std::string printed_from(const std::string& text) const {
        const std::string all = transcript();
        // The transcript covers all runs of a test, and searching from its end picks the latest
        // printing. A text that was never printed gives an empty string, which fails a comparison
        // instead of throwing in substr.
        const auto at = all.rfind(text);
        return at == std::string::npos ? "" : all.substr(at);
    }

  private:
    std::size_t first_snapshot_ = 0;
};

TEST_F(EntrySearchTest, EnglishAndPolishSearchesFindWholeWordsAndWholeMeanings) {
    const test::Entry apple{"Jabłko", "Apple"};
    const test::Entry house{"Dom Budynek", "House"};
    const test::Entry home{"Dom rodzinny", "Home"};
    const test::Entry turtle{"Żółw", "Turtle"};
    const test::Entry empty{"Pusty", ""};
    const std::vector<test::Entry> all{apple, house, home, turtle, empty};
    // A meaning begins at a capital letter. "Dom Budynek" holds two, so dom finds house, while
    // "Dom rodzinny" is a single one that only the full two words find. The empty text finds the
    // entry whose English word is empty but matches no Polish meaning.
    const struct {
        const char* name;
        std::string typed;
        std::vector<test::Entry> after;  // empty: nothing found
    } cases[] = {
        {"English ignores case", "aPPLE", {house, home, turtle, empty}},
        {"English needs the whole word", "appl", {}},
        {"a Polish meaning", TAB + "dom", {apple, home, turtle, empty}},
        {"part of a meaning", TAB + "do", {}},
        {"a meaning of two words", TAB + "dom rodzinny", {apple, house, turtle, empty}},
        {"Polish letters", TAB + typed("żółw"), {apple, house, home, empty}},
        {"an English word in the Polish search", TAB + "house", {}},
        {"TAB twice searches English", TAB + TAB + "house", {apple, home, turtle, empty}},
        {"an empty English word", "", {apple, house, home, turtle}},
        {"an empty Polish meaning", TAB, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write("Baza.dat", test::dictionary(all));
        // The blank closes the success or the not-found screen, whichever came, and ESC leaves the
        // search that starts after it.
        ASSERT_TRUE(search(true, c.typed + ENTER + " " + ESC));
        if (c.after.empty()) {
            EXPECT_EQ(read("Baza.dat"), test::dictionary(all));
            const auto* screen = shown(not_found);
            ASSERT_NE(screen, nullptr);
            EXPECT_EQ(screen->text(), std::string(10, '\n') + not_found);
            EXPECT_EQ(screen->colour, platform::Colour::red);
        } else {
            // One match is deleted at once, with no list and no question.
            EXPECT_EQ(read("Baza.dat"), test::dictionary(c.after));
            const auto* screen = shown("Wpis usunięty pomyślnie");
            ASSERT_NE(screen, nullptr);
            EXPECT_EQ(screen->text(),
                      std::string(10, '\n') + std::string(28, ' ') + "Wpis usunięty pomyślnie");
            EXPECT_EQ(screen->colour, platform::Colour::green);
        }
        // Then the next search begins, in English and in the normal colours.
        EXPECT_EQ(snapshots().back().text(), "Podaj wpis do skasowania (ANG):");
        EXPECT_EQ(colour(), platform::Colour::normal);
    }
}

TEST_F(EntrySearchTest, TheScreenAsksForTheDictionaryThenForTheSearchText) {
    write("Baza.dat", test::dictionary({{"Kot", "Cat"}}));
    for (const bool removal : {true, false}) {
        const std::size_t from = snapshots().size();
        ASSERT_TRUE(search(removal, TAB + "kot" + TAB + ESC));
        // The address is taken after the run, which adds the snapshots. The keys are A, ENTER,
        // TAB, k, o, t, TAB and ESC, so index 2 is the empty English prompt, 6 the Polish one with
        // the word typed, and 7 the English one again: TAB changes the language and keeps the
        // text.
        const test::Snapshot* shots = &snapshots()[from];
        EXPECT_EQ(shots[0].title, removal ? "Trelvik v 2.1  Słownik ► Usuń wpis ze słownika"
                                          : "Trelvik v 2.1  Słownik ► Edytuj wpis ze słownika");
        EXPECT_NE(shots[0].text().find(" A - słownik główny"), std::string::npos);
        const std::string prompt = removal ? "Podaj wpis do skasowania" : "Podaj wpis do edycji";
        EXPECT_EQ(shots[2].text(), prompt + " (ANG):");
        EXPECT_EQ(shots[2].title, search_title);
        EXPECT_EQ(shots[6].text(), prompt + " (POL): Kot");
        EXPECT_EQ(shots[7].text(), prompt + " (ANG): Kot");
    }
    EXPECT_EQ(read("Baza.dat"), test::dictionary({{"Kot", "Cat"}}));
}

TEST_F(EntrySearchTest, ADictionaryWithoutEntriesShowsNoNotFoundScreen) {
    for (const std::string& content : {header, header.substr(0, 5), std::string()}) {
        write("Baza.dat", content);
        // No key stands between ENTER and ESC for a message: if one were shown, it would take the
        // ESC and the run would be out of keys.
        ASSERT_TRUE(search(true, "cat" + ENTER + ESC));
        EXPECT_EQ(snapshots().back().text(), "Podaj wpis do skasowania (ANG):");
        EXPECT_EQ(transcript().find("NIE ZNALEZIONO"), std::string::npos);
        EXPECT_EQ(read("Baza.dat"), content);
    }
}

TEST_F(EntrySearchTest, AMissingDictionaryIsReportedBelowThePrompt) {
    // The blank answers the message and the whole screen returns, so no ESC follows as it does
    // after a search that found nothing.
    ASSERT_TRUE(search(false, "cat" + ENTER + " "));
    EXPECT_EQ(screen_text(), "Podaj wpis do edycji (ANG): Cat\n\nPlik nie istnieje!!!");
    // Searching must not create the file it failed to open.
    EXPECT_FALSE(exists("Baza.dat"));
}

TEST_F(EntrySearchTest, SeveralMatchesAreListedAndTheChosenOneIsHandled) {
    const test::Entry cat1{"Kot", "Cat"};
    const test::Entry dog{"Pies", "Dog"};
    const test::Entry cat2{"Kocur Mruczek", "Cat"};
    const test::Entry cow{"Krowa", "Cow"};
    const test::Entry cat3{"Kicia", "Cat"};
    // Other entries stand between the matches, so a match's number and its position differ: the
    // second match is the third entry.
    write("Baza.dat", test::dictionary({cat1, dog, cat2, cow, cat3}));
    // The 3 is a number from the list and removes Kicia, the fifth entry. Taken as a position it
    // would remove "Kocur Mruczek".
    ASSERT_TRUE(search(true, "cat" + ENTER + "3" + ENTER + " " + ESC));

    EXPECT_EQ(printed_from("Znaleziono"),
              "Znaleziono 3 wpisy zawierające frazę:  Cat\n\n" + match_block(1, "Cat", 1, "Kot\n") +
                  match_block(2, "Cat", 3, "Kocur\nMruczek\n") +
                  match_block(3, "Cat", 5, "Kicia\n") + "Chcę usunąć wpis nr.: 3" +
                  std::string(10, '\n') + std::string(28, ' ') + "Wpis usunięty pomyślnie" +
                  "Podaj wpis do skasowania (ANG): ");
    EXPECT_EQ(read("Baza.dat"), test::dictionary({cat1, dog, cat2, cow}));
    // The results' title stays during the next searches.
    EXPECT_EQ(title(), "Trelvik v 2.1  Znaleziono 3 wpisy zawierające frazę: Cat");
}

TEST_F(EntrySearchTest, TheCountDecidesThePhraseAndWhetherTheTitleShowsIt) {
    // The wording changes between 4 and 5, as Polish plurals do. The title shows the result for
    // the counts up to 9 here, while at 12 the title of the search prompt stays.
    const struct {
        int count;
        std::string line;
        std::string title;
    } cases[] = {
        {2, "Znaleziono 2 wpisy zawierające frazę:  Cat",
         "Trelvik v 2.1  Znaleziono 2 wpisy zawierające frazę: Cat"},
        {4, "Znaleziono 4 wpisy zawierające frazę:  Cat",
         "Trelvik v 2.1  Znaleziono 4 wpisy zawierające frazę: Cat"},
        {5, "Znaleziono 5 wpisów zawierających frazę:  Cat",
         "Trelvik v 2.1  Znaleziono 5 wpisów zawierających frazę: Cat"},
        {9, "Znaleziono 9 wpisów zawierających frazę:  Cat",
         "Trelvik v 2.1  Znaleziono 9 wpisów zawierających frazę: Cat"},
        {12, "Znaleziono 12 wpisów zawierających frazę:  Cat", search_title},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        write("Baza.dat", test::dictionary(std::vector<test::Entry>(c.count, {"Kot", "Cat"})));
        ASSERT_TRUE(search(true, "cat" + ENTER + ESC));
        // Both sides are UTF-8, so the size in bytes fits; the 2 covers the line feeds that close
        // the heading.
        EXPECT_EQ(printed_from("Znaleziono").substr(0, c.line.size() + 2), c.line + "\n\n");
        EXPECT_EQ(snapshots().back().title, c.title);
    }
}

TEST_F(EntrySearchTest, ATypedPhraseShowsInTheTitleAsTyped) {
    // The phrase appears as the prompt holds it, with its first letter raised. The signs &, | and
    // > have a meaning in command lines and must reach the title as plain characters.
    const struct {
        std::vector<test::Entry> entries;
        std::string typed;
        std::string title;
    } cases[] = {
        {{{"Żółw", "Turtle"}, {"Żółw", "Tortoise"}},
         TAB + typed("żółw"),
         "Trelvik v 2.1  Znaleziono 2 wpisy zawierające frazę: Żółw"},
        {{{"Muzyka", "R&b|x>"}, {"Rytm", "R&b|x>"}},
         "r&b|x>",
         "Trelvik v 2.1  Znaleziono 2 wpisy zawierające frazę: R&b|x>"},
    };
    for (const auto& c : cases) {
        write("Baza.dat", test::dictionary(c.entries));
        // ESC at the number prompt ends the run before anything is asked about the new entry, so
        // the file must stay as it was.
        ASSERT_TRUE(search(false, c.typed + ENTER + ESC));
        EXPECT_EQ(title(), c.title);
        EXPECT_EQ(read("Baza.dat"), test::dictionary(c.entries));
    }
    EXPECT_NE(printed_from("Znaleziono").find("Chcę zmodyfikować wpis nr.: "), std::string::npos);
}

TEST_F(EntrySearchTest, ANumberThatNamesNoMatchEndsTheScreen) {
    const std::string dictionary =
        test::dictionary({{"Kot", "Cat"}, {"Kocur", "Cat"}, {"Kicia", "Cat"}});
    // With three matches 4 is just past the end, and texts without a leading number are refused
    // like 0. The last blank is for the error screen, and no ESC follows because the screen then
    // returns and starts no new search.
    for (const std::string number : {"0", "", "abc", "4", "-1", "99999999"}) {
        SCOPED_TRACE(number);
        write("Baza.dat", dictionary);
        ASSERT_TRUE(search(true, "cat" + ENTER + number + ENTER + " "));
        EXPECT_EQ(read("Baza.dat"), dictionary);
        const auto& screen = snapshots().back();
        EXPECT_EQ(screen.text(), std::string(10, '\n') + no_such_index);
        EXPECT_EQ(screen.colour, platform::Colour::red);
        EXPECT_EQ(colour(), platform::Colour::normal);
    }
    // ESC at the number ends it too, quietly.
    write("Baza.dat", dictionary);
    ASSERT_TRUE(search(true, "cat" + ENTER + ESC));
    EXPECT_EQ(read("Baza.dat"), dictionary);
}

TEST_F(EntrySearchTest, TheNumberIsReadFromTheStartOfTheText) {
    // Each form means 2: leading blanks and zeros do not matter and reading stops at the first
    // letter. Kocur, the second match, is therefore the entry that goes.
    for (const std::string number : {"2abc", " 2", "02"}) {
        SCOPED_TRACE(number);
        write("Baza.dat", test::dictionary({{"Kot", "Cat"}, {"Kocur", "Cat"}, {"Kicia", "Cat"}}));
        ASSERT_TRUE(search(true, "cat" + ENTER + number + ENTER + " " + ESC));
        EXPECT_EQ(read("Baza.dat"), test::dictionary({{"Kot", "Cat"}, {"Kicia", "Cat"}}));
    }
}

TEST_F(EntrySearchTest, MoreThanAHundredMatchesAreAllListedAndChoosable) {
    std::vector<test::Entry> entries(120, {"Kot", "Cat"});
    // One entry differs from the other 119, so the listing and the file show that number 120
    // really reached the last match and not some other one.
    entries.back().polish = "Kocur";
    write("Baza.dat", test::dictionary(entries));
    ASSERT_TRUE(search(true, "cat" + ENTER + "120" + ENTER + " " + ESC));
    const std::string listed = printed_from("Znaleziono");
    // rfind with position 0 tests only the start of the text, so this checks how the listing
    // begins.
    EXPECT_EQ(listed.rfind("Znaleziono 120 wpisów zawierających frazę:  Cat\n\n", 0), 0u);
    EXPECT_NE(listed.find(match_block(120, "Cat", 120, "Kocur\n")), std::string::npos);
    entries.pop_back();
    EXPECT_EQ(read("Baza.dat"), test::dictionary(entries));
}

TEST_F(EntrySearchTest, EachSearchSeesTheDictionaryAsThePreviousOneLeftIt) {
    write("Baza.dat", test::dictionary({{"Kot", "Cat"}, {"Pies", "Dog"}, {"Kicia", "Cat"}}));
    // The first dog is deleted and the second finds nothing, each followed by a blank for its
    // screen. Then cat has two matches, and ESC leaves at the number prompt.
    ASSERT_TRUE(search(true, "dog" + ENTER + " " + "dog" + ENTER + " " + "cat" + ENTER + ESC));
    EXPECT_NE(shown(not_found), nullptr);
    // The entry behind the deleted one moved up one place.
    EXPECT_EQ(printed_from("Znaleziono"),
              "Znaleziono 2 wpisy zawierające frazę:  Cat\n\n" + match_block(1, "Cat", 1, "Kot\n") +
                  match_block(2, "Cat", 2, "Kicia\n") + "Chcę usunąć wpis nr.: ");
}

TEST_F(EntrySearchTest, AModifiedEntryKeepsItsPlaceAndTheUserDictionaryStaysReachable) {
    std::filesystem::create_directory("Moje");
    // The catalogue names the dictionary in CP852, while the file itself has a UTF-8 name, so the
    // search has to convert the path to reach it.
    write("FileList.ini", test::cp852("Moje/Zwierzęta.dat\r\n"));
    const std::string on_disk = "Moje/Zwierzęta.dat";
    write(on_disk, test::dictionary({{"Kot", "Cat"}, {"Pies", "Dog"}, {"Kicia", "Cat"}}));
    // Choice 1 is the catalogue's dictionary. The first cat has two matches, so a 1 picks one
    // before the new texts are typed; dog has one match and goes straight to wolf and wilk. Each
    // change is followed by a blank for its success screen, and the last cat lists the result
    // until ESC.
    keys("1" + ENTER + "cat" + ENTER + "1" + ENTER + "cat" + ENTER + typed("kot domowy") + ENTER +
         " " + "dog" + ENTER + "wolf" + ENTER + "wilk" + ENTER + " " + "cat" + ENTER + ESC);
    ASSERT_TRUE(run([] { search_entries(EntryAction::modify); }));

    // search() was not used here, so first_snapshot_ is still 0 and shown() looks through the
    // entire run.
    const auto* success = shown("Wpis zmodyfikowany pomyślnie");
    ASSERT_NE(success, nullptr);
    EXPECT_EQ(success->text(),
              std::string(10, '\n') + std::string(26, ' ') + "Wpis zmodyfikowany pomyślnie");
    EXPECT_EQ(success->colour, platform::Colour::green);
    EXPECT_EQ(read(on_disk),
              test::dictionary({{"Kot domowy", "Cat"}, {"Wilk", "Wolf"}, {"Kicia", "Cat"}}));
    // The copy holds the dictionary from before the last modification.
    EXPECT_EQ(read("BAK/Zwierzęta.dat.BAK"),
              test::dictionary({{"Kot domowy", "Cat"}, {"Pies", "Dog"}, {"Kicia", "Cat"}}));
    // Kicia is still the third entry, and "Kot domowy" is listed as one meaning because its second
    // word begins with a small letter.
    EXPECT_EQ(printed_from("Znaleziono"), "Znaleziono 2 wpisy zawierające frazę:  Cat\n\n" +
                                              match_block(1, "Cat", 1, "Kot domowy\n") +
                                              match_block(2, "Cat", 3, "Kicia\n") +
                                              "Chcę zmodyfikować wpis nr.: ");
}

// The Polish search finds a meaning where the meaning list would have it, whatever blanks,
// line feeds and letters the stored text holds.
TEST_F(EntrySearchTest, APolishSearchAgreesWithTheMeaningList) {
    // The phrases are written as the prompt would turn them out, first letter raised and the rest
    // lowered. Otherwise the search would look for another text than the one given to
    // accepts_meaning. A new case has to keep to this form.
    const struct {
        const char* polish;
        const char* phrase;
    } cases[] = {
        {"Dom Budynek", "Budynek"}, {"Dom  Budynek", "Budynek"},
        {"Dom budynek", "Budynek"}, {"Dom\nbudynek", "Budynek"},
        {"Dom \nBudynek", "Dom"},   {"Dom ", "Dom"},
        {"Dom Łódź", "Łódź"},       {"DOM", "Dom"},
        {"Dom Łódź", "Dom łódź"},   {" Dom", "Dom"},
        {"Dom Ogród", "Ogr"},       {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.polish) + " / " + c.phrase);
        const std::string polish = test::cp852(c.polish);
        const std::string phrase = test::cp852(c.phrase);
        // The expected answer comes from the meaning list itself and is not written into the
        // table, so the test checks that the two agree, whichever answer they give.
        const bool listed = accepts_meaning(meaning_list(polish), phrase, false);
        // With a single entry there is at most one match, so no number is asked for and one script
        // serves both outcomes.
        const std::string file = test::dictionary({{c.polish, "Word"}});
        write("Baza.dat", file);
        // Deleting the one match is how the screen shows it found it.
        ASSERT_TRUE(search(true, typed(c.phrase) + test::TAB + ENTER + " " + ESC));
        // A changed file means the entry was found and deleted; an equal one means the search
        // found nothing.
        EXPECT_EQ(read("Baza.dat") != file, listed);
    }
}

}  // namespace
