#include "platform/files.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/cp852.hpp"
#include "support/screen_test.hpp"

namespace {

namespace fs = std::filesystem;
using platform::WriteStep;

class FilesTest : public test::ScreenTest {
protected:
    // Names in the folder other than the ones given: leftovers such as temporary files.
    static std::vector<std::string> others_in(const std::string& folder,
                                              std::initializer_list<std::string> expected) {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (std::find(expected.begin(), expected.end(), name) == expected.end()) {
                found.push_back(name);
            }
        }
        return found;
    }
};

constexpr WriteStep replace_steps[] = {
    WriteStep::create_temporary, WriteStep::write_temporary, WriteStep::sync_temporary,
    WriteStep::close_temporary,  WriteStep::rename,
};

TEST_F(FilesTest, BothSeparatorsAndPolishNamesReachTheSameUtf8File) {
    fs::create_directory("Moje");
    const std::string slash = "Moje/Zwierzęta.dat"_cp852;
    const std::string backslash = "Moje\\Zwierzęta.dat"_cp852;
    EXPECT_EQ(platform::native_path(slash), "Moje/Zwierzęta.dat");
    EXPECT_EQ(platform::native_path(backslash), "Moje/Zwierzęta.dat");
    ASSERT_TRUE(platform::replace_file(slash, "abc"));
    EXPECT_EQ(read("Moje/Zwierzęta.dat"), "abc");
    EXPECT_EQ(platform::read_file(backslash), "abc");
}

TEST_F(FilesTest, ReadsThroughTheBufferKeepThePositionsApart) {
    std::string content;
    for (int i = 0; i < 200000; ++i) content += static_cast<char>(i * 7);
    write("big", content);
    auto file = platform::File::open("big", platform::File::Mode::read);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), content.size());
    file->seek(65530);
    char part[20];
    ASSERT_EQ(file->read(part, sizeof part), sizeof part);  // across the buffer's end
    EXPECT_EQ(std::string(part, sizeof part), content.substr(65530, 20));
    EXPECT_EQ(file->position(), 65550u);
    char early[3];
    ASSERT_EQ(file->read_at(1, early, 3), 3u);
    EXPECT_EQ(std::string(early, 3), content.substr(1, 3));
    EXPECT_EQ(file->position(), 65550u);
    file->seek(content.size() - 1);
    EXPECT_EQ(file->get(), static_cast<unsigned char>(content.back()));
    EXPECT_EQ(file->get(), -1);
    EXPECT_EQ(file->read(part, sizeof part), 0u);
}

TEST_F(FilesTest, MissingFilesAndFoldersDoNotOpenForReading) {
    fs::create_directory("folder");
    EXPECT_FALSE(platform::File::open("none", platform::File::Mode::read));
    EXPECT_FALSE(platform::File::open("folder", platform::File::Mode::read));
    EXPECT_FALSE(platform::read_file("none"));
    EXPECT_FALSE(platform::file_size("none"));
}

TEST_F(FilesTest, AnAppendIsWholeOrCutBack) {
    auto file = platform::File::open("dict", platform::File::Mode::append);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), 0u);
    ASSERT_TRUE(file->append("first"));
    platform::set_write_fault_hook([](WriteStep step, std::string_view) { return step != WriteStep::append; });
    EXPECT_FALSE(file->append("second"));
    EXPECT_EQ(read("dict"), "first");
}

TEST_F(FilesTest, AReplacedFileKeepsItsPermissionsAndItsLink) {
    write("target", "old");
    chmod("target", 0640);
    fs::create_symlink("target", "link");
    ASSERT_TRUE(platform::replace_file("link", "new"));
    EXPECT_TRUE(fs::is_symlink("link"));
    EXPECT_EQ(read("target"), "new");
    struct stat info {};
    stat("target", &info);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_TRUE(others_in(".", {"target", "link"}).empty());
}

