/*
 * Checks the small files that the platform code keeps in a state folder: the device id, the count
 * of unsaved answers and the sound setting. The fixture points XDG_STATE_HOME and HOME at folders
 * of the test that do not exist yet and drops the remembered id before and after each test. The
 * tests then arrange files, links, write faults and kills, ask for the result, and look at the
 * bytes, modes and names left behind. Comparing a folder's whole list of names also catches
 * temporary files that a write left there.
 */
#include "platform/device.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/files.hpp"
#include "platform/posix/environment.hpp"
#include "support/device_ids.hpp"
#include "support/kill_trial.hpp"
#include "support/screen_test.hpp"

namespace {

namespace fs = std::filesystem;
using platform::WriteStep;
using test::expect_run_own_id;
using test::is_made_id;
using test::next_run_id;

class DeviceTest : public test::ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Only the paths are set. The folders stay unmade, so that the tests can see which calls
        // make them and with which modes.
        state_ = directory() / "state";
        home_ = directory() / "home";
        // A ScopedVariable can be neither copied nor assigned, hence emplace. It saves the value
        // from before the test, and a later set() in a test does not change what is put back.
        xdg_variable_.emplace("XDG_STATE_HOME", state_.string());
        home_variable_.emplace("HOME", home_.string());
        // An id remembered from an earlier test would otherwise answer without a look at the new
        // folder.
        platform::forget_device_id();
    }
    void TearDown() override {
        platform::forget_device_id();
        // Destroying the ScopedVariable puts the old value back, or removes the variable if it had
        // none.
        xdg_variable_.reset();
        home_variable_.reset();
        ScreenTest::TearDown();
    }

    fs::path folder() const { return state_ / "trelvik"; }
    fs::path device_file() const { return folder() / "device"; }
    fs::path unsaved_file() const { return folder() / "unsaved"; }
    fs::path sound_file() const { return folder() / "sound"; }

    static std::vector<std::string> names_in(const fs::path& path) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path)) {
            names.push_back(entry.path().filename().string());
        }
        // The order of a directory listing is unspecified, so it is sorted to match fixed lists.
        // Names with a leading dot are in it too, which is how a forgotten temporary file shows
        // up.
        std::sort(names.begin(), names.end());
        return names;
    }

    static unsigned mode_of(const fs::path& path) {
        struct stat info {};
        // lstat looks at the name itself and not at what a link leads to. If it fails, info stays
        // zero, and the mode 0 matches none that the tests expect.
        lstat(path.c_str(), &info);
        return info.st_mode & 07777;
    }

    fs::path state_;
    fs::path home_;
    std::optional<test::ScopedVariable> xdg_variable_;
    std::optional<test::ScopedVariable> home_variable_;
};

TEST_F(DeviceTest, AFirstCallMakesAnIdThatEveryLaterRunKeeps) {
    const std::string id = platform::device_id();
    EXPECT_TRUE(is_made_id(id)) << id;
    EXPECT_EQ(platform::this_device().source, platform::DeviceIdSource::kept);
    EXPECT_EQ(platform::this_device().file, device_file().string());
    EXPECT_EQ(read(device_file()), id + "\n");
    EXPECT_EQ(names_in(folder()), std::vector<std::string>{"device"});
    // The state folder did not exist either, so both levels are made by the call and both must be
    // closed to other users.
    EXPECT_EQ(mode_of(state_), 0700u);
    EXPECT_EQ(mode_of(folder()), 0700u);
    EXPECT_EQ(mode_of(device_file()), 0600u);
    EXPECT_EQ(platform::device_id(), id);
    EXPECT_EQ(next_run_id(), id);

    // With the file gone there is nothing to keep, so the next run must make a different id. This
    // also shows that next_run_id() does not answer from memory.
    fs::remove(device_file());
    const std::string another = next_run_id();
    EXPECT_TRUE(is_made_id(another));
    EXPECT_NE(another, id);
}

