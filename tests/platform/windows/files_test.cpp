/*
 * Exercises the platform file functions on real files in a Windows folder: names, appends,
 * whole-file replacement, attributes, stamps, long paths and refused names. Paths are passed as
 * code page 852 bytes, while the folder listing and the attributes come straight from
 * std::filesystem and the Windows API, independent of the functions under test. Failures are
 * provoked with a write fault hook, which receives the current step and returns false to make it
 * fail. After a replacement the tests look at the listing as well as the content, since a leftover
 * temporary file counts as an error too.
 */
#include "platform/files.hpp"

#include <filesystem>

#include "platform/cp852.hpp"
#include "support/screen_test.hpp"
// After the test keys: it defines DELETE.
#include "platform/windows/windows_api.hpp"

namespace {

namespace fs = std::filesystem;
using platform::WriteStep;

// The names stay in wide characters, so a test compares the UTF-16 spelling on disk without going
// through the conversion it is checking.
class WindowsFilesTest : public test::ScreenTest {
  protected:
    // Names in a folder, as the system spells them.
    static std::vector<std::wstring> names_in(const fs::path& folder) {
        // The order of a directory iteration is unspecified, so a test that expects two names
        // checks just their count.
        std::vector<std::wstring> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().wstring());
        }
        return names;
    }
};

TEST_F(WindowsFilesTest, PolishNamesAreUnicodeOnDiskAndBothSeparatorsWork) {
    ASSERT_TRUE(platform::make_folder("Moje"));
    ASSERT_TRUE(platform::make_folder("Moje"));  // a folder that exists is left alone
    const std::string slash = "Moje/Zwierzęta.dat"_cp852;
    const std::string backslash = "Moje\\Zwierzęta.dat"_cp852;
    // The slash becomes a backslash and the code page 852 bytes become UTF-8, so the slash path
    // ends up in the same spelling as the backslash one.
    EXPECT_EQ(platform::native_path(slash), "Moje\\Zwierzęta.dat");
    ASSERT_TRUE(platform::replace_file(slash, "abc"));
    EXPECT_EQ(names_in("Moje"), std::vector<std::wstring>{L"Zwierzęta.dat"});
    EXPECT_EQ(platform::read_file(backslash), "abc");
    EXPECT_EQ(platform::file_size(backslash), 3u);
    auto file = platform::File::open(backslash, platform::File::Mode::append);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->append("de"));
    // Destroys the File, so the content is read back, copied and deleted with no handle of this
    // test still open.
    file.reset();
    EXPECT_EQ(read("Moje/Zwierzęta.dat"), "abcde");
    ASSERT_TRUE(platform::copy_file(slash, "Moje/Kopia żółwia.BAK"_cp852));
    EXPECT_EQ(read("Moje/Kopia żółwia.BAK"), "abcde");
    EXPECT_TRUE(platform::delete_file(backslash));
    EXPECT_FALSE(platform::file_exists(slash));
}

TEST_F(WindowsFilesTest, AnAppendIsWholeOrCutBackAndReadsSeeIt) {
    auto file = platform::File::open("dict", platform::File::Mode::read_append);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->append("first"));
    char part[3] = {};
    // Three bytes from offset 1 of "first" are "irs".
    ASSERT_EQ(file->read_at(1, part, 3), 3u);
    EXPECT_EQ(std::string(part, 3), "irs");
    ASSERT_TRUE(file->append("+more"));  // after a read, the write still goes to the end
    EXPECT_EQ(file->size(), 10u);
    // Makes the append step alone fail. The size must stay at 5 + 5 = 10 bytes, with nothing of
    // "second" left after "+more".
    platform::set_write_fault_hook(
        [](WriteStep step, std::string_view) { return step != WriteStep::append; });
    EXPECT_FALSE(file->append("second"));
    EXPECT_EQ(read("dict"), "first+more");
    EXPECT_EQ(file->size(), 10u);
}

TEST_F(WindowsFilesTest, AFileOpenElsewhereIsReplacedOrLeftWhole) {
    // Whether a file open for reading may be replaced depends on the Windows version and the
    // file system; either way nothing is lost and nothing is left over.
    write("Baza.dat", "old content");
    {
        // The inner block limits the life of the reader: it must be open during the first
        // replacement and closed before the second one, which has to succeed.
        auto reader = platform::File::open("Baza.dat", platform::File::Mode::read);
        ASSERT_TRUE(reader);
        platform::FileError error = platform::FileError::none;
        // Either outcome is accepted, but the result must agree with the content: "new" after
        // success, the untouched old text after a refusal.
        const bool replaced = platform::replace_file("Baza.dat", "new", error);
        EXPECT_EQ(read("Baza.dat"), replaced ? "new" : "old content");
        // A replace refused because of the reader says so, and no worse.
        if (!replaced) {
            EXPECT_EQ(error, platform::FileError::in_use);
        }
        EXPECT_EQ(names_in("."), std::vector<std::wstring>{L"Baza.dat"});
        char start[3] = {};
        EXPECT_EQ(reader->read(start, 3), 3u);  // the reader keeps the file it opened
        EXPECT_EQ(std::string(start, 3), "old");
    }
    ASSERT_TRUE(platform::replace_file("Baza.dat", "newer"));
    EXPECT_EQ(read("Baza.dat"), "newer");
}

