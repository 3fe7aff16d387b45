/*
 * Drives the options screen with scripted keys and checks each change in up to three places: the
 * drawn text, the Settings fields and the bytes of Settings.stg. The screen works directly on the
 * fixture's settings, so a field set by a test shows in the next run, and a key pressed in a run
 * shows in the fields afterwards. Options and the unsaved star last from one options() call to the
 * next within a test, which lets a test leave the screen and come back. A test that wants a fresh
 * start between cases calls new_run() first.
 */
#include "screens/options_screen.hpp"

#include <climits>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/files.hpp"
#include "support/screen_test.hpp"

namespace {

using test::CTRL_S;
using test::ENTER;
using test::ESC;

const std::string title_text = "Trelvik v 2.1  Menu ► Opcje        [ESC] - Wstecz";

// The screen with the given values of options 1 to 7 and the star.
std::string screen_with(const char* v1, const char* v2, const char* v3, const char* v4,
                        const char* v5, const char* v6, const std::string& v7, bool star) {
    // Values line up in one column. Option 5 takes two lines, so counting rows from 0 the limit
    // stands in row 7 and the save hint in row 9, the rows that later tests read.
    return std::string("1 - Podaj poprawną odpowiedź przy złej:       ") + v1 +
           "\n2 - Pokazuj wyrazy słownika:                  " + v2 +
           "\n3 - Pokazuj ilość dobrych i złych odpowiedzi: " + v3 +
           "\n4 - Włącz automatyczne zapisywanie ustawień:  " + v4 +
           "\n5 - Twórz kopie zapasowe słowników w folderze" +
           "\n    \"\\BAK\" przy zmianie jego zawartości:      " + v5 +
           "\n6 - Akceptuj odmianę słów przy odpowiedziach: " + v6 +
           "\n7 - Limit odpowiedzi w sesji:                 " + v7 +
           "\n\nCTRL + S - Zapisz ustawienia" + (star ? "*" : "");
}

// Every switch is off here. Option 1 still reads TAK because its setting is kept the other way
// round, as hide_correct_answer.
const std::string first_visit =
    screen_with("TAK", "LOSOWO", "NIE", "NIE", "NIE", "NIE", "BRAK", false);

class OptionsScreenTest : public test::ScreenTest {
  protected:
    // Runs the options screen with `script`; its result, or nothing when the keys ran out.
    std::optional<bool> options(const std::string& script) {
        keys(script);
        bool result = false;
        // Keys running out must stay distinct from a result of false, which the screen gives when
        // ESC could not save.
        if (!run([&] { result = screen->run(); })) return std::nullopt;
        return result;
    }
    static std::string bytes(std::initializer_list<int> values) { return test::codes(values); }

    // The settings and the screen as a new run of the program has them.
    void new_run() {
        // The settings are assigned in place because the screen goes on using this very object;
        // emplace then drops the old screen together with its star.
        settings = Settings{};
        screen.emplace(settings);
    }
    bool unsaved() const { return screen->unsaved(); }