// An unset, an empty and a relative XDG_STATE_HOME all count as none, and the path falls back to
// .local/state under HOME.
TEST_F(DeviceTest, WithoutAnAbsoluteXdgStateHomeTheIdIsKeptUnderHome) {
    for (const auto& xdg : {std::optional<std::string>(), std::optional<std::string>(""),
                            std::optional<std::string>("relative/state")}) {
        // Emptying HOME in each round makes sure that the id found below was written for this
        // value and not for the one before.
        fs::remove_all(home_);
        xdg_variable_->set(xdg);
        const std::string id = next_run_id();
        const fs::path kept = home_ / ".local/state/trelvik/device";
        ASSERT_TRUE(fs::exists(kept)) << xdg.value_or("(unset)");
        EXPECT_EQ(read(kept), id + "\n");
        EXPECT_EQ(mode_of(home_ / ".local"), 0700u);
        EXPECT_EQ(mode_of(home_ / ".local/state"), 0700u);
        // A relative value taken as it stands would have made this folder in the working folder.
        EXPECT_FALSE(fs::exists("relative"));
    }
}

TEST_F(DeviceTest, AFileThatHoldsNoIdIsReplacedByANewOne) {
    // The ELF text is a literal of its own because E is a hex digit and would be read into the
    // escape before it. The length 10 keeps the three zero bytes at the end, which a C string
    // would lose. The rows of 65 and 1,048,576 letters differ from a usable id only in their
    // length.
    const std::string garbage[] = {
        "",
        "\n",
        "my laptop\n",
        std::string(65, 'a'),
        std::string("\x7f"
                    "ELF\x02\x01\x01\0\0\0",
                    10),
        "MY-LAPTOP\n",
        "nul\n",
        std::string(1 << 20, 'a'),
    };
    for (const auto& content : garbage) {
        fs::create_directories(folder());
        write(device_file(), content);
        const std::string id = next_run_id();
        EXPECT_TRUE(is_made_id(id)) << content.substr(0, 20);
        EXPECT_EQ(read(device_file()), id + "\n");
        EXPECT_EQ(names_in(folder()), std::vector<std::string>{"device"});
    }
    // An id written by hand counts with LF, with CR LF or with no line end. It is returned without
    // the line end, and the file keeps its exact bytes: a file that holds an id is not rewritten.
    for (const std::string kept : {"my-laptop\n", "my-laptop\r\n", "my-laptop"}) {
        write(device_file(), kept);
        EXPECT_EQ(next_run_id(), "my-laptop");
        EXPECT_EQ(read(device_file()), kept);
    }
}

TEST_F(DeviceTest, ALinkOrAnythingButAFileAtItsNameGivesAnIdOfTheRunAndIsLeftAlone) {
    const fs::path outside = directory() / "outside";
    const struct {
        const char* what;
        // Run only after the folders have been emptied and made again. An ASSERT that fails inside
        // leaves just this function, not the whole test.
        std::function<void()> arrange;
    } cases[] = {
        {"a link to a file holding an id",
         [&] {
             write(outside, "outside-id\n");
             fs::create_symlink(outside, device_file());
         }},
        {"a link to a file holding garbage",
         [&] {
             write(outside, "garbage!\n");
             fs::create_symlink(outside, device_file());
         }},
        {"a link to nothing", [&] { fs::create_symlink(outside, device_file()); }},
        {"a folder", [&] { fs::create_directory(device_file()); }},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(device_file().c_str(), 0600), 0); }},
    };
    for (const auto& c : cases) {
        fs::remove_all(folder());
        fs::remove_all(outside);
        fs::create_directories(folder());
        c.arrange();
        // symlink_status does not follow links, so a link that was replaced by a plain file is
        // noticed. For the link to nothing, the later check of outside catches a write through the
        // link, which would create its target.
        const auto type = fs::symlink_status(device_file()).type();
        const bool had_outside = fs::exists(outside);
        const std::string outside_bytes = had_outside ? read(outside) : "";

        // A plain open of a FIFO for reading blocks until somebody writes to it, so in that case
        // the call must not wait for a writer.
        expect_run_own_id(platform::DeviceIdSource::not_a_file, c.what);
        EXPECT_EQ(fs::symlink_status(device_file()).type(), type) << c.what;
        EXPECT_EQ(fs::exists(outside), had_outside) << c.what;
        if (had_outside) {
            EXPECT_EQ(read(outside), outside_bytes) << c.what;
        }
        EXPECT_EQ(names_in(folder()), std::vector<std::string>{"device"}) << c.what;
    }
}

