#include "storage/user_dictionaries.hpp"

#include <filesystem>
#include <set>

#include "support/dictionary_fixture.hpp"
#include "support/kill_trial.hpp"
#include "support/screen_test.hpp"

namespace {

namespace fs = std::filesystem;
using platform::WriteStep;

const std::string kot = test::dictionary({{"Kot", "Cat"}});

class UserDictionariesTest : public test::ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        fs::create_directory("Moje");
        fs::create_directory("BAK");
    }

    static std::set<std::string> files_in_moje() {
        std::set<std::string> names;
        for (const auto& item : fs::directory_iterator("Moje")) {
            names.insert(item.path().filename().string());
        }
        return names;
    }

    // Deletes the dictionary on line `number` of the catalogue on disk.
    static Deletion delete_line(std::size_t number) {
        const std::string catalogue = read("FileList.ini");
        return delete_dictionary(catalogue, catalogue_lines(catalogue).at(number - 1));
    }
};

TEST_F(UserDictionariesTest, ANewDictionaryIsCreatedWholeAndListed) {
    EXPECT_EQ(check_new_dictionary("Moje/a.dat"), NewDictionary::free);
    EXPECT_EQ(create_dictionary("Moje/a.dat", kot), Creation::created);
    EXPECT_EQ(read("Moje/a.dat"), kot);
    EXPECT_EQ(read("FileList.ini"), "Moje/a.dat\r\n");
    EXPECT_EQ(check_new_dictionary("Moje/a.dat"), NewDictionary::taken);
    EXPECT_EQ(create_dictionary("Moje/a.dat", "other"), Creation::taken);
    EXPECT_EQ(read("Moje/a.dat"), kot);

    // A line left without its file blocks no new dictionary of that name, and gets no twin.
    fs::remove("Moje/a.dat");
    EXPECT_EQ(check_new_dictionary("Moje/a.dat"), NewDictionary::free);
    EXPECT_EQ(create_dictionary("Moje/a.dat", kot), Creation::created);
    EXPECT_EQ(read("FileList.ini"), "Moje/a.dat\r\n");
    EXPECT_TRUE(screen_text().empty());
}

TEST_F(UserDictionariesTest, ACreationThatFailsLeavesNothingBehind) {
    // A catalogue that cannot be written: the new file goes again.
    fs::create_directory("FileList.ini");
    EXPECT_EQ(check_new_dictionary("Moje/a.dat"), NewDictionary::no_catalogue);
    EXPECT_EQ(create_dictionary("Moje/a.dat", kot), Creation::catalogue_failed);
    EXPECT_TRUE(files_in_moje().empty());
    fs::remove("FileList.ini");

    for (const WriteStep failing : {WriteStep::create_temporary, WriteStep::write_temporary,
                                    WriteStep::sync_temporary, WriteStep::rename}) {
        SCOPED_TRACE(static_cast<int>(failing));
        platform::set_write_fault_hook(
            [failing](WriteStep step, std::string_view) { return step != failing; });
        EXPECT_NE(create_dictionary("Moje/a.dat", kot), Creation::created);
        EXPECT_TRUE(files_in_moje().empty());
        EXPECT_FALSE(exists("FileList.ini"));
    }
    // A line that cannot be appended to a catalogue: the new file goes again.
    write("FileList.ini", "Moje/b.dat\r\n");
    platform::set_write_fault_hook(
        [](WriteStep step, std::string_view) { return step != WriteStep::append; });
    EXPECT_EQ(create_dictionary("Moje/a.dat", kot), Creation::catalogue_failed);
    EXPECT_TRUE(files_in_moje().empty());
    EXPECT_EQ(read("FileList.ini"), "Moje/b.dat\r\n");
    fs::remove("FileList.ini");
    fs::remove("Moje");
    platform::set_write_fault_hook(nullptr);
    EXPECT_EQ(create_dictionary("Moje/a.dat", kot), Creation::file_failed);
    EXPECT_FALSE(exists("FileList.ini"));
}

TEST_F(UserDictionariesTest, AKillAtAnyStepOfACreationLeavesItWholeOrGoneAfterTheNextStart) {
    write("FileList.ini", "Moje/old.dat\r\n");
    write("Moje/old.dat", kot);
    for (const WriteStep fatal : {WriteStep::create_temporary, WriteStep::write_temporary,
                                  WriteStep::sync_temporary, WriteStep::close_temporary,
                                  WriteStep::rename, WriteStep::sync_folder, WriteStep::append}) {
        SCOPED_TRACE(static_cast<int>(fatal));
        ASSERT_TRUE(test::killed_at(fatal, [] { create_dictionary("Moje/new.dat", kot); }));
        finish_interrupted_changes();
        const bool made = fatal == WriteStep::sync_folder || fatal == WriteStep::append;
        EXPECT_EQ(read("FileList.ini"),
                  made ? "Moje/old.dat\r\nMoje/new.dat\r\n" : "Moje/old.dat\r\n");
        const std::set<std::string> expected =
            made ? std::set<std::string>{"old.dat", "new.dat"} : std::set<std::string>{"old.dat"};
        EXPECT_EQ(files_in_moje(), expected);
        if (made) {
            EXPECT_EQ(read("Moje/new.dat"), kot);
        }
        fs::remove("Moje/new.dat");
        write("FileList.ini", "Moje/old.dat\r\n");
    }
}

