/*
 * Runs the program with a scripted keyboard and checks what appeared on the screen and which files
 * are left in the working folder. A test prepares its files and queues its keys before `run`,
 * because the program reads them during that call; snapshots, transcript and files are compared
 * afterwards. The first snapshot shows whether start up stopped at a message or went straight to
 * the menu.
 */
#include "shell/program.hpp"

#include <filesystem>

#include "support/screen_test.hpp"

namespace {

using test::ESC;

const char* const main_title = "Trelvik v 2.1       [ESC] - Koniec";
// Four rows without a final line feed, which is why the comparison with the raw transcript adds
// one.
const char* const menu_text =
    "1 - Wpisy słownikowe\n2 - Podaj po angielsku\n3 - Podaj po polsku\n4 - Opcje";

class ProgramTest : public test::ScreenTest {
  protected:
    // Length and fill are given because a plain literal would stop at its first NUL; a first start
    // leaves the same 17 zero bytes behind.
    void ordinary_start() { write("Settings.stg", std::string(17, '\0')); }
};

TEST_F(ProgramTest, FirstStartReportsTheMissingSettingsAndSetsUp) {
    // The space answers the message and ESC ends the menu, which gives one snapshot for each wait.
    keys(" " + ESC);
    EXPECT_TRUE(run([] { EXPECT_EQ(run_program(), 0); }));

    ASSERT_EQ(snapshots().size(), 2u);
    const auto& message = snapshots()[0];
    // The text has 55 characters, so centring it in 80 columns leaves (80 - 55) / 2 = 12 whole
    // blanks in front.
    EXPECT_EQ(message.rows[9],
              std::string(12, ' ') + "Plik z ustawieniami jest uszkodzony lub nie istnieje...");
    EXPECT_EQ(message.title, main_title);
    EXPECT_EQ(snapshots()[1].text(), menu_text);
    EXPECT_EQ(read("Settings.stg"), std::string(17, '\0'));
    EXPECT_TRUE(std::filesystem::is_directory("BAK"));
    EXPECT_TRUE(std::filesystem::is_directory("Moje"));
    EXPECT_FALSE(exists("FileList.ini"));
}

TEST_F(ProgramTest, OrdinaryStartShowsTheMenuAtOnceAndCreatesNothing) {
    ordinary_start();
    keys(ESC);
    EXPECT_TRUE(run([] { run_program(); }));
    ASSERT_EQ(snapshots().size(), 1u);
    EXPECT_EQ(snapshots()[0].text(), menu_text);
    EXPECT_EQ(snapshots()[0].title, main_title);
    EXPECT_FALSE(exists("BAK"));
    EXPECT_FALSE(exists("Moje"));
    EXPECT_FALSE(exists("FileList.ini"));
    EXPECT_EQ(read("Settings.stg"), std::string(17, '\0'));  // ESC saves nothing
}

TEST_F(ProgramTest, StartUpRemovesOnlyACatalogueThatListsNothing) {
    // Size alone cannot decide: eleven bytes of line ends go, while the eleven of "Moje/a.dat\n"
    // stay because they hold a line.
    const struct {
        const char* name;
        std::string catalogue;
        bool stays;
    } cases[] = {
        {"empty", "", false},
        {"11 bytes of line ends", "\r\n\r\n\r\n\r\n\r\n\n", false},
        {"one dictionary with a one-letter name", "Moje/a.dat\r\n", true},
        // Written by something else: short, but it lists a dictionary.
        {"a line with an LF line end", "Moje/a.dat\n", true},
        {"a line without its line end", "Moje/a.dat", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ordinary_start();
        write("FileList.ini", c.catalogue);
        keys(ESC);
        EXPECT_TRUE(run([] { run_program(); }));
        EXPECT_EQ(exists("FileList.ini"), c.stays);
        if (c.stays) {
            EXPECT_EQ(read("FileList.ini"), c.catalogue);
        }
    }
}

TEST_F(ProgramTest, UnlistedKeysChangeNothingOnTheScreen) {
    ordinary_start();
    std::string unlisted = test::typed("aZ5 6789`") + test::ENTER + test::TAB + test::BACKSPACE +
                           test::CTRL_S + test::F1 + test::F12 + test::UP + test::DELETE +
                           test::PAGE_DOWN + test::typed("ąÓ");
    keys(unlisted + ESC);
    EXPECT_TRUE(run([] { run_program(); }));
    EXPECT_EQ(keys_read(), unlisted.size() + 1);
    for (const auto& shot : snapshots()) {
        EXPECT_EQ(shot.text(), menu_text);
        EXPECT_EQ(shot.title, main_title);
        EXPECT_EQ(shot.bells, 0);
    }
    EXPECT_EQ(transcript(), std::string(menu_text) + "\n");  // drawn once, never again
}

TEST_F(ProgramTest, EveryScreenReturnsToAClearedAndRedrawnMenu) {
    for (const char key : {'1', '2', '3', '4'}) {
        SCOPED_TRACE(key);
        ordinary_start();
        // ESC leaves the screen (or, where it returned at once, the menu); one more ESC ends.
        keys(std::string(1, key) + ESC + ESC);
        // Calling the menu directly skips start up; a new Settings in each round keeps one
        // screen's changes from reaching the next.
        Settings settings;
        EXPECT_TRUE(run([&] { main_menu(settings); }));
        EXPECT_EQ(screen_text(), menu_text);
        EXPECT_EQ(title(), main_title);
    }
}

TEST_F(ProgramTest, StartUpPutsRightWhatAKilledRunLeftHalfDone) {
    ordinary_start();
    std::filesystem::create_directory("Moje");
    std::filesystem::create_directory("BAK");
    // The length is explicit because of the NULs: 1 + 17 + 1 + 1 + 3 + 1 + 1 + 3 + 1 = 29. The
    // literal is split before "Cat" since C and a are hexadecimal digits and would otherwise join
    // the \x04 escape.
    const std::string dictionary(
        "\0TRELVIK_BASE_FILE\0\x04Kot\0\x04"
        "Cat\0",
        29);
    write("Moje/a.dat", dictionary);           // created, not yet listed
    write(".FileList.ini.Ab12Cd", "partial");  // a replace's temporary file
    write("BAK/.a.dat.BAK.Ab12Cd", "partial");
    keys(ESC);
    EXPECT_TRUE(run([] { run_program(); }));
    EXPECT_EQ(read("FileList.ini"), "Moje/a.dat\r\n");
    EXPECT_FALSE(exists(".FileList.ini.Ab12Cd") || exists("BAK/.a.dat.BAK.Ab12Cd"));
    // The menu is the first screen to wait, so the repairs ask for no key.
    EXPECT_EQ(snapshots().front().text(), menu_text);
}

}  // namespace
