/*
 * Checks how the settings go to and from Settings.stg, byte by byte and on a simulated screen. The
 * tests fill or reset one shared settings object, call save or load on it, then compare the file,
 * the object and what was shown. Calls expected to fail run inside run() with a key scripted
 * beforehand, because the report waits for one. Short or odd contents still load silently, while a
 * missing or non-regular file is reported.
 */
#include "screens/settings_messages.hpp"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "platform/files.hpp"
#include "support/screen_test.hpp"

namespace {

// GoogleTest builds a new fixture object for each test, so settings starts from its defaults every
// time and nothing set in one test reaches the next.
class SettingsMessagesTest : public test::ScreenTest {
  protected:
    bool load() { return load_settings_or_report(settings); }
    bool save() { return save_settings_or_report(settings); }
    // Taking ints lets a test write bytes such as 0xD6 without a narrowing error where char is
    // signed.
    static std::string bytes(std::initializer_list<int> values) { return test::codes(values); }

    Settings settings;
};

// The layout is four flag bytes, the limit in four bytes with the lowest first, six bytes of text
// filled up with zeros, and three more flag bytes. So 25 is stored twice: as 0x19 0 0 0 and as '2'
// '5' 0 0 0 0. Of the last three flags only the middle one, for backups, is on here.
TEST_F(SettingsMessagesTest, SavesSeventeenBytesInTheFilesOrder) {
    settings.hide_correct_answer = true;
    settings.show_counts = true;
    settings.limit_on = true;
    settings.answer_limit = 25;
    std::strcpy(settings.limit_text, "25");
    settings.back_up_dictionaries = true;
    ASSERT_TRUE(save());
    EXPECT_EQ(read("Settings.stg"),
              bytes({1, 0, 1, 1, 0x19, 0, 0, 0, '2', '5', 0, 0, 0, 0, 0, 1, 0}));
}

TEST_F(SettingsMessagesTest, OnlySixDigitsOfALongLimitAreStoredWhileTheNumberIsWhole) {
    settings.limit_on = true;
    settings.answer_limit = 1234567;
    // Seven digits and the terminator need eight chars in limit_text, two more than the file has
    // room for.
    std::strcpy(settings.limit_text, "1234567");
    settings.auto_save = true;
    settings.accept_inflection = true;
    ASSERT_TRUE(save());
    // 1234567 is 0x12D687, hence 87 D6 12 00. The text fills its six bytes with no zero after it,
    // so loading has to add the terminator itself.
    EXPECT_EQ(read("Settings.stg"),
              bytes({0, 0, 0, 1, 0x87, 0xD6, 0x12, 0, '1', '2', '3', '4', '5', '6', 1, 0, 1}));
    // Back to defaults, so that the values checked below can come only from the file.
    settings = Settings{};
    ASSERT_TRUE(load());
    EXPECT_EQ(settings.answer_limit, 1234567u);
    EXPECT_STREQ(settings.limit_text, "123456");
    EXPECT_TRUE(settings.limit_on && settings.auto_save && settings.accept_inflection);
    EXPECT_FALSE(settings.hide_correct_answer || settings.in_file_order || settings.show_counts ||
                 settings.back_up_dictionaries);
}

TEST_F(SettingsMessagesTest, LoadsWhateverBytesTheFileHoldsWithoutAMessage) {
    const struct {
        const char* name;
        std::string file;
        bool flags_on;
        unsigned answer_limit;
        const char* limit_text;
    } cases[] = {
        {"empty", "", false, 0, ""},
        {"longer than 17 bytes",
         bytes({1, 1, 1, 1, 3, 0, 0, 0, '3', 0, 0, 0, 0, 0, 1, 1, 1, 9, 9, 9}), true, 3, "3"},
        {"cut inside the number", bytes({0, 0, 0, 1, 0x10, 0x01}), false, 0x110, ""},
        {"cut inside the text", bytes({0, 0, 0, 0, 0, 0, 0, 0, '4', '2'}), false, 0, "42"},
        // The program writes only 0 and 1; any other byte counts as on.
        {"odd flag bytes", bytes({2, 0xFF, 7, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 5, 5}), true, 0,
         ""},
    };
    // Bytes the file lacks count as zero: cut after 0x10 0x01, the number is 0x0110, or 272, and
    // the text is empty. Bytes past the seventeenth are ignored.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings = Settings{};
        write("Settings.stg", c.file);
        EXPECT_TRUE(load());
        // True only when all six flags are on. limit_on is left out, so the case cut inside the
        // number may have its byte set and still expect false.
        EXPECT_EQ(settings.hide_correct_answer && settings.in_file_order && settings.show_counts &&
                      settings.auto_save && settings.back_up_dictionaries &&
                      settings.accept_inflection,
                  c.flags_on);
        EXPECT_EQ(settings.answer_limit, c.answer_limit);
        EXPECT_STREQ(settings.limit_text, c.limit_text);
        EXPECT_EQ(screen_text(), "");
    }
}

