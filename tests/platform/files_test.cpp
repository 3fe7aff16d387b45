/*
 * Runs the platform's file functions on real files and checks what stands on disk after a success,
 * a failure and a kill. Paths go in as code page 852 bytes and are looked up on disk by their
 * UTF-8 names. The write tests steer through a hook that is asked at each write step: false makes
 * the step fail, and the hook stays in force until it is replaced or cleared with nullptr. After
 * the call a test compares the content and then lists the folder for leftovers. Special files,
 * locks and descriptor counts rely on Linux.
 */
#include "platform/files.hpp"

#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>

#include "platform/cp852.hpp"
#include "support/kill_trial.hpp"
#include "support/screen_test.hpp"

namespace {

namespace fs = std::filesystem;
using platform::WriteStep;

// Adds a folder listing to the screen fixture, so that a test can show that a write left nothing
// behind besides the files it names.
class FilesTest : public test::ScreenTest {
  protected:
    // Names in the folder other than the ones given: leftovers such as temporary files.
    static std::vector<std::string> others_in(const std::string& folder,
                                              std::initializer_list<std::string> expected) {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            // An expected name that is missing is not reported, so callers may list names that
            // perhaps were never made, such as "device". The names found come in the folder's own
            // order, which is unspecified: sort them before comparing with a list.
            if (std::find(expected.begin(), expected.end(), name) == expected.end()) {
                found.push_back(name);
            }
        }
        return found;
    }
};

// The steps at which a failed replace must leave the old content. The folder sync is not among
// them: it comes after the rename, when the new content already stands under the real name.
constexpr WriteStep replace_steps[] = {
    WriteStep::create_temporary, WriteStep::write_temporary, WriteStep::sync_temporary,
    WriteStep::close_temporary,  WriteStep::rename,
};

TEST_F(FilesTest, BothSeparatorsAndPolishNamesReachTheSameUtf8File) {
    fs::create_directory("Moje");
    // In this literal "ę" is the single byte A9, while the name on disk has its two UTF-8 bytes.
    // native_path therefore has to convert the letters as well as turn the backslash into a slash.
    const std::string slash = "Moje/Zwierzęta.dat"_cp852;
    const std::string backslash = "Moje\\Zwierzęta.dat"_cp852;
    EXPECT_EQ(platform::native_path(slash), "Moje/Zwierzęta.dat");
    EXPECT_EQ(platform::native_path(backslash), "Moje/Zwierzęta.dat");
    // Written through one spelling and read back through the other, so the two must meet in one
    // file and not in a second one with a backslash in its name.
    ASSERT_TRUE(platform::replace_file(slash, "abc"));
    EXPECT_EQ(read("Moje/Zwierzęta.dat"), "abc");
    EXPECT_EQ(platform::read_file(backslash), "abc");
}

// A File has one position, moved by seek, read and get. read_at takes its own offset and must
// leave that position alone, even when it has to fetch another part of the file.
TEST_F(FilesTest, ReadsThroughTheBufferKeepThePositionsApart) {
    std::string content;
    // As 7 is odd, the bytes run through all 256 values before they repeat, so a read that is off
    // by a few bytes returns a different text.
    for (int i = 0; i < 200000; ++i) content += static_cast<char>(i * 7);
    write("big", content);
    auto file = platform::File::open("big", platform::File::Mode::read);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), content.size());
    // Twenty bytes from 65530 end at 65550, on both sides of 65536, so one read has to be put
    // together from two fillings of the buffer.
    file->seek(65530);
    char part[20];
    ASSERT_EQ(file->read(part, sizeof part), sizeof part);  // across the buffer's end
    EXPECT_EQ(std::string(part, sizeof part), content.substr(65530, 20));
    EXPECT_EQ(file->position(), 65550u);
    char early[3];
    // Offset 1 lies far before the bytes just read. The position must still be 65550 afterwards.
    ASSERT_EQ(file->read_at(1, early, 3), 3u);
    EXPECT_EQ(std::string(early, 3), content.substr(1, 3));
    EXPECT_EQ(file->position(), 65550u);
    file->seek(content.size() - 1);
    // get returns a byte as 0 to 255 and keeps -1 for the end of the file. The last byte here is
    // 199999 * 7 modulo 256, which is 185; as a signed char it would be -71, hence the cast.
    EXPECT_EQ(file->get(), static_cast<unsigned char>(content.back()));
    EXPECT_EQ(file->get(), -1);
    EXPECT_EQ(file->read(part, sizeof part), 0u);
}

