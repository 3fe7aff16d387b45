// A file's old version kept under a second name and made its backup once the file has been
// written anew; and the closing thread that frees the files replaces give up.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "support/screen_test.hpp"

namespace {

namespace fs = std::filesystem;

// Each test works on Baza.dat as the live file, with BAK as the folder of its backup. A
// KeptVersion gives the current file a second name in BAK, and the tests use inode numbers and
// link counts to tell whether two names still share one file.
class KeptVersionTest : public test::ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        fs::create_directory("BAK");
    }

    static struct stat info_of(const std::string& path) {
        struct stat info {};
        EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
        return info;
    }

    // The names are not sorted, which is enough here because the tests expect one name at most.
    static std::vector<std::string> names_in(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    static std::optional<platform::KeptVersion> keep() {
        platform::FileError error = platform::FileError::none;
        auto kept = platform::KeptVersion::keep("Baza.dat", "BAK/Baza.dat.BAK", error);
        // ASSERT cannot be used in a function that returns a value, so a failure is only noted
        // here and each caller checks the result before using it.
        EXPECT_TRUE(kept) << static_cast<int>(error);
        return kept;
    }
};

TEST_F(KeptVersionTest, TheOldVersionBecomesTheBackupAndNeverSharesTheLiveFile) {
    write("Baza.dat", "old");
    write("BAK/Baza.dat.BAK", "older");
    chmod("Baza.dat", 0600);
    {
        auto kept = keep();
        ASSERT_TRUE(kept);
        platform::FileError error = platform::FileError::none;
        // Not yet replaced: a backup that is the live file's second name is refused.
        EXPECT_FALSE(kept->replaced());
        EXPECT_FALSE(kept->publish(error));
        EXPECT_EQ(read("BAK/Baza.dat.BAK"), "older");

        // The new bytes go into a new file that takes over the live name, so Baza.dat and the kept
        // version are now two files. Only from here on can publish() succeed.
        ASSERT_TRUE(platform::replace_file_range("Baza.dat", 0, 3, "new", kept->stamp()));
        EXPECT_TRUE(kept->replaced());
        EXPECT_TRUE(kept->publish(error));
    }
    EXPECT_EQ(read("Baza.dat"), "new");
    EXPECT_EQ(read("BAK/Baza.dat.BAK"), "old");
    const struct stat live = info_of("Baza.dat");
    const struct stat backup = info_of("BAK/Baza.dat.BAK");
    // Two inodes with one name each: the second name has become the backup and was not left beside
    // it. The mode is still 0600 because the backup is the old file itself.
    EXPECT_NE(live.st_ino, backup.st_ino);
    EXPECT_EQ(live.st_nlink, 1u);
    EXPECT_EQ(backup.st_nlink, 1u);
    EXPECT_EQ(backup.st_mode & 0777, 0600u);
    EXPECT_EQ(names_in("BAK"), std::vector<std::string>{"Baza.dat.BAK"});

    // What is added to the dictionary later never reaches its backup.
    auto file = platform::File::open("Baza.dat", platform::File::Mode::append);
    ASSERT_TRUE(file && file->append(" and more"));
    EXPECT_EQ(read("BAK/Baza.dat.BAK"), "old");
}

TEST_F(KeptVersionTest, AVersionNotPublishedLeavesNoNameBehind) {
    write("Baza.dat", "old");
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replaced" : "left as it was");
        {
            auto kept = keep();
            ASSERT_TRUE(kept);
            EXPECT_EQ(names_in("BAK").size(), 1u);  // the second name
            if (replace) {
                ASSERT_TRUE(platform::replace_file("Baza.dat", "new"));
            }
        }
        // Leaving the scope without publish() removes the second name in both rounds, so the live
        // file has a single link again.
        EXPECT_TRUE(names_in("BAK").empty());
        EXPECT_EQ(info_of("Baza.dat").st_nlink, 1u);
    }
    EXPECT_EQ(read("Baza.dat"), "new");
}