// The source tells the causes apart: not_a_file where a regular file stands in the way of the
// folder, no_state_folder where neither variable gives an absolute path, and not_written where the
// write itself fails.
TEST_F(DeviceTest, WhereNoStateFolderCanBeMadeOrWrittenTheRunHasAnIdOfItsOwn) {
    write(directory() / "a-file", "");
    using Source = platform::DeviceIdSource;
    const struct {
        const char* what;
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        // The hook returns true to let a step go on and false to make it fail. The path it gets
        // ends in the final name, here device, even for a step on the temporary file.
        std::function<bool(WriteStep, std::string_view)> hook;
        Source source;
    } cases[] = {
        {"XDG_STATE_HOME under a file", (directory() / "a-file/state").string(), home_.string(),
         nullptr, Source::not_a_file},
        {"XDG_STATE_HOME a file", (directory() / "a-file").string(), home_.string(), nullptr,
         Source::not_a_file},
        {"HOME under a file", std::nullopt, (directory() / "a-file/home").string(), nullptr,
         Source::not_a_file},
        {"neither XDG_STATE_HOME nor HOME", std::nullopt, std::nullopt, nullptr,
         Source::no_state_folder},
        {"a relative HOME", std::nullopt, "home", nullptr, Source::no_state_folder},
        {"a full disk", state_.string(), home_.string(),
         [](WriteStep step, std::string_view path) {
             return !(step == WriteStep::write_temporary && path.ends_with("/device"));
         },
         Source::not_written},
    };
    for (const auto& c : cases) {
        fs::remove_all(state_);
        fs::remove_all(home_);
        xdg_variable_->set(c.xdg);
        home_variable_->set(c.home);
        platform::set_write_fault_hook(c.hook);
        expect_run_own_id(c.source, c.what);
        // Taken off at once, so that the fault does not reach the next case or a later test.
        platform::set_write_fault_hook(nullptr);
        EXPECT_FALSE(fs::exists(device_file())) << c.what;
        EXPECT_FALSE(fs::exists(home_ / ".local/state/trelvik/device")) << c.what;
        EXPECT_FALSE(fs::exists("home")) << c.what;
    }
}

TEST_F(DeviceTest, AReadOnlyStateFolderGivesAnIdOfTheRun) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes to a read-only folder";
    fs::create_directories(folder());
    // The folder can still be listed and entered, but no file can be created in it.
    fs::permissions(folder(), fs::perms::owner_read | fs::perms::owner_exec);
    expect_run_own_id(platform::DeviceIdSource::not_written, "a read-only folder");
    // Deleting a file needs write permission on its folder, so the rights come back before the
    // cleanup.
    fs::permissions(folder(), fs::perms::owner_all);
    EXPECT_TRUE(names_in(folder()).empty());
}

// Twelve kills: at each of the six steps of a write, with no file before and with garbage before.
// Until the rename is done, the name shows what was there earlier; at the folder sync the new id
// already has its name.
TEST_F(DeviceTest, AKillWhileTheIdIsWrittenLeavesNoFileOrAWholeOne) {
    for (const WriteStep fatal :
         {WriteStep::create_temporary, WriteStep::write_temporary, WriteStep::sync_temporary,
          WriteStep::close_temporary, WriteStep::rename, WriteStep::sync_folder}) {
        for (const bool garbage_before : {false, true}) {
            fs::remove_all(state_);
            if (garbage_before) {
                fs::create_directories(folder());
                write(device_file(), "garbage!");
            }
            ASSERT_TRUE(test::killed_at(fatal, [] {
                // A remembered id could be returned without any write, and then the step that
                // kills would never be reached.
                platform::forget_device_id();
                platform::device_id();
            }));
            const std::optional<std::string> left =
                fs::exists(device_file()) ? std::optional<std::string>(read(device_file()))
                                          : std::nullopt;
            const std::string id = next_run_id();
            EXPECT_TRUE(is_made_id(id));
            // Whatever is neither absent nor the old garbage must be a whole id with its newline,
            // and the next run must keep that same id.
            if (left && *left != "garbage!") {
                EXPECT_EQ(*left, id + "\n");
            }
            // The killed write may have left its temporary file, which must be gone once the next
            // run has its id.
            EXPECT_EQ(names_in(folder()), std::vector<std::string>{"device"});
        }
    }
}