TEST_F(FilesTest, AFileWithTheLongestNameAFolderTakesIsReplacedAndCopied) {
    // 255 bytes on disk, the last Polish letter across the point where a temporary name
    // must be cut to fit.
    std::string name;
    for (int i = 0; i < 127; ++i) name += "ą";
    name += "a";
    ASSERT_EQ(name.size(), 255u);
    const std::string path = test::cp852(name);
    ASSERT_TRUE(platform::replace_file(path, "first"));
    ASSERT_TRUE(platform::replace_file(path, "second"));
    EXPECT_EQ(read(name), "second");
    fs::create_directory("BAK");
    ASSERT_TRUE(platform::copy_file(path, "BAK/" + path));
    EXPECT_EQ(read("BAK/" + name), "second");
    EXPECT_TRUE(others_in(".", {name, "BAK"}).empty());
    EXPECT_TRUE(others_in("BAK", {name}).empty());
}

TEST_F(FilesTest, AFailureAtAnyStepOfAReplaceLeavesTheOldFileAndNoLeftovers) {
    for (const WriteStep failing : replace_steps) {
        SCOPED_TRACE(static_cast<int>(failing));
        write("Settings.stg", "old content");
        platform::set_write_fault_hook([failing](WriteStep step, std::string_view) { return step != failing; });
        EXPECT_FALSE(platform::replace_file("Settings.stg", "new content"));
        EXPECT_EQ(read("Settings.stg"), "old content");
        EXPECT_TRUE(others_in(".", {"Settings.stg"}).empty());
    }
    platform::set_write_fault_hook(nullptr);
    EXPECT_FALSE(platform::replace_file("no such folder/file", "x"));
}

TEST_F(FilesTest, AKillAtAnyStepOfAReplaceLeavesTheOldFileOrTheNewOne) {
    const std::string old_content(17, '\0');
    const std::string new_content("\x01\x01\x00\x00\x19\x00\x00\x00" "25\0\0\0\0" "\x01\x00\x01", 17);
    for (const WriteStep fatal : {WriteStep::create_temporary, WriteStep::write_temporary,
                                  WriteStep::sync_temporary, WriteStep::close_temporary,
                                  WriteStep::rename, WriteStep::sync_folder}) {
        SCOPED_TRACE(static_cast<int>(fatal));
        write("Settings.stg", old_content);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            platform::set_write_fault_hook([fatal](WriteStep step, std::string_view) {
                if (step == fatal) kill(getpid(), SIGKILL);
                return true;
            });
            platform::replace_file("Settings.stg", new_content);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        const std::string after = read("Settings.stg");
        const bool renamed = fatal == WriteStep::sync_folder;
        EXPECT_EQ(after, renamed ? new_content : old_content);
        // A killed writer may leave its temporary file, but never in place of the real one.
        for (const auto& name : others_in(".", {"Settings.stg"})) {
            EXPECT_EQ(name.rfind(".Settings.stg.", 0), 0u) << name;
            fs::remove(name);
        }
    }
}

TEST_F(FilesTest, CopiesAreByteForByteAndReplaceTheOldCopy) {
    fs::create_directory("BAK");
    const std::string content("\0TRELVIK_BASE_FILE\0\x04Kot\0\x04" "Cat\0", 29);
    write("Baza.dat", content);
    write("BAK/Baza.dat.BAK", "older and longer backup");
    ASSERT_TRUE(platform::copy_file("Baza.dat", "BAK\\Baza.dat.BAK"));
    EXPECT_EQ(read("BAK/Baza.dat.BAK"), content);
    EXPECT_FALSE(platform::copy_file("missing.dat", "BAK\\Baza.dat.BAK"));
    EXPECT_EQ(read("BAK/Baza.dat.BAK"), content);
}

TEST_F(FilesTest, DeletingAMissingFileReportsItWhereTheCursorIs) {
    write("a b&c.dat", "x");
    EXPECT_TRUE(platform::delete_file("a b&c.dat"));
    EXPECT_FALSE(exists("a b&c.dat"));
    EXPECT_EQ(screen_text(), "");
    platform::print("\nBłędy:  "_cp852);
    EXPECT_FALSE(platform::delete_file("Moje\\Stary.dat"));
    EXPECT_EQ(row(1), "Błędy:  Nie można odnaleźć pliku Moje\\Stary.dat");
}

TEST_F(FilesTest, MakingAFolderThatExistsChangesNothing) {
    EXPECT_TRUE(platform::make_folder("BAK"));
    write("BAK/keep", "x");
    EXPECT_TRUE(platform::make_folder("BAK"));
    EXPECT_EQ(read("BAK/keep"), "x");
    EXPECT_EQ(screen_text(), "");
}

}  // namespace