TEST_F(FilesTest, MissingFilesAndFoldersDoNotOpenForReading) {
    fs::create_directory("folder");
    EXPECT_FALSE(platform::File::open("none", platform::File::Mode::read));
    // Linux lets open() take a folder for reading, so a successful open is not enough: the type of
    // what was opened has to be checked too.
    EXPECT_FALSE(platform::File::open("folder", platform::File::Mode::read));
    EXPECT_FALSE(platform::read_file("none"));
    EXPECT_FALSE(platform::file_size("none"));
}

TEST_F(FilesTest, AnAppendIsWholeOrCutBack) {
    // Append mode makes a missing file, which then starts at size 0; read mode does not, as the
    // test above shows.
    auto file = platform::File::open("dict", platform::File::Mode::append);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), 0u);
    ASSERT_TRUE(file->append("first"));
    // The hook refuses the append step itself. The append must then report false and leave the
    // file ending where it ended before, after "first".
    platform::set_write_fault_hook(
        [](WriteStep step, std::string_view) { return step != WriteStep::append; });
    EXPECT_FALSE(file->append("second"));
    EXPECT_EQ(read("dict"), "first");
}

// A rename puts a new file in place of a name, so by itself it would turn the link into a plain
// file and give the target the temporary file's permissions. The replace has to follow the link
// first and carry the old mode over.
TEST_F(FilesTest, AReplacedFileKeepsItsPermissionsAndItsLink) {
    write("target", "old");
    // 0640 differs from the 0644 that a new file gets under the usual umask of 022, so the check
    // below fails if the mode is not carried over.
    chmod("target", 0640);
    fs::create_symlink("target", "link");
    ASSERT_TRUE(platform::replace_file("link", "new"));
    EXPECT_TRUE(fs::is_symlink("link"));
    EXPECT_EQ(read("target"), "new");
    struct stat info {};
    stat("target", &info);
    // st_mode also holds the file type; 07777 leaves the permission bits with set-id and sticky.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_TRUE(others_in(".", {"target", "link"}).empty());
}

TEST_F(FilesTest, AFileWithTheLongestNameAFolderTakesIsReplacedAndCopied) {
    // 255 bytes on disk, the last Polish letter across the point where a temporary name
    // must be cut to fit.
    std::string name;
    // "ą" takes two bytes in UTF-8: 127 of them are 254 bytes and the final "a" makes 255, the
    // most a Linux file name may have. A temporary name adds a dot in front and a dot with six
    // characters behind, 8 bytes in all, so at most 247 bytes of this name fit in it. That is an
    // odd number, and a plain byte cut there would split a letter.
    for (int i = 0; i < 127; ++i) name += "ą";
    name += "a";
    ASSERT_EQ(name.size(), 255u);
    const std::string path = test::cp852(name);
    // The first call has no old file to replace and the second has one; both need a shortened
    // temporary name.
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
        // Names the failing step by its number in the enum, since the same checks run for all the
        // steps.
        SCOPED_TRACE(static_cast<int>(failing));
        write("Settings.stg", "old content");
        platform::set_write_fault_hook(
            [failing](WriteStep step, std::string_view) { return step != failing; });
        EXPECT_FALSE(platform::replace_file("Settings.stg", "new content"));
        EXPECT_EQ(read("Settings.stg"), "old content");
        EXPECT_TRUE(others_in(".", {"Settings.stg"}).empty());
    }
    // With the hook cleared, the next failure comes from the missing folder itself and not from an
    // injected fault.
    platform::set_write_fault_hook(nullptr);
    EXPECT_FALSE(platform::replace_file("no such folder/file", "x"));
}