TEST_F(UserDictionariesTest, DeletingTakesTheFileAndItsLineAndNothingElse) {
    write("FileList.ini", "Moje/a.dat\r\nMoje/b.dat\r\nMoje/c.dat\r\n");
    for (const char* name : {"a", "b"}) write(std::string("Moje/") + name + ".dat", kot);
    write("BAK/a.dat.BAK", kot);
    EXPECT_EQ(delete_line(1).outcome, Deletion::Outcome::deleted);
    EXPECT_EQ(read("FileList.ini"), "Moje/b.dat\r\nMoje/c.dat\r\n");
    EXPECT_EQ(files_in_moje(), std::set<std::string>{"b.dat"});
    EXPECT_TRUE(exists("BAK/a.dat.BAK"));

    const Deletion missing = delete_line(2);
    EXPECT_EQ(missing.outcome, Deletion::Outcome::file_missing);
    EXPECT_EQ(missing.error, platform::FileError::missing);
    EXPECT_EQ(read("FileList.ini"), "Moje/b.dat\r\n");

    // The catalogue cannot be written back: nothing changes.
    platform::set_write_fault_hook([](WriteStep, std::string_view) { return false; });
    write("FileList.ini", "Moje/b.dat\r\nMoje/x.dat\r\n");
    EXPECT_EQ(delete_line(1).outcome, Deletion::Outcome::catalogue_failed);
    EXPECT_EQ(read("FileList.ini"), "Moje/b.dat\r\nMoje/x.dat\r\n");
    EXPECT_EQ(files_in_moje(), std::set<std::string>{"b.dat"});
    platform::set_write_fault_hook(nullptr);

    // A catalogue replaced but not synced is put back, and the file with it.
    platform::set_write_fault_hook(
        [](WriteStep step, std::string_view) { return step != WriteStep::sync_folder; });
    write("Moje/x.dat", kot);
    EXPECT_EQ(delete_line(2).outcome, Deletion::Outcome::catalogue_failed);
    EXPECT_EQ(read("FileList.ini"), "Moje/b.dat\r\nMoje/x.dat\r\n");
    EXPECT_EQ(files_in_moje(), (std::set<std::string>{"b.dat", "x.dat"}));
    platform::set_write_fault_hook(nullptr);
    fs::remove("Moje/x.dat");

    // The last line takes the catalogue with it.
    write("FileList.ini", "Moje/b.dat\r\n");
    EXPECT_EQ(delete_line(1).outcome, Deletion::Outcome::deleted);
    EXPECT_FALSE(exists("FileList.ini"));
    EXPECT_TRUE(files_in_moje().empty());
}

TEST_F(UserDictionariesTest, TheStartUpRepairFinishesWhatAKillInterrupted) {
    // A deletion killed after the file was set aside, one killed after its line went too, a
    // creation killed before its line was added, and a line whose file is simply missing.
    write("FileList.ini", "Moje/gone.dat\r\nMoje/kept.dat\r\nMoje/lost.dat\r\n");
    write("Moje/kept.dat", kot);
    write("Moje/gone.dat.del", kot);
    write("Moje/half.dat.del", kot);
    write("Moje/new.dat", kot);
    write("Moje/zero.dat", "");               // no dictionary: never listed
    write("Moje/../notes.txt", "not ours");   // outside Moje: never looked at
    write("Moje/Baza.dat.tmp", kot);          // not a dictionary's name
    write("Moje/.new.dat.Ab12Cd", kot);       // a replace's temporary file
    write("Moje/.notes.Ab12Cd", "not ours");  // a hidden file that is no temporary of ours
    write(".Settings.stg.Zz00Yy", "x");
    write("BAK/.new.dat.BAK.Qq11Ww", "x");
    write(".Baza.dat.Zz00Y", "not a temporary");
    finish_interrupted_changes();
    EXPECT_EQ(read("FileList.ini"), "Moje/kept.dat\r\nMoje/lost.dat\r\nMoje/new.dat\r\n");
    EXPECT_EQ(files_in_moje(), (std::set<std::string>{"kept.dat", "new.dat", "zero.dat",
                                                      "Baza.dat.tmp", ".notes.Ab12Cd"}));
    EXPECT_FALSE(exists(".Settings.stg.Zz00Yy") || exists("BAK/.new.dat.BAK.Qq11Ww"));
    EXPECT_TRUE(exists(".Baza.dat.Zz00Y") && exists("notes.txt"));

    // A set-aside file whose name a new dictionary took again: only the old file goes.
    write("Moje/kept.dat.del", "old");
    finish_interrupted_changes();
    EXPECT_EQ(read("FileList.ini"), "Moje/kept.dat\r\nMoje/lost.dat\r\nMoje/new.dat\r\n");
    EXPECT_EQ(read("Moje/kept.dat"), kot);
    EXPECT_FALSE(exists("Moje/kept.dat.del"));
}

}  // namespace
