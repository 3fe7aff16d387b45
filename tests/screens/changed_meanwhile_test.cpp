// Another copy of the program changes the dictionary while this one has found an entry and is
// about to modify or delete it: the change is made where the entry stands now, or refused
// with a red message; and a dictionary another copy keeps locked is reported busy.
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/lock.hpp"
#include "screens/add_words.hpp"
#include "screens/entry_search.hpp"
#include "screens/settings_messages.hpp"
#include "support/dictionary_fixture.hpp"
#include "support/screen_test.hpp"

namespace {

namespace fs = std::filesystem;
using test::ENTER;
using test::ESC;
using test::TAB;
using test::typed;

const test::Entry cat{"Kot", "Cat"};
const test::Entry longer_cat{"Kot Domowy", "Cat"};
const test::Entry dog{"Pies", "Dog"};
const test::Entry fish{"Ryba", "Fish"};
const test::Entry carp{"Ryba Karp", "Carp"};
const test::Entry cow{"Krowa", "Cow"};
const test::Entry salmon{"Łosoś", "Salmon"};

const std::string not_modified =
    std::string(9, ' ') + "SŁOWNIK ZMIENIŁ SIĘ W MIĘDZYCZASIE - WPIS NIE ZOSTAŁ ZMIENIONY";
const std::string not_deleted =
    std::string(9, ' ') + "SŁOWNIK ZMIENIŁ SIĘ W MIĘDZYCZASIE - WPIS NIE ZOSTAŁ USUNIĘTY";
const std::string busy = std::string(21, ' ') + "SŁOWNIK JEST ZAJĘTY - SPRÓBUJ PONOWNIE";

class ChangedMeanwhileTest : public test::ScreenTest {
  protected:
    // Searches Baza.dat, holding `walked`, for what `search` types; `meanwhile` rewrites the
    // file just before the last key of `choice` (the choice of a match and the new entry)
    // is read. Then a key for the screen that follows, and ESC.
    void run_search(bool removal, const std::vector<test::Entry>& walked, const std::string& search,
                    const std::string& choice, const std::vector<test::Entry>& meanwhile) {
        write("Baza.dat", test::dictionary(walked));
        const std::string before = "A" + ENTER + search + choice;
        start(before + " " + ESC);
        before_key(before.size() - 1, [=] { write("Baza.dat", test::dictionary(meanwhile)); });
        ASSERT_TRUE(run(
            [removal] { search_entries(removal ? EntryAction::remove : EntryAction::modify); }));
    }
    Settings settings;

    // The keys of the next screen run; shown() looks at what it shows only.
    void start(const std::string& script) {
        keys(script);
        first_snapshot_ = snapshots().size();
    }
    // The snapshot at the first key read while `text` was on the window.
    const test::Snapshot* shown(const std::string& text) const {
        for (std::size_t i = first_snapshot_; i < snapshots().size(); ++i) {
            if (snapshots()[i].text().find(text) != std::string::npos) return &snapshots()[i];
        }
        return nullptr;
    }
    // Whether the red screen of `message` was shown, alone, and the search prompt came back.
    void expect_refusal(const std::string& message, const std::string& prompt) {
        const auto* refusal = shown(message);
        ASSERT_NE(refusal, nullptr);
        EXPECT_EQ(refusal->text(), std::string(10, '\n') + message);
        EXPECT_EQ(refusal->colour, platform::Colour::red);
        EXPECT_EQ(snapshots().back().text(), prompt);
        EXPECT_EQ(colour(), platform::Colour::normal);
        EXPECT_EQ(shown("pomyślnie"), nullptr);
    }

