#include "screens/entry_change.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/files.hpp"
#include "screens/settings_messages.hpp"
#include "support/dictionary_fixture.hpp"
#include "support/kill_trial.hpp"
#include "support/screen_test.hpp"

namespace {

namespace fs = std::filesystem;
using platform::WriteStep;
using test::ENTER;
using test::ESC;
using test::typed;

const std::string header(dictionary_header);
const std::string cat = test::record({"Kot", "Cat"});
const std::string dog = test::record({"Pies Ogar", "Dog"});
const std::string cow = test::record({"Krowa", "Cow"});
const std::string three = header + cat + dog + cow;

// The three entries of `three` as a search's walk meets them.
struct Shown {
    const char* polish;
    const char* english;
    std::size_t start;
    std::size_t end;
};
const Shown first{"Kot", "Cat", 19, 19 + cat.size()};
const Shown middle{"Pies Ogar", "Dog", first.end, first.end + dog.size()};
const Shown last{"Krowa", "Cow", middle.end, middle.end + cow.size()};

// Keys that type a whole new entry: English word, Polish text.
std::string new_entry(const std::string& english, const std::string& polish) {
    return typed(english) + ENTER + typed(polish) + ENTER;
}

class EntryChangeTest : public test::ScreenTest {
  protected:
    // Chooses `shown` in `file` as a search walking it now would, and runs change_chosen_entry
    // with `script`; its result (false also when the keys ran out).
    bool rewrite(const Shown& shown, const std::string& file, bool removal,
                 const std::string& script = "") {
        keys(script);
        const auto stamp = platform::file_stamp(file);
        const WalkedEntry chosen{
            {test::cp852(shown.polish), test::cp852(shown.english), shown.start, shown.end},
            stamp ? *stamp : platform::FileStamp{}};
        bool result = false;
        const bool returned = run([&] {
            result = change_chosen_entry(chosen, file,
                                         removal ? EntryAction::remove : EntryAction::modify);
        });
        return returned && result;
    }
};

TEST_F(EntryChangeTest, DeletingCutsOutExactlyTheEntryAndMakesNoBackup) {
    const struct {
        const char* name;
        Shown range;
        std::string after;
    } cases[] = {
        {"the first entry", first, header + dog + cow},
        {"a middle entry", middle, header + cat + cow},
        {"the last entry", last, header + cat + dog},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write("Baza.dat", three);
        EXPECT_TRUE(rewrite(c.range, "Baza.dat", true));
        EXPECT_EQ(read("Baza.dat"), c.after);
    }
    // The only entry: the header stays, ready for the next added entry.
    write("Baza.dat", header + cat);
    EXPECT_TRUE(rewrite(first, "Baza.dat", true));
    EXPECT_EQ(read("Baza.dat"), header);

    EXPECT_FALSE(exists("BAK"));
    EXPECT_EQ(screen_text(), "");
}

TEST_F(EntryChangeTest, ModifyingPutsTheNewEntryInTheOldOnesPlaceAndKeepsEveryOtherByte) {
    const struct {
        const char* name;
        Shown range;
        std::string script;
        std::string after;
    } cases[] = {
        {"longer", middle, new_entry("hound", "pies ") + typed("ogar myśliwski") + ENTER,
         header + cat + test::record({"Pies Ogar myśliwski", "Hound"}) + cow},
        {"shorter", middle, new_entry("x", ""), header + cat + test::record({"", "X"}) + cow},
        {"the first, further meanings", first,
         new_entry("house", "dom ") + typed("budynek") + ENTER,
         header + test::record({"Dom Budynek", "House"}) + dog + cow},
        {"the last", last, new_entry("ox", "wół"),
         header + cat + dog + test::record({"Wół", "Ox"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write("Baza.dat", three);
        EXPECT_TRUE(rewrite(c.range, "Baza.dat", false, c.script));
        EXPECT_EQ(read("Baza.dat"), c.after);
        // The copy in BAK holds the dictionary as it was, whatever the settings say.
        EXPECT_EQ(read("BAK/Baza.dat.BAK"), three);
    }
}

// The backup is a file of its own, never a second name of the dictionary: what is added to
// the dictionary later must not reach it.
TEST_F(EntryChangeTest, TheBackupHoldsTheOldDictionaryInAFileOfItsOwn) {
    const struct {
        const char* name;
        Shown range;
        std::string after;
    } cases[] = {
        {"modified", middle, header + cat + test::record({"Wół", "Ox"}) + cow},
    };
    fs::create_directory("BAK");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write("Baza.dat", three);
        write("BAK/Baza.dat.BAK", "older");
        rewrite(c.range, "Baza.dat", false, new_entry("ox", "wół"));
        EXPECT_EQ(read("Baza.dat"), c.after);
        EXPECT_EQ(read("BAK/Baza.dat.BAK"), three);
        struct stat live {};
        struct stat backup {};
        ASSERT_EQ(stat("Baza.dat", &live), 0);
        ASSERT_EQ(stat("BAK/Baza.dat.BAK", &backup), 0);
        EXPECT_NE(live.st_ino, backup.st_ino);
        EXPECT_EQ(live.st_nlink, 1u);
        EXPECT_EQ(backup.st_nlink, 1u);
        EXPECT_EQ(std::distance(fs::directory_iterator("BAK"), fs::directory_iterator()), 1);
    }
}

// A backup that fails is reported until a key is pressed, and the entry is modified all the
// same; the failure may come before the rewrite or after it, as the old version takes the
// backup's place.
TEST_F(EntryChangeTest, AFailedBackupIsReportedAndTheEntryModifiedAllTheSame) {
    const std::string modified = header + cat + test::record({"Wół", "Ox"}) + cow;
    const struct {
        WriteStep failing;
        std::string backup_after;
    } cases[] = {
        {WriteStep::create_temporary, "older"},
        {WriteStep::rename, "older"},
        {WriteStep::sync_folder, three},  // in place, but not known to be on disk
    };
    fs::create_directory("BAK");
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.failing));
        write("Baza.dat", three);
        write("BAK/Baza.dat.BAK", "older");
        platform::set_write_fault_hook([&](WriteStep step, std::string_view target) {
            return !(target == "BAK/Baza.dat.BAK" && step == c.failing);
        });
        EXPECT_TRUE(rewrite(middle, "Baza.dat", false, new_entry("ox", "wół") + "x"));
        platform::set_write_fault_hook(nullptr);
        EXPECT_EQ(read("Baza.dat"), modified);
        EXPECT_EQ(read("BAK/Baza.dat.BAK"), c.backup_after);
        EXPECT_EQ(std::distance(fs::directory_iterator("BAK"), fs::directory_iterator()), 1);
        bool reported = false;
        for (const auto& shown : snapshots()) {
            reported |=
                shown.text().find("Nie można skopiować pliku Baza.dat") != std::string::npos;
        }
        EXPECT_TRUE(reported);
    }
}

