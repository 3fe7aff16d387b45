/*
 * Checks the small files kept under LOCALAPPDATA on Windows: an id for the device, a count of
 * unsaved answers and a sound setting. The fixture points the variable at a folder of its own and
 * has the id forgotten before and after a test, so that no state passes between tests. Where the
 * id's file cannot be used, the run gets an id of its own and a source that tells why. Injected
 * write failures must leave the old content and no temporary file.
 */
#include "platform/device.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/files.hpp"
#include "support/device_ids.hpp"
#include "support/screen_test.hpp"
// After the test keys: it defines DELETE.
#include "platform/windows/windows_api.hpp"

namespace {

namespace fs = std::filesystem;
using platform::WriteStep;
using test::expect_run_own_id;
using test::is_made_id;
using test::next_run_id;

// LOCALAPPDATA for one test, restored when the test ends.
class ScopedLocalAppData {
  public:
    ScopedLocalAppData() {
        std::wstring value(32767, L'\0');
        // The call gives the length without the closing NUL, 0 for an unset variable, and the size
        // needed when the buffer is too small; only a length in between means that the value was
        // copied.
        const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(), 32767);
        if (length > 0 && length < 32767) old_ = value.substr(0, length);
    }
    ~ScopedLocalAppData() { set(old_); }
    ScopedLocalAppData(const ScopedLocalAppData&) = delete;
    ScopedLocalAppData& operator=(const ScopedLocalAppData&) = delete;
    void set(const std::optional<std::wstring>& value) {
        // A null value removes the variable, so one that was unset before the test is unset again
        // after it.
        SetEnvironmentVariableW(L"LOCALAPPDATA", value ? value->c_str() : nullptr);
    }

  private:
    std::optional<std::wstring> old_;
};

class WindowsDeviceTest : public test::ScreenTest {
  protected:
    // The base's setup comes first because the path is built on its directory(). emplace() saves
    // the user's value before set() overwrites it, and the id is forgotten last so that the next
    // call looks in the new folder.
    void SetUp() override {
        ScreenTest::SetUp();
        local_ = fs::absolute(directory() / "local");
        variable_.emplace();
        variable_->set(local_.wstring());
        platform::forget_device_id();
    }
    // The variable gets its old value back before the base clears up.
    void TearDown() override {
        platform::forget_device_id();
        variable_.reset();
        ScreenTest::TearDown();
    }

    fs::path folder() const { return local_ / "Trelvik"; }
    std::string device_file() const { return (folder() / "device").string(); }
    std::string unsaved_file() const { return (folder() / "unsaved").string(); }
    std::string sound_file() const { return (folder() / "sound").string(); }

    static std::vector<std::string> names_in(const fs::path& path) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path)) {
            names.push_back(entry.path().filename().string());
        }
        // The directory iterator promises no order, and the tests compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path local_;
    std::optional<ScopedLocalAppData> variable_;
};

TEST_F(WindowsDeviceTest, AFirstCallMakesAnIdThatEveryLaterRunKeeps) {
    const std::string id = platform::device_id();
    EXPECT_TRUE(is_made_id(id)) << id;
    EXPECT_EQ(read(device_file()), id + "\n");
    EXPECT_EQ(names_in(folder()), std::vector<std::string>{"device"});
    EXPECT_EQ(platform::device_id(), id);
    EXPECT_EQ(next_run_id(), id);
    fs::remove(device_file());
    EXPECT_NE(next_run_id(), id);
}

TEST_F(WindowsDeviceTest, AFileThatHoldsNoIdIsReplacedAndAnIdIsKept) {
    // con is a name that Windows reserves for a device. The last text is given its length because
    // its first byte, a NUL, would otherwise end it.
    for (const std::string& garbage :
         {std::string(), std::string("MY LAPTOP\r\n"), std::string(65, 'a'), std::string("con\r\n"),
          std::string("\x00\xff\x01", 3)}) {
        fs::create_directories(folder());
        write(device_file(), garbage);
        const std::string id = next_run_id();
        EXPECT_TRUE(is_made_id(id));
        EXPECT_EQ(read(device_file()), id + "\n");
        EXPECT_EQ(names_in(folder()), std::vector<std::string>{"device"});
    }
    // An id written by hand with a Windows line end counts: it comes back without the line end,
    // and the file is not rewritten.
    write(device_file(), "my-laptop\r\n");
    EXPECT_EQ(next_run_id(), "my-laptop");
    EXPECT_EQ(read(device_file()), "my-laptop\r\n");
}

