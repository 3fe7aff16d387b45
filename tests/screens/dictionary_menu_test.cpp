/*
 * Treats dictionary_menu() as a loop over keys: an unlisted key changes nothing, a listed one runs
 * another screen and then has the menu drawn again, and ESC returns. The tests compare the
 * snapshot taken at each key read with menu_text and menu_title, and use the transcript where the
 * printing itself matters, since it keeps text that was cleared later. A script therefore holds
 * the keys for the opened screen first and an ESC for the menu last.
 */
#include "screens/dictionary_menu.hpp"

#include "support/screen_test.hpp"

namespace {

using test::ENTER;
using test::ESC;

// This is the window's content, not the printed stream: the stream also has a blank and a
// backspace inside one word and line feeds at the end, which leave no trace here.
const std::string menu_text =
    "1 - Dodaj do słownika głównego\n"
    "2 - Dodaj do słownika z wyrazami najważniejszymi\n"
    "3 - Dodaj do istniejącego słownika\n"
    "4 - Stwórz nowy słownik\n"
    "\n"
    "8 - Edytuj wpis ze słownika\n"
    "9 - Usuń wpis ze słownika\n"
    "0 - Usuń słownik";
const std::string menu_title =
    "Trelvik v 2.1  Menu ► Słownik        [ESC] - Wstecz      [TAB] - Wyświetl listę wpisów";

class DictionaryMenuTest : public test::ScreenTest {
  protected:
    const Settings settings{};
};

TEST_F(DictionaryMenuTest, UnlistedKeysLeaveTheMenuAsItIs) {
    platform::print("main menu");
    const std::string unlisted = "567xQ " + ENTER + test::UP + test::LEFT + test::F1 + test::F12 +
                                 test::DELETE + test::typed("ą") + test::CTRL_S;
    keys(unlisted + ESC);
    EXPECT_TRUE(run([&] { dictionary_menu(settings); }));
    // One read for each byte of the script and one for ESC: the menu took in all the unlisted keys
    // without leaving early.
    EXPECT_EQ(keys_read(), unlisted.size() + 1);
    for (const auto& shot : snapshots()) {
        EXPECT_EQ(shot.text(), menu_text);
        EXPECT_EQ(shot.title, menu_title);
    }
    // Cleared once on entry and drawn once: none of those keys redrew it.
    EXPECT_EQ(transcript(),
              "main menu"
              "1 - Dodaj do słownika głównego\n"
              "2 - Dodaj do słownika z wyrazami najważniejszymi\n"
              "3 - Dodaj do istnieją \bcego słownika\n"
              "4 - Stwórz nowy słownik\n\n"
              "8 - Edytuj wpis ze słownika\n"
              "9 - Usuń wpis ze słownika\n"
              "0 - Usuń słownik\n\n");
}

TEST_F(DictionaryMenuTest, EachKeyOpensItsScreenAndComesBackToAClearedMenu) {
    // What the first key read by the opened screen sees: its title and one row.
    const struct {
        std::string key;
        const char* title;
        int row;
        const char* shown;
    } cases[] = {
        {"1", "Trelvik v 2.1  Słownik ► Dodaj do słownika głównego", 0,
         "Podaj słowo po angielsku:"},
        {"2", "Trelvik v 2.1  Słownik ► Dodaj do słownika z wyrazami najważniejszymi", 0,
         "Podaj słowo po angielsku:"},
        {"3", "Trelvik v 2.1  Słownik ► Dodaj do istniejącego słownika", 0, " 1 - a.dat"},
        {"4", "Trelvik v 2.1  Słownik ► Stwórz nowy słownik", 0, "Podaj nazwę słownika:"},
        {"0", "Trelvik v 2.1  Słownik ► Usuń słownik", 0, " 1 - a.dat"},
        {test::TAB, "Trelvik v 2.1  Menu ► Słownik        [ESC] - Wstecz      [~] - Pomoc", 1,
         " A - słownik główny"},
        {"8", "Trelvik v 2.1  Słownik ► Edytuj wpis ze słownika", 1, " A - słownik główny"},
        {"9", "Trelvik v 2.1  Słownik ► Usuń wpis ze słownika", 1, " A - słownik główny"},
    };
    write("FileList.ini", "Moje/a.dat\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Snapshots add up over the cases, so each case counts from here: the menu at before, the
        // opened screen at before + 1, the menu again at before + 2.
        const std::size_t before = snapshots().size();
        keys(c.key + ESC + ESC);
        EXPECT_TRUE(run([&] { dictionary_menu(settings); }));
        ASSERT_EQ(snapshots().size(), before + 3);
        const auto& in_screen = snapshots()[before + 1];
        EXPECT_EQ(in_screen.title, c.title);
        // Screens 3 and 0 list the catalogue from row 0, without the built-in dictionaries; TAB, 8
        // and 9 start with an empty row and then offer A.
        EXPECT_EQ(in_screen.rows[c.row], c.shown);
        EXPECT_EQ(snapshots().back().text(), menu_text);
        EXPECT_EQ(snapshots().back().title, menu_title);
    }
    EXPECT_EQ(read("FileList.ini"), "Moje/a.dat\r\n");
}

TEST_F(DictionaryMenuTest, OneAddsAWordToTheMainDictionary) {
    keys("1" + test::typed("cat") + ENTER + test::typed("kot") + ENTER + ESC + ESC);
    EXPECT_TRUE(run([&] { dictionary_menu(settings); }));
    // The length is given because the text holds zero bytes: 19 for the header and 5 for each
    // text. The length byte 4 counts three letters and the terminator, and the Polish text comes
    // first although it was typed second.
    EXPECT_EQ(read("Baza.dat"), std::string("\0TRELVIK_BASE_FILE\0\4Kot\0\4Cat\0", 29));
    EXPECT_EQ(screen_text(), menu_text);
}

}  // namespace