TEST_F(SettingsMessagesTest, AMissingFileIsReportedThenTheScreenIsCleared) {
    keys(" ");
    EXPECT_TRUE(run([&] { EXPECT_FALSE(load()); }));
    ASSERT_EQ(snapshots().size(), 1u);
    // Nine line breaks and twelve spaces place the message on row 9, column 12, both counted from
    // 0.
    EXPECT_EQ(snapshots()[0].text(), std::string(9, '\n') + std::string(12, ' ') +
                                         "Plik z ustawieniami jest uszkodzony lub nie istnieje...");
    EXPECT_EQ(screen_text(), "");
    EXPECT_FALSE(exists("Settings.stg"));
}

TEST_F(SettingsMessagesTest, AFailedSaveIsReportedAndKeepsTheOldFile) {
    const std::string old_file = bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    write("Settings.stg", old_file);
    // Returning false for this one step makes the save fail while the new contents are still going
    // to the temporary file, before Settings.stg is touched.
    platform::set_write_fault_hook([](platform::WriteStep step, std::string_view) {
        return step != platform::WriteStep::write_temporary;
    });
    settings.back_up_dictionaries = true;
    keys("x");
    EXPECT_TRUE(run([&] { EXPECT_FALSE(save()); }));
    EXPECT_EQ(snapshots().back().rows[0], "Plik z ustawieniami jest uszkodzony");
    EXPECT_EQ(keys_read(), 1u);
    EXPECT_EQ(read("Settings.stg"), old_file);
    EXPECT_TRUE(settings.back_up_dictionaries);  // the settings in memory stay
}

// Opening a FIFO for reading normally blocks until a writer appears, so a plain open here would
// hang the program.
TEST_F(SettingsMessagesTest, ASettingsFileThatIsNoRegularFileIsNeitherWaitedForNorReplaced) {
    ASSERT_EQ(mkfifo("fifo", 0666), 0);
    std::filesystem::create_symlink("fifo", "Settings.stg");
    // Saving through the link is refused, and the FIFO stays.
    keys("x");
    EXPECT_TRUE(run([&] { EXPECT_FALSE(save()); }));
    EXPECT_EQ(row(0), "Plik z ustawieniami jest uszkodzony");
    EXPECT_TRUE(std::filesystem::is_fifo("fifo"));
    EXPECT_TRUE(std::filesystem::is_symlink("Settings.stg"));
    // Loading reports it at once, as a missing file, and deletes the link, not the FIFO.
    keys("x");
    // Loading has to come after the save, since it removes the link that the save is tested on.
    EXPECT_TRUE(run([&] { EXPECT_FALSE(load()); }));
    // symlink_status looks at the link itself; a plain exists(path) would follow it to its target.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("Settings.stg")));
    EXPECT_TRUE(std::filesystem::is_fifo("fifo"));
}

}  // namespace