TEST_F(WindowsDeviceTest, AFolderOrALinkAtItsNameGivesAnIdOfTheRun) {
    using Source = platform::DeviceIdSource;
    fs::create_directories(fs::path(device_file()));
    expect_run_own_id(Source::not_a_file, "a folder");
    EXPECT_TRUE(fs::is_directory(device_file()));
    fs::remove(device_file());

    write("outside", "outside-id\n");
    const std::wstring link = fs::path(device_file()).wstring();
    const std::wstring outside = fs::absolute("outside").wstring();
    constexpr DWORD unprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    // Making a link may be refused, or reported as done with nothing found at the path; either way
    // the test is skipped, not failed.
    if (!CreateSymbolicLinkW(link.c_str(), outside.c_str(), unprivileged) ||
        GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES) {
        GTEST_SKIP() << "this system makes no symbolic links here";
    }
    expect_run_own_id(Source::not_a_file, "a link");
    EXPECT_EQ(read("outside"), "outside-id\n");
}

TEST_F(WindowsDeviceTest, WhereNoStateFolderCanBeMadeOrWrittenTheRunHasAnIdOfItsOwn) {
    using Source = platform::DeviceIdSource;
    // An ordinary file, so that no folder can be made beneath it in the last case.
    write("a-file", "");
    const struct {
        const char* what;
        std::optional<std::wstring> local;
        Source source;
    } cases[] = {
        {"no LOCALAPPDATA", std::nullopt, Source::no_state_folder},
        {"a relative LOCALAPPDATA", L"local", Source::no_state_folder},
        {"LOCALAPPDATA under a file", fs::absolute("a-file").wstring() + L"\\local",
         Source::not_a_file},
    };
    for (const auto& c : cases) {
        variable_->set(c.local);
        expect_run_own_id(c.source, c.what);
        EXPECT_FALSE(fs::exists("local")) << c.what;
    }
    // With a usable folder again, the rename onto the device file is the one step that fails; the
    // empty folder afterwards shows that the temporary file was removed.
    variable_->set(local_.wstring());
    platform::set_write_fault_hook([](WriteStep step, std::string_view path) {
        return !(step == WriteStep::rename && path.ends_with("\\device"));
    });
    expect_run_own_id(Source::not_written, "a failed rename");
    EXPECT_TRUE(names_in(folder()).empty());
}

TEST_F(WindowsDeviceTest, UnsavedAnswersAddUpAndAreClearedBesideTheId) {
    EXPECT_EQ(platform::unsaved_answers(), 0u);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(platform::count_unsaved_answer());
    EXPECT_EQ(platform::unsaved_answers(), 3u);
    EXPECT_EQ(read(unsaved_file()), "3\n");
    // Content that is no number counts as 0, so the next answer starts the count at 1 again.
    write(unsaved_file(), "garbage\r\n");
    EXPECT_EQ(platform::unsaved_answers(), 0u);
    EXPECT_TRUE(platform::count_unsaved_answer());
    EXPECT_EQ(read(unsaved_file()), "1\n");
    // The failure comes before the rename, so the file still says 1.
    platform::set_write_fault_hook(
        [](WriteStep step, std::string_view) { return step != WriteStep::write_temporary; });
    EXPECT_FALSE(platform::count_unsaved_answer());
    platform::set_write_fault_hook(nullptr);
    EXPECT_EQ(platform::unsaved_answers(), 1u);
    EXPECT_TRUE(platform::clear_unsaved_answers());
    EXPECT_EQ(platform::unsaved_answers(), 0u);
    // Clearing removes the file itself instead of writing 0, and counting made no id on the way.
    EXPECT_TRUE(names_in(folder()).empty());
}

TEST_F(WindowsDeviceTest, TheSoundSettingIsKeptWholeAndAFolderAtItsNameIsLeftAlone) {
    const platform::SoundSetting quiet{false, platform::Voice::english_american};
    EXPECT_EQ(platform::kept_sound_setting(), platform::SoundSetting{});
    ASSERT_TRUE(platform::keep_sound_setting(quiet));
    EXPECT_EQ(read(sound_file()), "sound off\nvoice en-us\n");
    EXPECT_EQ(platform::kept_sound_setting(), quiet);
    write(sound_file(), "sound off\r\nvoice en-us\r\n");  // edited in Notepad
    EXPECT_EQ(platform::kept_sound_setting(), quiet);

    // A folder can be neither read nor replaced: reading falls back to the default setting, and
    // keeping reports failure.
    fs::remove(sound_file());
    fs::create_directories(fs::path(sound_file()));
    EXPECT_EQ(platform::kept_sound_setting(), platform::SoundSetting{});
    EXPECT_FALSE(platform::keep_sound_setting(quiet));
    EXPECT_TRUE(fs::is_directory(sound_file()));
}

}  // namespace