  private:
    std::size_t first_snapshot_ = 0;
};

const std::string modify_prompt = "Podaj wpis do edycji (ANG):";
const std::string delete_prompt = "Podaj wpis do skasowania (ANG):";

TEST_F(ChangedMeanwhileTest, AModificationIsMadeWhereTheEntryStandsNowOrRefusedAloud) {
    const std::vector<test::Entry> walked{cat, dog, fish};
    const struct {
        const char* name;
        std::vector<test::Entry> meanwhile;
        std::vector<test::Entry> after;  // empty: refused
    } cases[] = {
        {"entries added behind", {cat, dog, fish, cow}, {cat, dog, salmon, cow}},
        {"an entry before it deleted", {dog, fish}, {dog, salmon}},
        {"an entry before it made longer", {longer_cat, dog, fish}, {longer_cat, dog, salmon}},
        {"the entry itself changed", {cat, dog, {"Ryba Łosoś", "Fish"}}, {}},
        {"the entry itself deleted", {cat, dog}, {}},
        {"a copy of the entry added", {cat, dog, fish, fish}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all("BAK");
        run_search(false, walked, "fish" + ENTER, "salmon" + ENTER + typed("łosoś") + ENTER,
                   c.meanwhile);
        if (c.after.empty()) {
            EXPECT_EQ(read("Baza.dat"), test::dictionary(c.meanwhile));
            expect_refusal(not_modified, modify_prompt);
            EXPECT_FALSE(exists("BAK"));  // nothing changed: no backup either
        } else {
            EXPECT_EQ(read("Baza.dat"), test::dictionary(c.after));
            EXPECT_NE(shown("Wpis zmodyfikowany pomyślnie"), nullptr);
            EXPECT_EQ(read("BAK/Baza.dat.BAK"), test::dictionary(c.meanwhile));
        }
    }
}

TEST_F(ChangedMeanwhileTest, ADeletionOfOneOfSeveralMatchesIsMadeWhereItStandsNowOrRefusedAloud) {
    const std::vector<test::Entry> walked{cat, fish, carp};
    const struct {
        const char* name;
        std::vector<test::Entry> meanwhile;
        std::vector<test::Entry> after;  // empty: refused
    } cases[] = {
        {"an entry before it made longer", {longer_cat, fish, carp}, {longer_cat, fish}},
        {"entries added before and behind it", {cow, cat, fish, carp, dog}, {cow, cat, fish, dog}},
        {"the entry itself deleted", {cat, fish}, {}},
        {"the entry itself changed", {cat, fish, {"Karp", "Carp"}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run_search(true, walked, TAB + "ryba" + ENTER, "2" + ENTER, c.meanwhile);
        if (c.after.empty()) {
            EXPECT_EQ(read("Baza.dat"), test::dictionary(c.meanwhile));
            expect_refusal(not_deleted, delete_prompt);
        } else {
            EXPECT_EQ(read("Baza.dat"), test::dictionary(c.after));
            EXPECT_NE(shown("Wpis usunięty pomyślnie"), nullptr);
        }
    }
    EXPECT_FALSE(exists("BAK"));
}

// Another copy holding the dictionary's lock for longer than the wait: nothing is written,
// and the screens say the dictionary is busy.
TEST_F(ChangedMeanwhileTest, ADictionaryLockedByAnotherCopyIsReportedBusy) {
    write("Baza.dat", test::dictionary({cat, fish}));
    platform::WriteLock other;
    ASSERT_EQ(platform::lock_for_writing("Baza.dat", other), platform::LockOutcome::held);

    start("A" + ENTER + "fish" + ENTER + "salmon" + ENTER + typed("łosoś") + ENTER + " " + ESC);
    ASSERT_TRUE(run([] { search_entries(EntryAction::modify); }));
    EXPECT_EQ(read("Baza.dat"), test::dictionary({cat, fish}));
    expect_refusal(busy, modify_prompt);
    EXPECT_FALSE(exists("BAK/Baza.dat.BAK"));

    // The add screen says so below the entry, and ends.
    start("cow" + ENTER + "krowa" + ENTER + " ");
    ASSERT_TRUE(run([&] { add_words(WordsTarget::main, settings); }));
    EXPECT_EQ(read("Baza.dat"), test::dictionary({cat, fish}));
    const auto* said = shown("SŁOWNIK JEST ZAJĘTY - SPRÓBUJ PONOWNIE");
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(said->colour, platform::Colour::normal);
}

// A user dictionary whose creation fails leaves no copy of itself in BAK, whichever step
// failed; an older copy of that name that the failed creation never touched stays.
TEST_F(ChangedMeanwhileTest, AFailedCreationLeavesNoBackupBehind) {
    settings.back_up_dictionaries = true;
    fs::create_directory("BAK");
    fs::create_directory("Moje");
    const struct {
        const char* name;
        std::string failing_path;
    } cases[] = {
        {"the dictionary file", test::cp852("Moje/Nowy.dat")},
        {"the catalogue", "FileList.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::set_write_fault_hook(
            [&](platform::WriteStep, std::string_view path) { return path != c.failing_path; });
        keys("Nowy" + ENTER + "cow" + ENTER + "krowa" + ENTER + " " + " " + ESC);
        run([&] { add_words(WordsTarget::new_user_dictionary, settings); });
        platform::set_write_fault_hook(nullptr);
        EXPECT_FALSE(exists("Moje/Nowy.dat"));
        EXPECT_FALSE(exists("BAK/Nowy.dat.BAK"));
    }
    // The same when the catalogue lists a dictionary whose file is missing.
    write("FileList.ini", "Moje/Nowy.dat\r\n");
    platform::set_write_fault_hook(
        [](platform::WriteStep, std::string_view path) { return path != "Moje/Nowy.dat"; });
    keys("1" + ENTER + "cow" + ENTER + "krowa" + ENTER + " " + " " + ESC);
    run([&] { add_words(WordsTarget::user_dictionary, settings); });
    platform::set_write_fault_hook(nullptr);
    EXPECT_FALSE(exists("BAK/Nowy.dat.BAK"));
}

}  // namespace
