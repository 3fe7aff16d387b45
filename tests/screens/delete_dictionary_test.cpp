/*
 * Runs the deletion of a user dictionary from the list to the report and checks what is left on
 * disk. A deletion takes the chosen line out of FileList.ini and, when that line names a regular
 * file in Moje, the file too; copies in BAK stay. The calls within a test build on each other:
 * every removed line renumbers those after it, so the same number can mean another dictionary in
 * the next call.
 */
#include "screens/delete_dictionary.hpp"

#include <filesystem>
#include <set>
#include <string>

#include "support/dictionary_fixture.hpp"
#include "support/screen_test.hpp"

namespace {

namespace fs = std::filesystem;
using test::ENTER;
using test::ESC;

class DeleteDictionaryTest : public test::ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        fs::create_directory("BAK");
        fs::create_directory("Moje");
    }

    // Runs the deletion with `script`; true when it returned by itself.
    bool delete_listed(const std::string& script) {
        keys(script);
        return run([] { delete_user_dictionary(); });
    }
};

TEST_F(DeleteDictionaryTest, DeletingADictionaryTakesItsFileAndItsCatalogueLine) {
    write("FileList.ini", "Moje/a.dat\r\nMoje/b.dat\r\nMoje/c.dat\r\n");
    for (const char* name : {"a", "b", "c"}) {
        write(std::string("Moje/") + name + ".dat", test::dictionary({}));
        write(std::string("BAK/") + name + ".dat.BAK", test::dictionary({}));
    }
    EXPECT_TRUE(delete_listed("2" + ENTER + "x"));
    // Nothing after the heading means that the deletion met no error.
    EXPECT_EQ(snapshots().back().text(),
              " 1 - a.dat\n 2 - b.dat\n 3 - c.dat\n\nUsuń słownik nr >> 2\nBłędy:");
    EXPECT_EQ(title(), "Trelvik v 2.1  Słownik ► Usuń słownik");
    EXPECT_EQ(keys_read(), 3u);
    EXPECT_EQ(read("FileList.ini"), "Moje/a.dat\r\nMoje/c.dat\r\n");
    EXPECT_FALSE(exists("Moje/b.dat"));
    EXPECT_TRUE(exists("Moje/a.dat") && exists("Moje/c.dat") && exists("BAK/b.dat.BAK"));

    // A dictionary whose file is gone loses its line all the same, and the report says why.
    fs::remove("Moje/c.dat");
    // With b.dat gone from the list, number 2 is now c.dat.
    EXPECT_TRUE(delete_listed("2" + ENTER + "x"));
    EXPECT_EQ(row(4), "Błędy:  Nie można odnaleźć pliku Moje\\c.dat");
    EXPECT_EQ(read("FileList.ini"), "Moje/a.dat\r\n");

    // The last one takes the catalogue with it; ESC deletes nothing.
    EXPECT_TRUE(delete_listed("1" + ESC));
    EXPECT_TRUE(exists("Moje/a.dat"));
    EXPECT_TRUE(delete_listed("1" + ENTER + "x"));
    // Folders are listed with a slash at the end. All three copies in BAK outlive their
    // dictionaries.
    EXPECT_EQ(everything(), (std::set<std::string>{"BAK/", "Moje/", "BAK/a.dat.BAK",
                                                   "BAK/b.dat.BAK", "BAK/c.dat.BAK"}));
}

TEST_F(DeleteDictionaryTest, DeletingALineThatNamesNoDictionaryFileDeletesNothing) {
    fs::create_directory("Moje/folder.dat");
    write("Baza.dat", test::dictionary({}));
    // The first line climbs out of Moje to the main dictionary and the second names a folder. Both
    // lines must go, and what they point at must stay.
    write("FileList.ini", "Moje/../Baza.dat\r\nMoje/folder.dat\r\n");
    EXPECT_TRUE(delete_listed("1" + ENTER + "x"));
    EXPECT_EQ(row(4),
              "Błędy:  Wpis usunięty z listy, żaden plik nie został usunięty: Moje\\..\\Baza.dat");
    EXPECT_EQ(read("FileList.ini"), "Moje/folder.dat\r\n");
    EXPECT_TRUE(delete_listed("1" + ENTER + "x"));
    // The report has moved up from row 4 to row 3 because the list is one line shorter.
    EXPECT_EQ(row(3), "Błędy:  Nie można usunąć pliku Moje\\folder.dat");
    EXPECT_EQ(everything(),
              (std::set<std::string>{"BAK/", "Moje/", "Moje/folder.dat/", "Baza.dat"}));
}

}  // namespace