TEST_F(WindowsFilesTest, AReplacedFileKeepsItsAttributes) {
    write("Settings.stg", "old");
    ASSERT_TRUE(
        SetFileAttributesW(L"Settings.stg", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    ASSERT_TRUE(platform::replace_file("Settings.stg", "new"));
    EXPECT_EQ(read("Settings.stg"), "new");
    // Tests the one bit instead of the whole value, because the file may carry other attributes as
    // well.
    EXPECT_TRUE(GetFileAttributesW(L"Settings.stg") & FILE_ATTRIBUTE_HIDDEN);

    // The numbers are the start and the end of the range, not a start and a length: in "new" the
    // range from 1 to 2 holds just "e", so "EW" takes its place and the file grows to "nEWw".
    ASSERT_TRUE(platform::replace_file_range("Settings.stg", 1, 2, "EW"));
    EXPECT_EQ(read("Settings.stg"), "nEWw");
    EXPECT_TRUE(GetFileAttributesW(L"Settings.stg") & FILE_ATTRIBUTE_HIDDEN);

    write("locked", "old");
    ASSERT_TRUE(SetFileAttributesW(L"locked", FILE_ATTRIBUTE_READONLY));
    // The read-only attribute must neither block the replacement nor get lost by it, so the
    // content and the bit are both checked.
    EXPECT_TRUE(platform::replace_file("locked", "new"));
    EXPECT_EQ(read("locked"), "new");
    EXPECT_TRUE(GetFileAttributesW(L"locked") & FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(platform::replace_file_range("locked", 0, 1, "N"));
    EXPECT_EQ(read("locked"), "New");
    EXPECT_TRUE(GetFileAttributesW(L"locked") & FILE_ATTRIBUTE_READONLY);
    // DeleteFileW refuses a read-only file, so the attribute is cleared before the test ends.
    SetFileAttributesW(L"locked", FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(names_in(".").size(), 2u);  // no temporary file is left behind
}

TEST_F(WindowsFilesTest, AStampTellsAReplacedFileFromTheOldOne) {
    // A missing file gives an empty stamp, which differs from a stamp with size 0.
    EXPECT_FALSE(platform::file_stamp("Baza.dat"));
    write("Baza.dat", "same");
    const auto before = platform::file_stamp("Baza.dat");
    ASSERT_TRUE(before);
    EXPECT_EQ(before->size, 4u);
    EXPECT_EQ(platform::file_stamp("Baza.dat"), before);
    ASSERT_TRUE(platform::replace_file("Baza.dat", "same"));  // same size, another file
    const auto after = platform::file_stamp("Baza.dat");
    ASSERT_TRUE(after);
    // Both files hold four bytes of the same text, so the stamps can differ only if they record
    // more than size and content.
    EXPECT_NE(after, before);
    // The temporary File is destroyed at the end of this statement, so the next stamp sees the
    // closed file with 4 + 1 = 5 bytes.
    ASSERT_TRUE(platform::File::open("Baza.dat", platform::File::Mode::append)->append("!"));
    EXPECT_EQ(platform::file_stamp("Baza.dat")->size, 5u);
}

TEST_F(WindowsFilesTest, AFailureAtAnyStepOfAReplaceLeavesTheOldFileAndNoLeftovers) {
    for (const WriteStep failing :
         {WriteStep::create_temporary, WriteStep::write_temporary, WriteStep::sync_temporary,
          WriteStep::close_temporary, WriteStep::rename}) {
        SCOPED_TRACE(static_cast<int>(failing));
        // The old content is written anew in each round, so a round does not depend on what the
        // previous failing step left.
        write("Settings.stg", "old content");
        platform::set_write_fault_hook(
            [failing](WriteStep step, std::string_view) { return step != failing; });
        EXPECT_FALSE(platform::replace_file("Settings.stg", "new content"));
        EXPECT_EQ(read("Settings.stg"), "old content");
        EXPECT_EQ(names_in("."), std::vector<std::wstring>{L"Settings.stg"});
    }
    // Without the hook, the refusal that follows can come only from the missing folder.
    platform::set_write_fault_hook(nullptr);
    EXPECT_FALSE(platform::replace_file("no such folder/file", "x"));
}

TEST_F(WindowsFilesTest, PathsPastTheClassicLimitWork) {
    // The folder path has 120 + 1 + 120 = 241 characters. With the file name the path reaches 241
    // + 1 + 104 = 346, past the classic MAX_PATH of 260, while each single name stays below the
    // 255 a file system usually allows.
    const std::string folder = std::string(120, 'a') + "/" + std::string(120, 'b');
    ASSERT_TRUE(platform::make_folder(std::string(120, 'a')));
    ASSERT_TRUE(platform::make_folder(folder));
    const std::string path = folder + "/" + std::string(100, 'c') + ".dat";
    ASSERT_TRUE(platform::replace_file(path, "first"));
    ASSERT_TRUE(platform::replace_file(path, "second"));
    EXPECT_EQ(platform::read_file(path), "second");
    EXPECT_EQ(platform::file_size(path), 6u);
    ASSERT_TRUE(platform::File::open(path, platform::File::Mode::append)->append("!"));
    ASSERT_TRUE(platform::copy_file(path, path + ".BAK"));
    EXPECT_EQ(platform::read_file(path + ".BAK"), "second!");
    EXPECT_TRUE(platform::delete_file(path + ".BAK"));
    // The backup copy has been deleted, so the one name left also shows that two replacements left
    // no temporary file.
    EXPECT_EQ(names_in(fs::path(std::string(120, 'a')) / std::string(120, 'b')).size(), 1u);
}

TEST_F(WindowsFilesTest, DevicesAndFoldersDoNotOpenAsFiles) {
    platform::make_folder("folder");
    // Windows resolves NUL and CON as devices from any folder, so a plain open could succeed on
    // them. The list also covers a device name in lower case, with an extension and behind "..",
    // and a file that does not exist.
    for (const char* path : {"folder", "NUL", "CON", "Moje/../nul.dat", "none"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(platform::File::open(path, platform::File::Mode::read));
    }
    EXPECT_FALSE(platform::File::open("folder", platform::File::Mode::append));
    EXPECT_FALSE(platform::File::open("NUL", platform::File::Mode::append));
}

TEST_F(WindowsFilesTest, NamesWindowsDoesNotTakeAreRefused) {
    using Check = platform::FileNameCheck;
    // A device name counts in any letter case and up to the first dot, with blanks before that dot
    // ignored: "CON.dat.BAK" and "aux .dat" are refused, while "console.dat" and "COM10.dat"
    // merely begin like one. The length limit is 255 UTF-16 units, so 256 letters are too long.
    const struct {
        std::string name;
        Check check;
    } cases[] = {
        {"Zwierzęta.dat.BAK"_cp852, Check::usable},
        {"a b&c;e $(x) `y` 'z' ~ #.dat", Check::usable},
        {"console.dat", Check::usable},
        {"COM10.dat", Check::usable},
        {"a<b", Check::not_allowed},
        {"a>b", Check::not_allowed},
        {"a:b", Check::not_allowed},
        {"a\"b", Check::not_allowed},
        {"a|b", Check::not_allowed},
        {"a?b", Check::not_allowed},
        {"a*b", Check::not_allowed},
        {"a\tb", Check::not_allowed},
        {"con", Check::not_allowed},
        {"CON.dat.BAK", Check::not_allowed},
        {"Nul.dat", Check::not_allowed},
        {"aux .dat", Check::not_allowed},
        {"com1.dat", Check::not_allowed},
        {"LPT9", Check::not_allowed},
        {"prn.x", Check::not_allowed},
        {"name.", Check::not_allowed},
        {"name ", Check::not_allowed},
        {std::string(255, 'x'), Check::usable},
        {std::string(256, 'x'), Check::too_long},
        {std::string(200, '\xBE'),
         Check::usable},  // ż: one unit in UTF-16, though 2 bytes in UTF-8
    };
    for (const auto& c : cases) {
        // The names are code page 852 bytes, so they are converted to UTF-8 for a readable trace.
        SCOPED_TRACE(test::utf8(c.name));
        EXPECT_EQ(platform::check_file_name(c.name), c.check);
    }
}

TEST_F(WindowsFilesTest, AFailedDeleteNamesTheFile) {
    // The file was never created, so the delete fails and puts its message on the screen, with the
    // path spelled as the caller gave it.
    EXPECT_FALSE(platform::delete_file("Moje\\Żaba.dat"_cp852));
    EXPECT_EQ(row(0), "Nie można odnaleźć pliku Moje\\Żaba.dat");
}

}  // namespace
