/*
 * Checks how a dictionary is copied into BAK and what the screen then tells the user. A test lays
 * out files in its folder and calls backup(), which makes the copy and hands its outcome to the
 * screen, then compares the files on disk, the transcript and the number of keys read. The
 * catalogue FileList.ini takes part as well: when it cannot be opened, no copy is made.
 */
#include "screens/backup_reports.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/cp852.hpp"
#include "storage/paths.hpp"
#include "support/screen_test.hpp"

namespace {

using namespace std::string_literals;

// The s suffix keeps the NUL bytes; a std::string made from the plain literal would end at the
// first of them. The literal is split before Cat because C and a are hex digits and would be taken
// into the \x04 escape.
const std::string dictionary =
    "\0TRELVIK_BASE_FILE\0\x04Kot\0\x04"
    "Cat\0"s;

class BackupReportsTest : public test::ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        std::filesystem::create_directory("BAK");
        std::filesystem::create_directory("Moje");
    }

    // An empty optional means the keys ran out. Otherwise this is the answer of show_backup(),
    // which is true even after a copy that failed and false when the catalogue could not be
    // opened. With the default empty script, a screen that waits for a key fails the test.
    std::optional<bool> backup(const std::string& path, std::string script = "") {
        keys(std::move(script));
        bool result = false;
        // A copy as the screens make one, and show it.
        const auto copy = [&] {
            platform::FileError error = platform::FileError::none;
            result = show_backup(path.c_str(), back_up_dictionary(file_form(path), error));
        };
        if (!run(copy)) return std::nullopt;
        return result;
    }
};

