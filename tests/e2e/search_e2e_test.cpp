// Finding, changing and listing entries in the built program, reached as a user reaches them:
// main menu "1", then "9" (delete), "8" (modify) or TAB (listing) in the dictionary menu.
#include <sys/wait.h>

#include <memory>
#include <string>

#include "support/dictionary_fixture.hpp"
#include "support/pty_program.hpp"
#include "support/screen_test.hpp"

namespace {

using test::PtyProgram;

// Drives the delete, modify and list screens through a pseudo-terminal, then compares the
// dictionary file on disk with the expected entries. The fixture writes a three-entry dictionary
// and waits for the main menu before a test begins. Tests move on with step(), which returns only
// once the expected text has appeared, so each key reaches the screen it is meant for. leave()
// must run before the files are read, since it waits for the program to exit.
const std::string green = "\x1b[0;32m";
const std::string dictionary_menu_end = "0 - Usuń słownik";

class SearchEndToEnd : public test::ScreenTest {
  protected:
    void SetUp() override {
        test::ScreenTest::SetUp();
        write("Settings.stg", std::string(17, '\0'));
        // "Cat" stands at positions 1 and 3 and "Dog" only at 2, so one search finds a single
        // entry and another finds several.
        write("Baza.dat", test::dictionary({{"Kot", "Cat"}, {"Pies", "Dog"}, {"Kicia", "Cat"}}));
        program_ = std::make_unique<PtyProgram>(std::vector<std::string>{TRELVIK_PROGRAM},
                                                directory().string());
        ASSERT_TRUE(program_->wait_for("4 - Opcje"));
    }

    // Sends `keys` and waits for `text` to show after them.
    bool step(const std::string& keys, const std::string& text) {
        // Marking before sending keeps text from an earlier screen from satisfying the wait, and
        // lets a test read just this step's output with output_since_mark().
        program_->mark();
        program_->send(keys);
        return program_->wait_for(text);
    }

    // ESC back through the dictionary menu and the main menu, which ends the program.
    void leave() {
        ASSERT_TRUE(step("\x1b", dictionary_menu_end));
        program_->send("\x1b\x1b");
        const auto status = program_->wait_exit();
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    }

    std::unique_ptr<PtyProgram> program_;
};

TEST_F(SearchEndToEnd, DeletingOneMatchAtOnceAndOneOfSeveralByItsNumber) {
    ASSERT_TRUE(step("1", dictionary_menu_end));
    ASSERT_TRUE(step("9", "Chcę skorzystać ze słownika nr >>"));
    ASSERT_TRUE(step("a\r", "Podaj wpis do skasowania (ANG): "));
    // A single match is deleted without asking for a number. The lower-case "dog" finds "Dog".
    ASSERT_TRUE(step("dog\r", "Wpis usunięty pomyślnie"));
    EXPECT_NE(program_->output_since_mark().find(green), std::string::npos);
    ASSERT_TRUE(step(" ", "Podaj wpis do skasowania (ANG): "));
    ASSERT_TRUE(step("cat\r", "Chcę usunąć wpis nr.: "));
    const std::string results = program_->output_since_mark();
    EXPECT_NE(results.find("Znaleziono 2 wpisy zawierające frazę:  Cat"), std::string::npos);
    EXPECT_NE(results.find("\x1b]2;Trelvik v 2.1  Znaleziono 2 wpisy zawierające frazę: Cat\x1b\\"),
              std::string::npos);
    // With Dog gone, the Kicia entry has moved up from position 3 to 2.
    EXPECT_NE(results.find("Pozycja w słowniku: 2"), std::string::npos);
    // The 2 picks the second match, Kicia, so only Kot is left in the file.
    ASSERT_TRUE(step("2\r", "Wpis usunięty pomyślnie"));
    ASSERT_TRUE(step(" ", "Podaj wpis do skasowania (ANG): "));
    leave();
    EXPECT_EQ(read("Baza.dat"), test::dictionary({{"Kot", "Cat"}}));
}

TEST_F(SearchEndToEnd, ModifyingAnEntryFoundByItsPolishMeaning) {
    ASSERT_TRUE(step("1", dictionary_menu_end));
    ASSERT_TRUE(step("8", "Chcę skorzystać ze słownika nr >>"));
    ASSERT_TRUE(step("a\r", "Podaj wpis do edycji (ANG): "));
    // TAB switches the search from the English word to the Polish meaning.
    ASSERT_TRUE(step("\t", "Podaj wpis do edycji (POL): "));
    ASSERT_TRUE(step("pies\r", "Podaj słowo po angielsku: "));
    ASSERT_TRUE(step("wolf\r", "Podaj słowo po polsku:    "));
    ASSERT_TRUE(step("wilk\r", "Wpis zmodyfikowany pomyślnie"));
    EXPECT_NE(program_->output_since_mark().find(green), std::string::npos);
    ASSERT_TRUE(step(" ", "Podaj wpis do edycji (ANG): "));
    leave();
    // The changed entry keeps its place between the other two, while the backup holds the
    // dictionary as it was before the change.
    EXPECT_EQ(read("Baza.dat"),
              test::dictionary({{"Kot", "Cat"}, {"Wilk", "Wolf"}, {"Kicia", "Cat"}}));
    EXPECT_EQ(read("BAK/Baza.dat.BAK"),
              test::dictionary({{"Kot", "Cat"}, {"Pies", "Dog"}, {"Kicia", "Cat"}}));
}

TEST_F(SearchEndToEnd, ListingEveryEntryWithItsStatus) {
    ASSERT_TRUE(step("1", dictionary_menu_end));
    ASSERT_TRUE(step("\t", "Chcę skorzystać ze słownika nr >>"));
    // Waiting for the last of the three rows means the rows above it have already arrived.
    ASSERT_TRUE(step("a\r", "   3 | Cat"));
    const std::string listing = program_->output_since_mark();
    EXPECT_NE(listing.find("Wpis:|            Angielski             |                Status\r\n"),
              std::string::npos);
    // The English column is 32 characters wide: 3 for "Cat" and 29 spaces.
    EXPECT_NE(listing.find("   1 | Cat" + std::string(29, ' ') + " | Ok\r\n"), std::string::npos);
    leave();
}

}  // namespace
