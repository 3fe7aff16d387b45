#include "storage/dictionary_writes.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/files.hpp"
#include "platform/lock.hpp"
#include "support/dictionary_fixture.hpp"
#include "support/screen_test.hpp"

namespace {

namespace fs = std::filesystem;

const std::string header(dictionary_header);
const std::string kot = test::record({"Kot", "Cat"});
const std::string pies = test::record({"Pies", "Dog"});
const std::string ryba = test::record({"Ryba", "Fish"});
const std::string krowa = test::record({"Krowa", "Cow"});

// Baza.dat as a search walks it: Kot, Pies, Ryba; Ryba is chosen.
const std::string walked_file = header + kot + pies + ryba;

class DictionaryWritesTest : public test::ScreenTest {
  protected:
    // Writes `walked_file`, and gives Ryba as a search's walk met it.
    WalkedEntry walk_and_choose_ryba() {
        write("Baza.dat", walked_file);
        WalkedEntry chosen{{"Ryba", "Fish", 0, 0}, *platform::file_stamp("Baza.dat")};
        chosen.entry.start = header.size() + kot.size() + pies.size();
        chosen.entry.end = chosen.entry.start + ryba.size();
        return chosen;
    }
};

// The file as another copy of the program leaves it between the search and the choice, and
// where the chosen entry is then.
struct Meanwhile {
    const char* name;
    std::string now;                           // the file's bytes
    std::optional<std::string> before_chosen;  // the bytes in front of the chosen entry, if found
};

const Meanwhile meanwhile_cases[] = {
    {"unchanged", walked_file, header + kot + pies},
    {"entries added behind", walked_file + krowa + kot, header + kot + pies},
    {"an entry before it deleted", header + kot + ryba, header + kot},
    {"an entry before it made longer", header + kot + test::record({"Pies Ogar", "Dog"}) + ryba,
     header + kot + test::record({"Pies Ogar", "Dog"})},
    {"entries moved around it", header + ryba + krowa + pies, header},
    {"the chosen entry changed", header + kot + pies + test::record({"Ryby", "Fish"}),
     std::nullopt},
    {"the chosen entry deleted", header + kot + pies, std::nullopt},
    {"a copy of the chosen entry added", walked_file + ryba, std::nullopt},
    {"a copy of it added before it", header + ryba + kot + pies + ryba, std::nullopt},
    {"emptied", header, std::nullopt},
};

TEST_F(DictionaryWritesTest, AChangedFileIsSearchedForTheChosenEntrysBytes) {
    for (const Meanwhile& c : meanwhile_cases) {
        SCOPED_TRACE(c.name);
        const WalkedEntry chosen = walk_and_choose_ryba();
        if (c.now != walked_file) write("Baza.dat", c.now);
        auto file = platform::File::open("Baza.dat", platform::File::Mode::read);
        ASSERT_TRUE(file);
        const std::optional<EntryRange> found = find_entry_again(*file, chosen);
        ASSERT_EQ(found.has_value(), c.before_chosen.has_value());
        if (!found) continue;
        EXPECT_EQ(found->start, c.before_chosen->size());
        EXPECT_EQ(found->end, c.before_chosen->size() + ryba.size());
    }
}

// A file rewritten in place with the same stamp cannot be told from the walked one by its
// stamp; the bytes at the walked place still decide.
TEST_F(DictionaryWritesTest, TheWalkedPlaceCountsOnlyWhileItHoldsTheChosenBytes) {
    WalkedEntry chosen = walk_and_choose_ryba();
    chosen.entry.polish = "Rybka";  // what the walk met there differs from what is there now
    auto file = platform::File::open("Baza.dat", platform::File::Mode::read);
    EXPECT_FALSE(find_entry_again(*file, chosen));
    // An entry never read is never found, even where an empty entry stands.
    write("Baza.dat", header + test::record({"", "X"}) + entry_record("", ""));
    file = platform::File::open("Baza.dat", platform::File::Mode::read);
    EXPECT_FALSE(find_entry_again(*file, WalkedEntry{}));
}

TEST_F(DictionaryWritesTest, AChangeIsMadeWhereTheEntryStandsNowOrNotAtAll) {
    const std::string new_record = test::record({"Łosoś", "Salmon"});
    for (const bool deleting : {true, false}) {
        for (const Meanwhile& c : meanwhile_cases) {
            SCOPED_TRACE(std::string(c.name) + (deleting ? ", deleting" : ", modifying"));
            fs::remove_all("BAK");
            const WalkedEntry chosen = walk_and_choose_ryba();
            write("Baza.dat", c.now);
            std::optional<Backup> backup;
            const EntryChange outcome =
                change_entry("Baza.dat", chosen, deleting ? "" : new_record, &backup);
            if (!c.before_chosen) {
                EXPECT_EQ(outcome, EntryChange::gone);
                EXPECT_EQ(read("Baza.dat"), c.now);
                EXPECT_FALSE(backup);
                EXPECT_FALSE(exists("BAK"));
                continue;
            }
            EXPECT_EQ(outcome, EntryChange::made);
            std::string after = c.now;
            after.replace(c.before_chosen->size(), ryba.size(), deleting ? "" : new_record);
            EXPECT_EQ(read("Baza.dat"), after);
            ASSERT_TRUE(backup);
            EXPECT_EQ(*backup, Backup::copied);
            EXPECT_EQ(read("BAK/Baza.dat.BAK"), c.now);
        }
    }
    EXPECT_EQ(change_entry("Word_Base.dat", walk_and_choose_ryba(), ""), EntryChange::gone);
    EXPECT_FALSE(exists("Word_Base.dat"));
}

// Another copy of the program holding the dictionary's lock keeps every write of this one
// out, for as long as the wait lasts.
TEST_F(DictionaryWritesTest, WhileAnotherCopyHoldsTheLockNothingIsWritten) {
    const WalkedEntry chosen = walk_and_choose_ryba();
    platform::WriteLock other;
    ASSERT_EQ(platform::lock_for_writing("Baza.dat", other), platform::LockOutcome::held);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(change_entry("Baza.dat", chosen, ""), EntryChange::busy);
    EXPECT_GE(std::chrono::steady_clock::now() - started, platform::lock_patience);
    bool backup_shown = false;
    EXPECT_EQ(add_entry("Baza.dat", "Krowa", "Cow", [&](Backup) { backup_shown = true; }),
              EntryAdd::busy);
    EXPECT_FALSE(backup_shown);
    EXPECT_EQ(read("Baza.dat"), walked_file);
    EXPECT_FALSE(exists("BAK"));

    other.release();
    EXPECT_EQ(add_entry("Baza.dat", "Krowa", "Cow"), EntryAdd::added);
    EXPECT_EQ(change_entry("Baza.dat", chosen, ""), EntryChange::made);
    EXPECT_EQ(read("Baza.dat"), header + kot + pies + krowa);
}

// Another copy reading the dictionary holds it open. Where the system replaces a file held
// open (POSIX systems; Windows 10 by POSIX renames), the change is made; where it does not,
// the dictionary is busy, as under another copy's lock: never a failure that would send the
// user to the backups.
TEST_F(DictionaryWritesTest, AnotherCopyReadingTheDictionaryNeverMakesAChangeFail) {
    const WalkedEntry chosen = walk_and_choose_ryba();
    auto reader = platform::File::open("Baza.dat", platform::File::Mode::read);
    ASSERT_TRUE(reader);
    const EntryChange outcome = change_entry("Baza.dat", chosen, krowa);
    ASSERT_TRUE(outcome == EntryChange::made || (test::windows && outcome == EntryChange::busy))
        << static_cast<int>(outcome);
    EXPECT_EQ(read("Baza.dat"),
              outcome == EntryChange::made ? header + kot + pies + krowa : walked_file);
}

// The copy an append makes is shown while the lock is let go: another copy may write then,
// and the entry is appended behind what it wrote.
TEST_F(DictionaryWritesTest, AnAppendLetsTheLockGoWhileItsBackupIsShown) {
    fs::create_directory("BAK");
    write("Baza.dat", header + kot);
    const EntryAdd added = add_entry("Baza.dat", "Pies", "Dog", [](Backup backup) {
        EXPECT_EQ(backup, Backup::copied);
        EXPECT_EQ(add_entry("Baza.dat", "Ryba", "Fish"), EntryAdd::added);
    });
    EXPECT_EQ(added, EntryAdd::added);
    EXPECT_EQ(read("Baza.dat"), header + kot + ryba + pies);
    EXPECT_EQ(read("BAK/Baza.dat.BAK"), header + kot);
}

}  // namespace