TEST_F(DeviceTest, UnsavedAnswersAddUpAndAreClearedBesideTheId) {
    EXPECT_EQ(platform::unsaved_answers(), 0u);
    EXPECT_TRUE(platform::clear_unsaved_answers());
    EXPECT_FALSE(fs::exists(state_));  // reading and clearing make nothing

    for (int i = 0; i < 3; ++i) EXPECT_TRUE(platform::count_unsaved_answer());
    EXPECT_EQ(platform::unsaved_answers(), 3u);
    EXPECT_EQ(read(unsaved_file()), "3\n");
    EXPECT_EQ(mode_of(unsaved_file()), 0600u);
    EXPECT_TRUE(platform::clear_unsaved_answers());
    EXPECT_EQ(platform::unsaved_answers(), 0u);
    EXPECT_FALSE(fs::exists(unsaved_file()));

    // Words, an empty file, a negative number and 100 nines, too many for 64 bits, all read as 0.
    // Counting then starts again at 1 and does not fail.
    for (const std::string& garbage :
         {std::string("lots\n"), std::string(), std::string("-2\n"), std::string(100, '9')}) {
        write(unsaved_file(), garbage);
        EXPECT_EQ(platform::unsaved_answers(), 0u);
        EXPECT_TRUE(platform::count_unsaved_answer());
        EXPECT_EQ(read(unsaved_file()), "1\n");
    }
    // This is 2^64 - 1, the largest 64-bit count. One more answer leaves it there; wrapping round
    // to 0 would say that nothing is unsaved.
    write(unsaved_file(), "18446744073709551615\n");
    EXPECT_TRUE(platform::count_unsaved_answer());
    EXPECT_EQ(platform::unsaved_answers(), UINT64_MAX);
    EXPECT_EQ(names_in(folder()), std::vector<std::string>{"unsaved"});
}

TEST_F(DeviceTest, AnAnswerThatCannotBeCountedIsSaidSo) {
    fs::create_directories(folder());
    write(unsaved_file(), "2\n");
    // At the rename the new count exists only in the temporary file. The call must therefore
    // answer false, leave the 2 in place and remove the temporary file.
    platform::set_write_fault_hook([](WriteStep step, std::string_view path) {
        return !(step == WriteStep::rename && path.ends_with("/unsaved"));
    });
    EXPECT_FALSE(platform::count_unsaved_answer());
    platform::set_write_fault_hook(nullptr);
    EXPECT_EQ(read(unsaved_file()), "2\n");
    EXPECT_EQ(names_in(folder()), std::vector<std::string>{"unsaved"});

    // A folder sync that fails once the new count has its name: the answer is counted, so
    // that nobody tells it a second time.
    platform::set_write_fault_hook([](WriteStep step, std::string_view path) {
        return !(step == WriteStep::sync_folder && path.ends_with("/unsaved"));
    });
    EXPECT_TRUE(platform::count_unsaved_answer());
    platform::set_write_fault_hook(nullptr);
    EXPECT_EQ(read(unsaved_file()), "3\n");
    write(unsaved_file(), "2\n");

    // A link is never followed: the count it leads to is neither read nor written.
    fs::remove(unsaved_file());
    write(directory() / "outside", "5\n");
    fs::create_symlink(directory() / "outside", unsaved_file());
    EXPECT_EQ(platform::unsaved_answers(), 0u);
    EXPECT_FALSE(platform::count_unsaved_answer());
    // True here means that no count is left to read, not that something was removed: the link and
    // its target both stay.
    EXPECT_TRUE(platform::clear_unsaved_answers());
    EXPECT_TRUE(fs::is_symlink(unsaved_file()));
    EXPECT_EQ(read(directory() / "outside"), "5\n");

    write(directory() / "a-file", "");
    xdg_variable_->set((directory() / "a-file/state").string());
    // The state folder would lie under a regular file and cannot be made, so counting fails while
    // reading still gives 0.
    EXPECT_FALSE(platform::count_unsaved_answer());
    EXPECT_EQ(platform::unsaved_answers(), 0u);
}