TEST_F(BackupReportsTest, CopiesEachDictionaryUnderItsFileName) {
    const struct {
        std::string path;  // as the program holds it
        std::string file;  // on disk
        std::string copy;  // on disk
    } cases[] = {
        {"Baza.dat", "Baza.dat", "BAK/Baza.dat.BAK"},
        {"Word_Base.dat", "Word_Base.dat", "BAK/Word_Base.dat.BAK"},
        {"Moje\\a.dat", "Moje/a.dat", "BAK/a.dat.BAK"},
        {"Moje\\Zwierzęta i ptaki.dat"_cp852, "Moje/Zwierzęta i ptaki.dat",
         "BAK/Zwierzęta i ptaki.dat.BAK"},
        {"Moje/b.dat", "Moje/b.dat", "BAK/b.dat.BAK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The file name at the end gives each case different bytes, so a copy taken from the wrong
        // file is noticed.
        write(c.file, dictionary + c.file);
        EXPECT_EQ(backup(c.path), true);
        EXPECT_EQ(read(c.copy), dictionary + c.file);
    }
    EXPECT_EQ(keys_read(), 0u);
}

// The name of a copy drops the folder, so both dictionaries map to BAK/Baza.dat.BAK and the later
// copy replaces the earlier one.
TEST_F(BackupReportsTest, AUserDictionaryNamedBazaSharesTheMainDictionarysCopy) {
    write("Baza.dat", "main");
    write("Moje/Baza.dat", "user");
    EXPECT_EQ(backup("Baza.dat"), true);
    EXPECT_EQ(read("BAK/Baza.dat.BAK"), "main");
    EXPECT_EQ(backup("Moje\\Baza.dat"), true);
    EXPECT_EQ(read("BAK/Baza.dat.BAK"), "user");
}

TEST_F(BackupReportsTest, TheCatalogueIsLeftAsItWasOrTidiedAway) {
    write("Baza.dat", dictionary);
    EXPECT_EQ(backup("Baza.dat"), true);
    EXPECT_FALSE(exists("FileList.ini"));

    write("FileList.ini", "Moje/a.dat\r\n");
    EXPECT_EQ(backup("Baza.dat"), true);
    EXPECT_EQ(read("FileList.ini"), "Moje/a.dat\r\n");
}

TEST_F(BackupReportsTest, TheScreenGetsTwentySixLineEndsAndNoReportOnSuccess) {
    write("Baza.dat", dictionary);
    EXPECT_EQ(backup("Baza.dat"), true);
    EXPECT_EQ(transcript(), std::string(26, '\n'));
}

TEST_F(BackupReportsTest, AFailedCopyIsReportedUntilAKeyIsPressed) {
    write("Baza.dat", dictionary);
    // The source can still be read, but the copy has nowhere to go.
    std::filesystem::remove_all("BAK");
    EXPECT_EQ(backup("Baza.dat", "x"), true);
    EXPECT_EQ(keys_read(), 1u);
    EXPECT_EQ(snapshots().back().text(), "Nie można skopiować pliku Baza.dat");
    EXPECT_EQ(transcript(), "Nie można skopiować pliku Baza.dat\n" + std::string(26, '\n'));

    std::filesystem::create_directory("BAK");
    write("BAK/a.dat.BAK", "old copy");
    platform::clear_screen();
    // Now the source is missing, which gives a different message and must leave the older copy
    // alone. The message shows the path as the program holds it, with its backslash.
    EXPECT_EQ(backup("Moje\\a.dat", "x"), true);
    EXPECT_NE(transcript().find("Nie można odnaleźć pliku Moje\\a.dat\n" + std::string(26, '\n')),
              std::string::npos);
    EXPECT_EQ(read("BAK/a.dat.BAK"), "old copy");
    EXPECT_FALSE(exists("FileList.ini"));
}

TEST_F(BackupReportsTest, WithoutACatalogueNothingIsCopied) {
    write("Baza.dat", dictionary);
    // A folder of this name cannot be opened as a file. The 21 blanks expected below centre 37
    // bytes in 80 columns: (80 - 37) / 2, rounded down.
    std::filesystem::create_directory("FileList.ini");
    EXPECT_EQ(backup("Baza.dat", "x"), false);
    EXPECT_EQ(keys_read(), 1u);
    // "UTWORZENIE KOPII NIE BYŁO MOŻLIWE!!!\n" is 37 bytes.
    EXPECT_EQ(snapshots().back().rows[1],
              std::string(21, ' ') + "UTWORZENIE KOPII NIE BYŁO MOŻLIWE!!!");
    EXPECT_FALSE(exists("BAK/Baza.dat.BAK"));
}

TEST_F(BackupReportsTest, ACopyKeepsTheDictionarysPermissionBits) {
    // Under this mask a file created with mode 0666 ends up as 0644, so finding 0600 on the copy
    // shows that the mode was carried over.
    const mode_t old_mask = umask(022);
    write("Baza.dat", dictionary);
    chmod("Baza.dat", 0600);
    EXPECT_EQ(backup("Baza.dat"), true);
    struct stat info {};
    ASSERT_EQ(stat("BAK/Baza.dat.BAK", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    umask(old_mask);
}

TEST_F(BackupReportsTest, NothingIsCopiedFromOrIntoAPlaceOutsideItsFolders) {
    write("outside.dat", dictionary);
    // A link's target is resolved from the folder that holds the link, so both links lead to
    // outside.dat beside Baza.dat: one as a source, the other in the place of Baza.dat's copy.
    // Writing "main" through the second would change outside.dat.
    std::filesystem::create_symlink("../outside.dat", "Moje/link.dat");
    std::filesystem::create_symlink("../outside.dat", "BAK/Baza.dat.BAK");
    write("Baza.dat", "main");
    for (const char* path :
         {"Moje\\link.dat", "Moje\\..\\outside.dat", "../outside.dat", "Baza.dat"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(backup(path, "x"), true);
        EXPECT_EQ(read("outside.dat"), dictionary);
    }
    EXPECT_FALSE(exists("BAK/link.dat.BAK") || exists("BAK/outside.dat.BAK"));
}

}  // namespace