TEST_F(FilesTest, AKillAtAnyStepOfAReplaceLeavesTheOldFileOrTheNewOne) {
    // Both contents are 17 bytes long, so the size cannot tell them apart: a half-written file
    // shows as a mix of the two.
    const std::string old_content(17, '\0');
    const std::string new_content(
        "\x01\x01\x00\x00\x19\x00\x00\x00"
        "25\0\0\0\0"
        "\x01\x00\x01",
        17);
    for (const WriteStep fatal :
         {WriteStep::create_temporary, WriteStep::write_temporary, WriteStep::sync_temporary,
          WriteStep::close_temporary, WriteStep::rename, WriteStep::sync_folder}) {
        SCOPED_TRACE(static_cast<int>(fatal));
        write("Settings.stg", old_content);
        // The kill strikes when the step is announced, before it is carried out. A kill at the
        // rename therefore still finds the old content.
        ASSERT_TRUE(
            test::killed_at(fatal, [&] { platform::replace_file("Settings.stg", new_content); }));
        const std::string after = read("Settings.stg");
        // The folder sync is the one step here that follows the rename, so only a kill there
        // leaves the new content.
        const bool renamed = fatal == WriteStep::sync_folder;
        EXPECT_EQ(after, renamed ? new_content : old_content);
        // A killed writer may leave its temporary file, but never in place of the real one.
        for (const auto& name : others_in(".", {"Settings.stg"})) {
            // A leftover must carry the temporary prefix, the real name between two dots. It is
            // removed so that the next round sees its own leftovers alone.
            EXPECT_EQ(name.rfind(".Settings.stg.", 0), 0u) << name;
            fs::remove(name);
        }
    }
}