TEST_F(DeviceTest, TidyingRemovesOnlyWhatAWriteOfTheStateFilesLeft) {
    platform::tidy_state_folder();
    EXPECT_FALSE(fs::exists(state_));  // nothing is made
    fs::create_directories(folder());
    // A leftover is named with a dot, the name of the state file, another dot and six characters.
    // The notes file has that shape but belongs to none of the state files, so it stays, as does
    // device itself.
    for (const char* name : {"device", ".device.a1B2c3", ".unsaved.Q9w8e7", ".notes.a1B2c3"}) {
        write(folder() / name, "x");
    }
    platform::tidy_state_folder();
    EXPECT_EQ(names_in(folder()), (std::vector<std::string>{".notes.a1B2c3", "device"}));
}

TEST_F(DeviceTest, TheSoundSettingIsKeptWholeBesideTheId) {
    const platform::SoundSetting defaults;
    EXPECT_EQ(platform::kept_sound_setting(), defaults);
    EXPECT_FALSE(fs::exists(state_));  // reading makes nothing

    const platform::SoundSetting quiet{false, platform::Voice::english_american};
    ASSERT_TRUE(platform::keep_sound_setting(quiet));
    EXPECT_EQ(read(sound_file()), "sound off\nvoice en-us\n");
    EXPECT_EQ(mode_of(sound_file()), 0600u);
    EXPECT_EQ(platform::kept_sound_setting(), quiet);

    ASSERT_TRUE(platform::keep_sound_setting(defaults));
    EXPECT_EQ(read(sound_file()), "sound on\nvoice en-gb\n");
    EXPECT_EQ(names_in(folder()), std::vector<std::string>{"sound"});

    // Garbage reads as the defaults, and a setting kept afterwards replaces it.
    write(sound_file(), "sound off\nvoice klingon\n");
    EXPECT_EQ(platform::kept_sound_setting(), defaults);
    ASSERT_TRUE(platform::keep_sound_setting(quiet));
    EXPECT_EQ(platform::kept_sound_setting(), quiet);

    // A write that a kill cut short leaves its temporary file, which tidying removes.
    write(folder() / ".sound.a1B2c3", "sound");
    platform::tidy_state_folder();
    EXPECT_EQ(names_in(folder()), std::vector<std::string>{"sound"});
}

TEST_F(DeviceTest, ALinkOrAFolderAtTheSoundFilesNameIsNeitherReadNorWritten) {
    const fs::path outside = directory() / "outside";
    const struct {
        const char* what;
        std::function<void()> arrange;
    } cases[] = {
        {"a link to a setting",
         [&] {
             // Both lines differ from the defaults, so a read that followed the link would be
             // noticed.
             write(outside, "sound off\nvoice en-us\n");
             fs::create_symlink(outside, sound_file());
         }},
        {"a link to nothing", [&] { fs::create_symlink(outside, sound_file()); }},
        {"a folder", [&] { fs::create_directory(sound_file()); }},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(sound_file().c_str(), 0600), 0); }},
    };
    for (const auto& c : cases) {
        fs::remove_all(folder());
        fs::remove_all(outside);
        fs::create_directories(folder());
        c.arrange();
        const auto type = fs::symlink_status(sound_file()).type();
        const bool had_outside = fs::exists(outside);

        EXPECT_EQ(platform::kept_sound_setting(), platform::SoundSetting{}) << c.what;
        // The voice differs from the one in the outside file, so a write through the link would
        // change the bytes compared below.
        EXPECT_FALSE(platform::keep_sound_setting({false, platform::Voice::english_british}))
            << c.what;
        EXPECT_EQ(fs::symlink_status(sound_file()).type(), type) << c.what;
        EXPECT_EQ(fs::exists(outside), had_outside) << c.what;
        if (had_outside) {
            EXPECT_EQ(read(outside), "sound off\nvoice en-us\n") << c.what;
        }
        EXPECT_EQ(names_in(folder()), std::vector<std::string>{"sound"}) << c.what;
    }
}

// With neither variable set there is no place for the file: reading still gives usable defaults,
// while keeping must report that it failed.
TEST_F(DeviceTest, WithoutAStateFolderTheSoundSettingIsTheDefaultsAndCannotBeKept) {
    xdg_variable_->set(std::nullopt);
    home_variable_->set(std::nullopt);
    EXPECT_EQ(platform::kept_sound_setting(), platform::SoundSetting{});
    EXPECT_FALSE(platform::keep_sound_setting({false, platform::Voice::english_british}));
}

}  // namespace