// A second name left by a run that was killed is swept at the next start, but never while
// a running program holds it.
TEST_F(KeptVersionTest, AHeldSecondNameIsSweptOnlyOnceItsHolderIsGone) {
    write("Baza.dat", "dictionary");
    const auto ours = [](std::string_view stem) { return stem == "Baza.dat.BAK"; };
    // The pipe tells the parent when the child holds its second name. A sweep before that could
    // find an empty folder and prove nothing.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        platform::FileError error = platform::FileError::none;
        auto kept = platform::KeptVersion::keep("Baza.dat", "BAK/Baza.dat.BAK", error);
        // The leading :: is needed because the fixture's own write would hide the system call.
        [[maybe_unused]] auto written = ::write(ready[1], kept ? "y" : "n", 1);
        pause();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');

    platform::remove_leftover_temporaries("BAK", ours);
    EXPECT_EQ(names_in("BAK").size(), 1u);
    // SIGKILL lets no destructor run, so the second name stays behind as after a crash. waitpid
    // then makes sure that the holder has ended before the second sweep, which must now remove the
    // name.
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    platform::remove_leftover_temporaries("BAK", ours);
    EXPECT_TRUE(names_in("BAK").empty());
    EXPECT_EQ(read("Baza.dat"), "dictionary");
    EXPECT_EQ(info_of("Baza.dat").st_nlink, 1u);
    close(ready[0]);
    close(ready[1]);
}

TEST_F(KeptVersionTest, ABackupOnAnotherFileSystemCannotBeKeptThatWay) {
    // /dev/shm is usually a file system of its own, and a hard link cannot cross from one file
    // system to another. The process id keeps test processes that run at the same time apart.
    const std::string elsewhere = "/dev/shm/trelvik-kept-" + std::to_string(getpid());
    fs::create_directory(elsewhere);
    fs::remove("BAK");
    fs::create_directory_symlink(elsewhere, "BAK");
    write("Baza.dat", "old");
    if (info_of("Baza.dat").st_dev == info_of(elsewhere).st_dev) {
        // This folder lies outside the test's own, so it is removed by hand before the skip as
        // well as at the end.
        fs::remove_all(elsewhere);
        GTEST_SKIP() << "/dev/shm is on the working folder's file system here";
    }
    platform::FileError error = platform::FileError::none;
    EXPECT_FALSE(platform::KeptVersion::keep("Baza.dat", "BAK/Baza.dat.BAK", error));
    EXPECT_EQ(error, platform::FileError::unsupported);
    EXPECT_TRUE(names_in(elsewhere).empty());
    fs::remove_all(elsewhere);
}

int open_descriptors() {
    // Listing the folder opens a descriptor that is counted too. Each call includes it, so
    // comparing two calls stays exact.
    return static_cast<int>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// Every old file handed to the closing thread is closed, in this process and in a child forked
// from it, which has no such thread.
TEST_F(KeptVersionTest, TheFilesReplacesGiveUpAreAllClosed) {
    write("Baza.dat", std::string(100'000, 'x'));
    write("BAK/Baza.dat.BAK", "older");
    platform::finish_freeing_files();  // what earlier tests gave up
    const int before = open_descriptors();
    // Three rounds of three replaces: one descriptor lost at each would leave the count 9 higher.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(platform::replace_file("Baza.dat", std::string(100'000, 'y')));
        ASSERT_TRUE(platform::replace_file_range("Baza.dat", 0, 1, "z"));
        auto kept = keep();
        ASSERT_TRUE(kept);
        ASSERT_TRUE(platform::replace_file_range("Baza.dat", 0, 1, "w", kept->stamp()));
        platform::FileError error = platform::FileError::none;
        ASSERT_TRUE(kept->publish(error));
    }
    // Closing happens on another thread, so a count taken before this returns could still include
    // files on their way out.
    platform::finish_freeing_files();
    EXPECT_EQ(open_descriptors(), before);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child takes its own starting count, so its result does not depend on what it
        // inherited.
        const int in_child = open_descriptors();
        const bool replaced = platform::replace_file("Baza.dat", "from the child");
        // Only the thread that called fork lives on in the child. This call must not wait for the
        // parent's closing thread, or the child would never end and waitpid would block.
        platform::finish_freeing_files();
        // _exit ends the child without the exit handlers it shares with the test program; the exit
        // status carries the result to the parent.
        _exit(replaced && open_descriptors() == in_child ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(read("Baza.dat"), "from the child");
}

}  // namespace