// Every whole-file write closes all it opened (the old file, the temporary file and what
// holds its lock), whether it succeeds or fails at any step.
TEST_F(FilesTest, AWholeFileWriteLeavesNoDescriptorOpen) {
    // Counts the entries of /proc/self/fd. The iterator's own descriptor is in the count too, but
    // equally in every call, so it cancels out when two counts are compared.
    const auto open_descriptors = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    // Four ways to write a whole file, each returning whether it succeeded. All go through the
    // same steps, the range replace of a single byte included, since a fault at any step has to
    // make each of them fail.
    const struct {
        const char* name;
        std::function<bool()> write;
    } writes[] = {
        {"replace", [] { return platform::replace_file("Baza.dat", std::string(100'000, 'y')); }},
        {"range", [] { return platform::replace_file_range("Baza.dat", 0, 1, "z"); }},
        {"copy", [] { return platform::copy_file("Baza.dat", "Kopia.dat"); }},
        {"create",
         [] {
             platform::FileError error = platform::FileError::none;
             // create_file never replaces a file, so the one made in an earlier round has to go
             // first, or the call would stop at "exists" before it reached the step under test.
             fs::remove("Nowy.dat");
             return platform::create_file("Nowy.dat", "new", error);
         }},
    };
    const auto before = open_descriptors();
    for (const auto& write_whole : writes) {
        SCOPED_TRACE(write_whole.name);
        // The empty optional stands for a round without a fault.
        for (const std::optional<WriteStep> failing :
             {std::optional<WriteStep>(), std::optional(WriteStep::create_temporary),
              std::optional(WriteStep::write_temporary), std::optional(WriteStep::sync_temporary),
              std::optional(WriteStep::close_temporary), std::optional(WriteStep::rename),
              std::optional(WriteStep::sync_folder)}) {
            // Earlier rounds replace this file, so it is written afresh for each one.
            write("Baza.dat", std::string(100'000, 'x'));
            // A step never equals an empty optional, so in the round without a fault the hook lets
            // everything pass.
            platform::set_write_fault_hook(
                [failing](WriteStep step, std::string_view) { return step != failing; });
            // A failed folder sync also counts as a failure, even though the rename has been done
            // by then.
            EXPECT_EQ(write_whole.write(), !failing);
            platform::set_write_fault_hook(nullptr);
            EXPECT_EQ(open_descriptors(), before);
        }
    }
}

TEST_F(FilesTest, CopiesAreByteForByteAndReplaceTheOldCopy) {
    fs::create_directory("BAK");
    // The literal is split after \x04 because a hex escape takes in all the hex digits that
    // follow: the "Ca" of "Cat" would become part of it. The length 29 is given because the
    // content has zero bytes inside.
    const std::string content(
        "\0TRELVIK_BASE_FILE\0\x04Kot\0\x04"
        "Cat\0",
        29);
    write("Baza.dat", content);
    write("BAK/Baza.dat.BAK", "older and longer backup");
    ASSERT_TRUE(platform::copy_file("Baza.dat", "BAK\\Baza.dat.BAK"));
    EXPECT_EQ(read("BAK/Baza.dat.BAK"), content);
    // With no source to copy, the call fails and the backup already there must stay as it was.
    EXPECT_FALSE(platform::copy_file("missing.dat", "BAK\\Baza.dat.BAK"));
    EXPECT_EQ(read("BAK/Baza.dat.BAK"), content);
}

TEST_F(FilesTest, DeletingAMissingFileReportsItWhereTheCursorIs) {
    write("a b&c.dat", "x");
    // The space and the ampersand are ordinary characters of the name and need no quoting by the
    // caller.
    EXPECT_TRUE(platform::delete_file("a b&c.dat"));
    EXPECT_FALSE(exists("a b&c.dat"));
    // A successful delete prints nothing; a missing file is reported on the screen as well as by
    // the result.
    EXPECT_EQ(screen_text(), "");
    // The line break moves to row 1 and the text leaves the cursor after its two spaces. The
    // message must go on from there, and it shows the path as the caller wrote it, backslash
    // included.
    platform::print("\nBłędy:  "_cp852);
    EXPECT_FALSE(platform::delete_file("Moje\\Stary.dat"));
    EXPECT_EQ(row(1), "Błędy:  Nie można odnaleźć pliku Moje\\Stary.dat");
}

TEST_F(FilesTest, MakingAFolderThatExistsChangesNothing) {
    EXPECT_TRUE(platform::make_folder("BAK"));
    write("BAK/keep", "x");
    // A folder that exists counts as success, so callers can ask for it without looking first. Its
    // files stay and nothing is printed.
    EXPECT_TRUE(platform::make_folder("BAK"));
    EXPECT_EQ(read("BAK/keep"), "x");
    EXPECT_EQ(screen_text(), "");
}

// A folder, a FIFO, a socket and (where this process may make one) a character device, each
// under its own name; the names of those that could be made.
std::vector<std::string> make_special_files(const std::string& folder) {
    std::vector<std::string> made;
    fs::create_directory(folder + "/folder");
    made.push_back(folder + "/folder");
    if (mkfifo((folder + "/fifo").c_str(), 0666) == 0) made.push_back(folder + "/fifo");
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = folder + "/socket";
    // The address starts zeroed and the copy stops one byte short of the array, so the path always
    // ends in a zero byte.
    std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
    // Binding is what creates the socket's name in the folder. Closing the descriptor afterwards
    // does not remove it, so the file stays for the test.
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        made.push_back(socket_path);
    }
    close(listener);
    // The null device's numbers; making it needs the right to make devices (root).
    if (mknod((folder + "/device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        made.push_back(folder + "/device");
    }
    return made;
}

mode_t type_of(const std::string& path) {
    struct stat info {};
    // lstat looks at the name itself and does not follow a link, so a special file replaced by a
    // link or a plain file is noticed. A missing name gives 0, which is no file type.
    return lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

// Opening a FIFO in the plain way waits until another program opens its other end, so a function
// that did so would hang this test instead of failing it. The type has to be found out without
// waiting.
TEST_F(FilesTest, OnlyRegularFilesAreOpenedReplacedOrCopiedAndNothingBlocks) {
    fs::create_directory("BAK");
    write("Baza.dat", "dictionary");
    const auto specials = make_special_files(".");
    // Without the right to make devices the test goes on with the other special files and says so,
    // rather than being skipped.
    if (std::find(specials.begin(), specials.end(), "./device") == specials.end()) {
        std::cout << "No character device could be made (no right to make devices): the "
                     "other special files are tried.\n";
    }
    for (const std::string& special : specials) {
        SCOPED_TRACE(special);
        const mode_t type = type_of(special);
        // Dropping the leading "./" turns "./fifo" into "fifo", which the link then points to. A
        // link in the working folder is followed, so the refusal must come from the type of its
        // target.
        fs::create_symlink(special.substr(2), "link");
        for (const std::string& path : {special, std::string("link")}) {
            platform::FileError error = platform::FileError::none;
            for (const auto mode : {platform::File::Mode::read, platform::File::Mode::append,
                                    platform::File::Mode::read_append}) {
                EXPECT_FALSE(platform::open_file(path, mode, error));
                EXPECT_EQ(error, platform::FileError::not_regular);
            }
            EXPECT_FALSE(platform::read_file(path));
            EXPECT_FALSE(platform::replace_file(path, "new", error));
            EXPECT_EQ(error, platform::FileError::not_regular);
            EXPECT_FALSE(platform::copy_file(path, "BAK/copy", error));
            // The special file is now the target of the copy. A rename could easily put a regular
            // file in its place, so its type is compared again below.
            EXPECT_FALSE(platform::copy_file("Baza.dat", path, error));
            EXPECT_EQ(type_of(special), type);
        }
        fs::remove("link");
    }
    // Refused copies must not leave an empty or partial target behind.
    EXPECT_FALSE(exists("BAK/copy"));
    EXPECT_EQ(read("Baza.dat"), "dictionary");
    EXPECT_TRUE(others_in(".", {"Baza.dat", "BAK", "folder", "fifo", "socket", "device"}).empty());
}

TEST_F(FilesTest, ALinkInAFolderIsFollowedOnlyWithinThatFolder) {
    fs::create_directory("Moje");
    fs::create_directory("BAK");
    write("outside.dat", "outside");
    write("Moje/inside.dat", "inside");
    // A relative link starts from the folder that holds it, so this one leads out of Moje. The one
    // in BAK leads to the same file by its absolute path, and the third stays inside Moje.
    fs::create_symlink("../outside.dat", "Moje/out.dat");
    fs::create_symlink(fs::absolute("outside.dat"), "BAK/out.dat.BAK");
    fs::create_symlink("inside.dat", "Moje/in.dat");

    platform::FileError error = platform::FileError::none;
    // The backslash spelling must meet the same check; if the folder were told apart by slashes
    // alone, "Moje\\out.dat" would pass for a file of the working folder.
    for (const std::string path : {"Moje/out.dat", "Moje\\out.dat", "BAK/out.dat.BAK"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(platform::open_file(path, platform::File::Mode::read, error));
        EXPECT_EQ(error, platform::FileError::outside);
        EXPECT_FALSE(platform::open_file(path, platform::File::Mode::append, error));
        EXPECT_FALSE(platform::replace_file(path, "new", error));
        EXPECT_EQ(error, platform::FileError::outside);
        // The rule holds for both ends of a copy: a link that leads out is refused as the target
        // here and as the source in the next call.
        EXPECT_FALSE(platform::copy_file("Moje/inside.dat", path, error));
        EXPECT_FALSE(platform::copy_file(path, "BAK/x", error));
    }
    EXPECT_EQ(read("outside.dat"), "outside");
    // The links must still be links: a replace that swapped the link for a new file would also
    // have left outside.dat unchanged.
    EXPECT_TRUE(fs::is_symlink("Moje/out.dat") && fs::is_symlink("BAK/out.dat.BAK"));

    // A link to a file of the same folder is followed, and stays a link when replaced.
    EXPECT_EQ(platform::read_file("Moje/in.dat"), "inside");
    ASSERT_TRUE(platform::replace_file("Moje/in.dat", "new"));
    EXPECT_TRUE(fs::is_symlink("Moje/in.dat"));
    EXPECT_EQ(read("Moje/inside.dat"), "new");
    // A file of the working folder itself may lead anywhere.
    fs::create_symlink("Moje/inside.dat", "Baza.dat");
    EXPECT_EQ(platform::read_file("Baza.dat"), "new");
}

TEST_F(FilesTest, ACopyStreamsAnyFileAndKeepsItsPermissionBits) {
    fs::create_directory("BAK");
    // The mask 022 takes the group and other write bits from new files, whatever mask the tests
    // were started with. It belongs to the whole process, so the old one is put back at the end.
    const mode_t old_mask = umask(022);
    std::string content;
    // Three megabytes, so that a copy made in parts has many parts. i * 13 alone would repeat
    // every 256 bytes; i / 977 shifts the pattern, so that byte 1024 is 1 where byte 0 is 0, and a
    // part written at the wrong place shows.
    for (int i = 0; i < 3 * 1024 * 1024; ++i) content += static_cast<char>(i * 13 + i / 977);
    for (const mode_t mode : {0600, 0640, 0604, 0755}) {
        SCOPED_TRACE(mode);
        write("Baza.dat", content);
        chmod("Baza.dat", mode);
        write("BAK/Baza.dat.BAK", "an older copy with other bits");
        // The old copy is open to more users than the source in most rounds. The copy must end
        // with the source's bits, not with these.
        chmod("BAK/Baza.dat.BAK", 0666);
        ASSERT_TRUE(platform::copy_file("Baza.dat", "BAK/Baza.dat.BAK"));
        EXPECT_EQ(read("BAK/Baza.dat.BAK"), content);
        struct stat info {};
        ASSERT_EQ(stat("BAK/Baza.dat.BAK", &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
    }
    // An empty source gives an empty copy and is not taken for a failed read.
    write("empty", "");
    ASSERT_TRUE(platform::copy_file("empty", "BAK/empty"));
    EXPECT_EQ(read("BAK/empty"), "");
    umask(old_mask);
    EXPECT_TRUE(others_in("BAK", {"Baza.dat.BAK", "empty"}).empty());
}

TEST_F(FilesTest, ACreatedFileAppearsWholeOrNotAtAllAndNeverReplacesAnother) {
    platform::FileError error = platform::FileError::none;
    ASSERT_TRUE(platform::create_file("new", "content", error));
    EXPECT_EQ(read("new"), "content");
    EXPECT_FALSE(platform::create_file("new", "other", error));
    EXPECT_EQ(error, platform::FileError::exists);
    EXPECT_EQ(read("new"), "content");
    fs::create_symlink("nowhere", "dangling");
    // The link's own name counts as taken although its target is missing. Following it would
    // create "nowhere", which is checked below.
    EXPECT_FALSE(platform::create_file("dangling", "other", error));
    EXPECT_EQ(error, platform::FileError::exists);
    EXPECT_FALSE(exists("nowhere"));

    // A new file whose folder cannot be synced is taken back as well.
    for (const WriteStep failing :
         {WriteStep::create_temporary, WriteStep::write_temporary, WriteStep::sync_temporary,
          WriteStep::close_temporary, WriteStep::rename, WriteStep::sync_folder}) {
        SCOPED_TRACE(static_cast<int>(failing));
        platform::set_write_fault_hook(
            [failing](WriteStep step, std::string_view) { return step != failing; });
        EXPECT_FALSE(platform::create_file("made", "content", error));
        // "made" is not among the expected names, so this finds the new file itself as well as a
        // temporary one.
        EXPECT_TRUE(others_in(".", {"new", "dangling"}).empty());
    }
}

TEST_F(FilesTest, LeftoverTemporariesAreSweptButNotOnesBeingWritten) {
    fs::create_directory("BAK");
    // The sweep hands over the stem, the name without the leading dot and without the last dot and
    // its six characters: ".Baza.dat.a1B2c3" asks about "Baza.dat". The caller decides from it
    // whether the file is its own.
    const auto ours = [](std::string_view stem) { return stem == "Baza.dat" || stem == "x.BAK"; };
    write(".Baza.dat.a1B2c3", "left by a kill");
    write("BAK/.x.BAK.Zz9yY8", "left by a kill");
    // Five characters after the last dot instead of six, so the name does not have the form of a
    // temporary one and stays.
    write(".Baza.dat.a1B2c", "not a temporary name");
    write(".Other.txt.a1B2c3", "not ours");
    // This name is 252 bytes long. The predicate does not know its stem, yet the file is swept: a
    // stem this long may have been cut to fit and can no longer be matched with a full name.
    write("." + std::string(244, 'n') + ".q1w2e3", "a cut stem");
    // "folder" has six letters, so the name fits the form, but a folder is never swept.
    fs::create_directory(".Baza.dat.folder");
    // One that another program still writes: it holds the lock.
    write(".Baza.dat.held01", "being written");
    // The pipe tells the test when the child holds the lock; without it the sweep could run first
    // and take the file.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        const int file = ::open(".Baza.dat.held01", O_RDONLY);
        // The lock lasts as long as the child keeps the file open, so the child sleeps in pause
        // until it is killed.
        flock(file, LOCK_EX);
        [[maybe_unused]] auto written = ::write(ready[1], "x", 1);
        pause();
        _exit(0);
    }
    char byte;
    // Waits here until the child has taken the lock and sent its byte.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);

    platform::remove_leftover_temporaries(".", ours);
    platform::remove_leftover_temporaries("BAK", ours);
    auto left = others_in(".", {"BAK"});
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".Baza.dat.a1B2c", ".Baza.dat.folder",
                                              ".Baza.dat.held01", ".Other.txt.a1B2c3"}));
    EXPECT_TRUE(others_in("BAK", {}).empty());
    kill(writer, SIGKILL);
    // Collects the killed child so that it does not remain as a zombie.
    waitpid(writer, nullptr, 0);
    close(ready[0]);
    close(ready[1]);

    // A replace whose temporary file meets a sweep is not disturbed by it.
    write("Baza.dat", "old");
    // Runs a sweep from inside the replace, when the temporary file is written but not yet
    // renamed. The stem matches, so its lock alone keeps the file; were it removed, the rename
    // would have nothing to move and the replace would fail.
    platform::set_write_fault_hook([&](WriteStep step, std::string_view) {
        if (step == WriteStep::sync_temporary) platform::remove_leftover_temporaries(".", ours);
        return true;
    });
    EXPECT_TRUE(platform::replace_file("Baza.dat", "new"));
    EXPECT_EQ(read("Baza.dat"), "new");
}

}  // namespace