TEST_F(EntryChangeTest, AUserDictionaryIsNamedInCommandForm) {
    fs::create_directory("Moje");
    const std::string on_disk = "Moje/Zwierzęta.dat";  // names on disk are UTF-8
    write(on_disk, three);
    fs::create_directories("BAK/Zwierzęta.dat.BAK");  // the copy cannot take its place
    EXPECT_TRUE(
        rewrite(last, test::cp852("Moje/Zwierzęta.dat"), false, new_entry("ox", "wół") + "x"));
    EXPECT_NE(transcript().find("Nie można skopiować pliku Moje\\Zwierzęta.dat"),
              std::string::npos);
    EXPECT_EQ(read(on_disk), header + cat + dog + test::record({"Wół", "Ox"}));
    fs::remove("BAK/Zwierzęta.dat.BAK");
    // The command form opens the same file.
    EXPECT_TRUE(rewrite(first, test::cp852("Moje\\Zwierzęta.dat"), true));
    EXPECT_EQ(read(on_disk), header + dog + test::record({"Wół", "Ox"}));
    EXPECT_EQ(std::distance(fs::directory_iterator("Moje"), fs::directory_iterator()), 1);
}

TEST_F(EntryChangeTest, EscAtAnyPromptLeavesTheFileAndTheBackupsAlone) {
    for (const std::string& script : {ESC, "a" + ENTER + ESC, "a" + ENTER + "b " + ENTER + ESC,
                                      "a" + ENTER + "b " + ENTER + "c " + ENTER + ESC}) {
        write("Baza.dat", three);
        EXPECT_FALSE(rewrite(middle, "Baza.dat", false, script));
        EXPECT_EQ(read("Baza.dat"), three);
        EXPECT_FALSE(exists("BAK"));
    }
}