    // Must stay declared before the screen: members are built in this order, and the screen's
    // initialiser takes the settings.
    Settings settings;
    std::optional<OptionsScreen> screen{std::in_place, settings};
};

TEST_F(OptionsScreenTest, TheFirstVisitShowsTheDefaults) {
    // Text left by another screen: the exact comparison below fails if the options are drawn
    // without clearing it.
    platform::print("main menu");
    EXPECT_EQ(options(ESC), true);
    EXPECT_EQ(snapshots().back().text(), first_visit);
    EXPECT_EQ(snapshots().back().title, title_text);
    // The save hint ends with a blank where the star would be.
    EXPECT_NE(transcript().find("CTRL + S - Zapisz ustawienia \n"), std::string::npos);
    // ESC writes the file even though nothing was changed; the defaults are 17 zero bytes.
    EXPECT_EQ(read("Settings.stg"), std::string(17, '\0'));
}

TEST_F(OptionsScreenTest, EachKeySwitchesItsOptionAndShowsTheStar) {
    const struct {
        std::string keys;
        std::string screen;
        // Bytes 0 to 2 hold options 1 to 3, byte 3 the limit switch, bytes 4 to 7 its number with
        // the low byte first, bytes 8 to 13 its digits as text, and bytes 14 to 16 options 4 to 6.
        // A limit of 25 thus gives 1, then 0x19 0 0 0, then '2' '5'. The last case, "11", switches
        // an option there and back: the file holds the defaults again, yet the star stays, as it
        // marks a key press and not a difference.
        std::string file;
    } cases[] = {
        {"1", screen_with("NIE", "LOSOWO", "NIE", "NIE", "NIE", "NIE", "BRAK", true),
         bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"2", screen_with("TAK", "PO KOLEI", "NIE", "NIE", "NIE", "NIE", "BRAK", true),
         bytes({0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"3", screen_with("TAK", "LOSOWO", "TAK", "NIE", "NIE", "NIE", "BRAK", true),
         bytes({0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"4", screen_with("TAK", "LOSOWO", "NIE", "TAK", "NIE", "NIE", "BRAK", true),
         bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0})},
        {"5", screen_with("TAK", "LOSOWO", "NIE", "NIE", "TAK", "NIE", "BRAK", true),
         bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0})},
        {"6", screen_with("TAK", "LOSOWO", "NIE", "NIE", "NIE", "TAK", "BRAK", true),
         bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1})},
        {"725" + ENTER, screen_with("TAK", "LOSOWO", "NIE", "NIE", "NIE", "NIE", "25", true),
         bytes({0, 0, 0, 1, 0x19, 0, 0, 0, '2', '5', 0, 0, 0, 0, 0, 0, 0})},
        {"11", first_visit + "*", std::string(17, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        new_run();
        // No ESC in the script, so the run stops with the screen still up and the star can be seen
        // before any save.
        EXPECT_EQ(options(c.keys), std::nullopt);
        EXPECT_EQ(screen_text(), c.screen);
        EXPECT_EQ(title(), title_text);
        EXPECT_TRUE(unsaved());
        // Goes on with the same screen. It is CTRL+S that clears the star here, since ESC alone
        // leaves it on while automatic saving is off.
        EXPECT_EQ(options(CTRL_S + ESC), true);
        EXPECT_FALSE(unsaved());
        EXPECT_EQ(read("Settings.stg"), c.file);
    }
}

TEST_F(OptionsScreenTest, UnlistedKeysDoNothing) {
    const std::string unlisted = "890xQ " + ENTER + test::TAB + test::UP + test::F1 + test::F12 +
                                 test::DELETE + test::typed("ą");
    EXPECT_EQ(options(unlisted), std::nullopt);
    // Counted in bytes, so every code of the cursor, function and Polish keys has been taken and
    // none is left to act as an option key.
    EXPECT_EQ(keys_read(), unlisted.size());
    for (const auto& shot : snapshots()) EXPECT_EQ(shot.text(), first_visit);
    // Drawn once, with the blank that ends line 5 and the blank in place of the star.
    std::string drawn = first_visit + " \n";
    // The expected text has no blanks at line ends but the transcript keeps them; 8 is the length
    // of "folderze", so the blank goes in right behind the word.
    drawn.replace(drawn.find("folderze") + 8, 0, " ");
    EXPECT_EQ(transcript(), drawn);
    EXPECT_FALSE(unsaved());
    EXPECT_FALSE(exists("Settings.stg"));
}

TEST_F(OptionsScreenTest, TheBackupOptionMakesTheFolderEitherWay) {
    EXPECT_EQ(options("5"), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_directory("BAK"));
    EXPECT_TRUE(settings.back_up_dictionaries);
    // Without removing the folder the second check would pass on the one left by switching the
    // option on.
    std::filesystem::remove("BAK");
    EXPECT_EQ(options("5"), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_directory("BAK"));
    EXPECT_FALSE(settings.back_up_dictionaries);
}

TEST_F(OptionsScreenTest, TheLimitIsTypedAfterItsOwnPrompt) {
    // The 7 opens the prompt and the rest is typed into it: 2 and 0 stay, x and the blank go.
    // While the limit is being typed, the save hint below is not drawn.
    EXPECT_EQ(options("72x 0"), std::nullopt);
    // Letters and blanks are dropped without a beep.
    EXPECT_EQ(screen_text(),
              "1 - Podaj poprawną odpowiedź przy złej:       TAK\n"
              "2 - Pokazuj wyrazy słownika:                  LOSOWO\n"
              "3 - Pokazuj ilość dobrych i złych odpowiedzi: NIE\n"
              "4 - Włącz automatyczne zapisywanie ustawień:  NIE\n"
              "5 - Twórz kopie zapasowe słowników w folderze\n"
              "    \"\\BAK\" przy zmianie jego zawartości:      NIE\n"
              "6 - Akceptuj odmianę słów przy odpowiedziach: NIE\n"
              "7 - Limit odpowiedzi w sesji:               >>20");
    EXPECT_EQ(bells(), 0);
}

TEST_F(OptionsScreenTest, TheLimitGoesOnOnlyWithANumberOfQuestions) {
    // The first 7 of the keys picks the option; what follows is the limit. "7007" therefore types
    // "007", which counts as 7 but is shown as typed. Too large a number is held at UINT_MAX while
    // its own digits stay on the screen. ESC and zero both wipe an earlier 15 to 0, whereas an
    // empty line takes the 15 up again, with no text to show for it.
    const struct {
        const char* name;
        unsigned limit_before_number;
        bool limit_before;
        std::string keys;
        bool limit;
        unsigned limit_number;
        std::string shown;
    } cases[] = {
        {"a number", 0, false, "720" + ENTER, true, 20, "20"},
        {"leading zeros", 0, false, "7007" + ENTER, true, 7, "007"},
        {"switched off, it keeps its number", 20, true, "7", false, 20, "BRAK"},
        {"ESC", 15, false, "712" + ESC, false, 0, "BRAK"},
        {"zero", 15, false, "70" + ENTER, false, 0, "BRAK"},
        {"an empty line keeps the number there was", 15, false, "7" + ENTER, true, 15, ""},
        {"an empty line without a number", 0, false, "7" + ENTER, false, 0, "BRAK"},
        {"the largest 32-bit number", 0, false, "74294967295" + ENTER, true, UINT_MAX,
         "4294967295"},
        {"past the 32-bit range: the largest number", 0, false, "74294967296" + ENTER, true,
         UINT_MAX, "4294967296"},
        {"31 digits", 0, false, "7" + std::string(31, '9') + ENTER, true, UINT_MAX,
         std::string(31, '9')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        new_run();
        settings.answer_limit = c.limit_before_number;
        settings.limit_on = c.limit_before;
        // Only a limit that is on has its typed text, so the fixture is put in the state that
        // typing 20 would leave.
        if (settings.limit_on) std::strcpy(settings.limit_text, "20");
        EXPECT_EQ(options(c.keys), std::nullopt);
        EXPECT_EQ(settings.limit_on, c.limit);
        EXPECT_EQ(settings.answer_limit, c.limit_number);
        std::string option = "7 - Limit odpowiedzi w sesji:                 " + c.shown;
        option.erase(option.find_last_not_of(' ') + 1);  // rows are read without end blanks
        EXPECT_EQ(row(7), option);
        // The star comes on in every case, even where the limit ends up off as before.
        EXPECT_EQ(row(9), "CTRL + S - Zapisz ustawienia*");
    }
}

TEST_F(OptionsScreenTest, ASevenDigitLimitIsCountedWholeAndStoredAsSixDigits) {
    // The number and its text are stored apart: 1234567 is 0x12D687, written as 87 D6 12 00, while
    // the text field has room for six digits and loses the 7.
    EXPECT_EQ(options("71234567" + ENTER + CTRL_S), std::nullopt);
    EXPECT_EQ(settings.answer_limit, 1234567u);
    EXPECT_EQ(read("Settings.stg"),
              bytes({0, 0, 0, 1, 0x87, 0xD6, 0x12, 0, '1', '2', '3', '4', '5', '6', 0, 0, 0}));
}

TEST_F(OptionsScreenTest, CtrlSSavesAndTakesTheStarAwayAtOnce) {
    EXPECT_EQ(options("3" + CTRL_S), std::nullopt);
    EXPECT_EQ(row(9), "CTRL + S - Zapisz ustawienia");
    EXPECT_EQ(read("Settings.stg"), bytes({0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(OptionsScreenTest, EscSavesAlwaysButClearsTheStarOnlyWithAutomaticSaving) {
    EXPECT_EQ(options("6" + ESC), true);
    EXPECT_EQ(read("Settings.stg"), bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    // An empty script only draws the screen again, which shows whether the star outlived the ESC.
    EXPECT_EQ(options(""), std::nullopt);
    EXPECT_EQ(row(9), "CTRL + S - Zapisz ustawienia*");

    EXPECT_EQ(options("4" + ESC), true);
    // Byte 16 is still set from the first visit; byte 14 is the automatic saving just switched on.
    EXPECT_EQ(read("Settings.stg"), bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1}));
    EXPECT_EQ(options(""), std::nullopt);
    EXPECT_EQ(row(9), "CTRL + S - Zapisz ustawienia");
}

TEST_F(OptionsScreenTest, ASaveThatFailsKeepsTheStarAndTheOldFile) {
    write("Settings.stg", std::string(17, '\0'));
    // A step for which the hook returns false fails. Only the rename does, so the new contents
    // never take the place of the old file.
    platform::set_write_fault_hook([](platform::WriteStep step, std::string_view) {
        return step != platform::WriteStep::rename;
    });
    // The x answers the error message. The last snapshot is the options drawn again after it, and
    // the one before, taken as x was read, holds the message.
    EXPECT_EQ(options("1" + CTRL_S + "x"), std::nullopt);
    EXPECT_EQ(snapshots().back().text(),
              screen_with("NIE", "LOSOWO", "NIE", "NIE", "NIE", "NIE", "BRAK", true));
    EXPECT_EQ(snapshots()[snapshots().size() - 2].rows[10], "Plik z ustawieniami jest uszkodzony");
    EXPECT_TRUE(settings.hide_correct_answer);

    // With automatic saving on, a successful ESC would clear the star, so a star that stays can
    // only come from the failed save.
    settings.auto_save = true;
    EXPECT_EQ(options(ESC + "x"), false);
    EXPECT_EQ(keys_read(), 2u);
    EXPECT_TRUE(unsaved());
    EXPECT_EQ(read("Settings.stg"), std::string(17, '\0'));
}

}  // namespace