// A dictionary deleted since the search walked it is said to have changed, and stays deleted.
TEST_F(EntryChangeTest, ADictionaryDeletedSinceTheSearchIsLeftMissing) {
    EXPECT_FALSE(rewrite(first, "Baza.dat", true, " "));
    EXPECT_NE(transcript().find("SŁOWNIK ZMIENIŁ SIĘ W MIĘDZYCZASIE - WPIS NIE ZOSTAŁ USUNIĘTY"),
              std::string::npos);
    EXPECT_FALSE(exists("Baza.dat"));
}

TEST_F(EntryChangeTest, AFailedWriteShowsTheCriticalErrorAndKeepsTheOldFile) {
    for (const bool removal : {true, false}) {
        SCOPED_TRACE(removal);
        write("Baza.dat", three);
        platform::set_write_fault_hook([](WriteStep step, std::string_view target) {
            return !(target == "Baza.dat" && step == WriteStep::write_temporary);
        });
        EXPECT_FALSE(rewrite(middle, "Baza.dat", removal, new_entry("ox", "wół") + " "));
        EXPECT_EQ(read("Baza.dat"), three);
        const auto& shown = snapshots().back();
        EXPECT_EQ(shown.text(), "\n" + std::string(30, ' ') + "BŁĄD KRYTYCZNY nr.2\n\n\n\n" +
                                    "Spróśuj przywróÖić słownik z ostatniej\n" +
                                    "kopii znajdująÖej się w folderze BAK");
        EXPECT_EQ(shown.colour, platform::Colour::red);
        EXPECT_EQ(colour(), platform::Colour::normal);
        EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()),
                  removal ? 1 : 2);  // Baza.dat, and BAK after the modification: no leftovers
    }
}

// A rewrite killed at any step of writing the new file leaves the dictionary as it was or as it
// was meant to be, never a mix.
TEST_F(EntryChangeTest, AKillAtAnyStepOfTheRewriteLeavesTheOldDictionaryOrTheNewOne) {
    const std::string modified = header + cat + test::record({"Wół", "Ox"}) + cow;
    for (const bool removal : {true, false}) {
        for (const WriteStep fatal :
             {WriteStep::create_temporary, WriteStep::write_temporary, WriteStep::sync_temporary,
              WriteStep::close_temporary, WriteStep::rename, WriteStep::sync_folder}) {
            SCOPED_TRACE(static_cast<int>(fatal));
            write("Baza.dat", three);
            ASSERT_TRUE(test::killed_at(
                fatal, [&] { rewrite(middle, "Baza.dat", removal, new_entry("ox", "wół")); },
                "Baza.dat"));
            const std::string after = removal ? header + cat + cow : modified;
            EXPECT_EQ(read("Baza.dat"), fatal == WriteStep::sync_folder ? after : three);
            for (const auto& entry : fs::directory_iterator(".")) {
                const std::string name = entry.path().filename().string();
                if (name == "Baza.dat" || name == "BAK") continue;
                EXPECT_EQ(name.rfind(".Baza.dat.", 0), 0u) << name;
                fs::remove(entry.path());
            }
        }
    }
}

}  // namespace
