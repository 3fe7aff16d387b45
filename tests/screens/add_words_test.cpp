/*
 * Drives the task that adds entries to a dictionary with scripted keys, then compares screens and
 * the exact bytes of the files it leaves. The scripts pass through a name or a choice from the
 * catalogue where the target needs one, then through an English word and its Polish meanings,
 * entry after entry until ESC. A dictionary is a fixed header followed by records, user
 * dictionaries are listed in FileList.ini, and an optional backup is made before an entry is
 * written. The tests also cover what must not happen: files created too early, refused names
 * leaving traces, and failed writes changing a dictionary.
 */
#include "screens/add_words.hpp"

#include <algorithm>
#include <filesystem>
#include <set>

#include "platform/cp852.hpp"
#include "platform/files.hpp"
#include "screens/delete_dictionary.hpp"
#include "support/screen_test.hpp"

namespace {

namespace fs = std::filesystem;
using test::ENTER;
using test::ESC;
using test::typed;
using enum WordsTarget;

// The length is given explicitly because the text begins with a zero byte, where a plain C string
// would end: 17 characters and two zero bytes make 19.
const std::string header("\0TRELVIK_BASE_FILE\0", 19);

// The stored bytes of an entry, from UTF-8 texts.
std::string record(const std::string& polish, const std::string& english) {
    // The Polish text comes first although it is typed second. Each text is preceded by its length
    // plus one for the closing zero, so "Kot" and "Cat" give 4, "Kot", 0, 4, "Cat", 0, ten bytes
    // in all. The length is taken after the conversion to code page 852, where a Polish letter is
    // one byte.
    const std::string p = test::cp852(polish);
    const std::string e = test::cp852(english);
    return static_cast<char>(p.size() + 1) + p + '\0' + static_cast<char>(e.size() + 1) + e + '\0';
}

// Keys that type one entry with the given inputs, each confirmed with ENTER.
std::string entry(std::initializer_list<std::string> inputs) {
    // One entry is the English word followed by one or more meanings. A meaning that ends with a
    // blank makes the program ask for another.
    std::string script;
    for (const auto& input : inputs) script += typed(input) + ENTER;
    return script;
}

// The folders created here are the baseline in the listings: a test in which nothing may be
// created expects exactly "BAK/" and "Moje/".
class AddWordsTest : public test::ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        fs::create_directory("BAK");
        fs::create_directory("Moje");
    }

    // Runs the task with `script`; true when it returned by itself.
    bool add(WordsTarget target, const std::string& script) {
        // A script that ends before the task does gives false, which tests use to look at the
        // screen where the task was still waiting for a key.
        keys(script);
        return run([&] { add_words(target, settings); });
    }
    // Runs the deletion of a user dictionary with `script`; true when it returned by itself.
    bool delete_listed(const std::string& script) {
        keys(script);
        return run([] { delete_user_dictionary(); });
    }

    // Shared by all runs within one test, so a changed backup option stays in force for later
    // calls of add.
    Settings settings;
};

TEST_F(AddWordsTest, EntriesGoToTheEndOfTheBuiltInDictionaries) {
    const struct {
        WordsTarget target;
        std::string file;
        std::string title;
    } cases[] = {
        {main, "Baza.dat", "Trelvik v 2.1  Słownik ► Dodaj do słownika głównego"},
        {important_words, "Word_Base.dat",
         "Trelvik v 2.1  Słownik ► Dodaj do słownika z wyrazami najważniejszymi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // "dom " and "budynek " end with a blank and ask for more, "chata" closes the list. Each
        // meaning gets its own capital letter, hence "Dom Budynek Chata".
        EXPECT_TRUE(add(c.target, entry({"cat", "kot"}) +
                                      entry({"house", "dom ", "budynek ", "chata"}) +
                                      entry({"dog"}) + ESC));
        EXPECT_EQ(title(), c.title);
        // The entry being typed when ESC came is dropped.
        EXPECT_EQ(read(c.file),
                  header + record("Kot", "Cat") + record("Dom Budynek Chata", "House"));
    }
    // BAK stays empty, as the backup option was not switched on.
    EXPECT_EQ(everything(), (std::set<std::string>{"BAK/", "Moje/", "Baza.dat", "Word_Base.dat"}));
}

TEST_F(AddWordsTest, EachStoredEntryIsFollowedByTheNextEnglishPromptOnAClearedScreen) {
    // There is no ESC in the script, so the keys run out at the prompt for the second entry and
    // leave that prompt on the screen.
    EXPECT_FALSE(add(main, entry({"cat", "kot"})));
    EXPECT_EQ(screen_text(), "Podaj słowo po angielsku:");
    EXPECT_EQ(read("Baza.dat"), header + record("Kot", "Cat"));
}

TEST_F(AddWordsTest, StoresTheTextsAsTypedWithinTheirLimits) {
    // The first letter of each input becomes a capital and the rest small letters, Polish ones
    // included, so "Dom Budynek" typed as one meaning is stored as "Dom budynek". An input that
    // begins with a blank closes the list even when it also ends with one: "kot " and " pies "
    // join to "Kot  pies ". The Polish text holds at most 254 characters: 249 letters and a blank
    // leave room for the four of "abcd", while an input of 253 letters and a blank loses that
    // blank, and with it the request for another meaning.
    const struct {
        const char* name;
        std::string script;
        std::string stored;
    } cases[] = {
        {"both texts empty", ENTER + ENTER, std::string("\1\0\1\0", 4)},
        {"one English word, one Polish meaning", entry({"New York", "Dom Budynek"}),
         record("Dom budynek", "New york")},
        {"Polish letters", entry({"frog", "żABA źdźbło"}), record("Żaba źdźbło", "Frog")},
        {"a meaning beginning with a blank ends the list", entry({"a", "kot ", " pies "}),
         record("Kot  pies ", "A")},
        {"an empty meaning ends the list", entry({"a", "kot ", ""}), record("Kot ", "A")},
        {"the longest English word", entry({std::string(31, 'w'), "x"}),
         record("X", "W" + std::string(30, 'w'))},
        {"254 characters ending with a blank keep 253", entry({"a", std::string(253, 'p') + " "}),
         record("P" + std::string(252, 'p'), "A")},
        {"the longest Polish text", entry({"a", std::string(249, 'p') + " ", "abcd"}),
         record("P" + std::string(248, 'p') + " Abcd", "A")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the file each case starts a new dictionary, so the expected content is the
        // header and one record.
        fs::remove("Baza.dat");
        EXPECT_TRUE(add(main, c.script + ESC));
        EXPECT_EQ(read("Baza.dat"), header + c.stored);
    }
    // Index 19 is the first byte after the header, the length byte of the Polish text. The last
    // case stores 254 characters, so the byte is 254 + 1 = 255, the largest value it can hold.
    EXPECT_EQ(static_cast<unsigned char>(read("Baza.dat")[19]), 255u);
}

TEST_F(AddWordsTest, ADictionaryWithoutEntriesGetsNoSecondHeader) {
    write("Baza.dat", header);
    EXPECT_TRUE(add(main, entry({"cat", "kot"}) + ESC));
    EXPECT_EQ(read("Baza.dat"), header + record("Kot", "Cat"));
}

TEST_F(AddWordsTest, ANewDictionaryExistsOnlyOnceItsFirstEntryIsComplete) {
    // Three ways to stop too early: after the name, after the English word, and after a meaning
    // whose final blank asks for another. None may leave a dictionary or a catalogue line.
    EXPECT_TRUE(add(new_user_dictionary, typed("Zwierzęta domowe") + ENTER + ESC));
    EXPECT_TRUE(add(new_user_dictionary, typed("Zwierzęta domowe") + ENTER + entry({"cat"}) + ESC));
    EXPECT_TRUE(
        add(new_user_dictionary, typed("Zwierzęta domowe") + ENTER + entry({"cat", "kot "}) + ESC));
    EXPECT_EQ(everything(), (std::set<std::string>{"BAK/", "Moje/"}));

    EXPECT_TRUE(add(new_user_dictionary, typed("Zwierzęta domowe") + ENTER + entry({"cat", "kot"}) +
                                             entry({"dog", "pies"}) + ESC));
    EXPECT_EQ(title(), "Trelvik v 2.1  Słownik ► Stwórz nowy słownik");
    // The catalogue stores the path with its folder and extension, in code page 852, and ends the
    // line with CR and LF.
    EXPECT_EQ(read("FileList.ini"), test::cp852("Moje/Zwierzęta domowe.dat\r\n"));
    EXPECT_EQ(read("Moje/Zwierzęta domowe.dat"),
              header + record("Kot", "Cat") + record("Pies", "Dog"));
    EXPECT_EQ(everything(), (std::set<std::string>{"BAK/", "Moje/", "FileList.ini",
                                                   "Moje/Zwierzęta domowe.dat"}));
}

TEST_F(AddWordsTest, TheNameIsTypedAsItIsAndAnEmptyOneCreatesNothing) {
    // Unlike the words of an entry, the name keeps its letter case.
    EXPECT_FALSE(add(new_user_dictionary, typed("mOJE Słowa")));
    EXPECT_EQ(screen_text(), "Podaj nazwę słownika: mOJE Słowa");

    EXPECT_TRUE(add(new_user_dictionary, ENTER));
    // One key read means that the empty name returns at once, without a message that waits for a
    // key.
    EXPECT_EQ(keys_read(), 1u);
    EXPECT_EQ(everything(), (std::set<std::string>{"BAK/", "Moje/"}));
}

TEST_F(AddWordsTest, ANameAlreadyListedIsRefusedAndItsDictionaryLeftAlone) {
    write("FileList.ini", "Moje/a.dat\r\n");
    write("Moje/a.dat", header + record("Kot", "Cat"));
    // The name "a" stands for the listed path Moje/a.dat. The keys of a whole entry follow, so a
    // refusal that came too late would show up in the files.
    EXPECT_TRUE(add(new_user_dictionary, "a" + ENTER + entry({"dog", "pies"}) + "x"));
    EXPECT_EQ(row(5), "                   Plik o nazwie \"a.dat\" już istnieje!!!");
    EXPECT_EQ(bells(), 1);
    EXPECT_EQ(read("FileList.ini"), "Moje/a.dat\r\n");
    EXPECT_EQ(read("Moje/a.dat"), header + record("Kot", "Cat"));

    // A listed "a.dat" (path Moje/a.dat.dat) is another dictionary than "a".
    write("FileList.ini", "Moje/a.dat.dat\r\n");
    fs::remove("Moje/a.dat");
    // The whole path is compared, so "a" is free here and its line is added after the existing
    // one.
    EXPECT_TRUE(add(new_user_dictionary, "a" + ENTER + entry({"dog", "pies"}) + ESC));
    EXPECT_EQ(read("FileList.ini"), "Moje/a.dat.dat\r\nMoje/a.dat\r\n");
    EXPECT_EQ(read("Moje/a.dat"), header + record("Pies", "Dog"));
}

TEST_F(AddWordsTest, NamesThatCannotNameAFileAreRefusedBeforeAnythingIsCreated) {
    // Each message centred on its row.
    const std::string separators =
        std::string(13, ' ') + "NAZWA SŁOWNIKA NIE MOŻE ZAWIERAĆ ZNAKÓW \"/\" ANI \"\\\"!!!";
    const std::string dots =
        std::string(18, ' ') + "NAZWA SŁOWNIKA NIE MOŻE BYĆ \".\" ANI \"..\"!!!";
    // The message has 31 characters, so on a row of 80 columns (80 - 31) / 2 leaves 24 blanks
    // before it.
    const std::string too_long = std::string(24, ' ') + "NAZWA SŁOWNIKA JEST ZA DŁUGA!!!";
    // Built in a loop because "ż" takes two bytes in UTF-8 and the repeating string constructor
    // takes a single char.
    std::string polish_124;
    for (int i = 0; i < 124; ++i) polish_124 += "ż";
    struct Case {
        const char* what;
        std::string name;
        std::string message;
    };
    std::vector<Case> cases = {
        {"a slash", "a/b", separators},
        {"a backslash", "..\\Baza", separators},
        {"only a slash", "/", separators},
        {"a dot", ".", dots},
        {"two dots", "..", dots},
        // "Moje/" + 246 characters + ".dat" is 255 characters.
        {"a path past 254 characters", std::string(246, 'x'), too_long},
    };
    // The systems limit names differently. Windows reserves some characters and device names, and
    // counts a name in UTF-16 units, where 124 letters are far from the limit. Elsewhere the bytes
    // on disk count.
    if (test::windows) {
        const std::string not_allowed =
            std::string(19, ' ') + "TAKA NAZWA SŁOWNIKA NIE JEST DOZWOLONA!!!";
        cases.push_back({"a character Windows keeps for itself", "a|b", not_allowed});
        cases.push_back({"a device name", "con", not_allowed});
    } else {
        // 124 two-byte letters: 248 bytes on disk, and ".dat.BAK" makes 256.
        cases.push_back({"a backup name past 255 bytes", polish_124, too_long});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Snapshots accumulate over the runs of a test, so the count before this run is where its
        // own begin.
        const std::size_t before = snapshots().size();
        EXPECT_TRUE(add(new_user_dictionary, typed(c.name) + ENTER + "x" + entry({"cat", "kot"})));
        EXPECT_EQ(keys_read(), typed(c.name).size() + 2);  // the name, ENTER and one key
        // The snapshot that belongs to the last key read, the one that dismissed the message. For
        // "a/b" five keys are read (three letters, ENTER and "x"), so it is the fifth of this run.
        const auto& message = snapshots()[before + keys_read() - 1];
        // Ten line breaks put the message on row 10 of an otherwise empty screen.
        EXPECT_EQ(message.text(), std::string(10, '\n') + c.message);
        EXPECT_EQ(message.colour, platform::Colour::red);
        // The red must not outlast the message.
        EXPECT_EQ(colour(), platform::Colour::normal);
        EXPECT_EQ(everything(), (std::set<std::string>{"BAK/", "Moje/"}));
    }
}

TEST_F(AddWordsTest, TheLongestNamesAreCreatedAndBackedUp) {
    std::string polish_123;
    for (int i = 0; i < 123; ++i) polish_123 += "ż";
    // The first two names sit exactly on a limit: 5 + 245 + 4 = 254 characters for the path, and
    // 247 + 8 = 255 bytes for the backup name, as 123 letters of two bytes and "a" make 247. The
    // others contain dots but are neither "." nor "..", so they are accepted.
    const std::string names[] = {
        std::string(245, 'x'),  // a path of 254 characters
        polish_123 + "a",       // a backup name of 255 bytes on disk
        ".a",
        "...",
        "a.",
    };
    settings.back_up_dictionaries = true;
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(add(new_user_dictionary, typed(name) + ENTER + entry({"cat", "kot"}) +
                                                 entry({"dog", "pies"}) + ESC));
        EXPECT_EQ(read("Moje/" + name + ".dat"),
                  header + record("Kot", "Cat") + record("Pies", "Dog"));
        // The backup is made before an entry is written, so after two entries it holds just the
        // first.
        EXPECT_EQ(read("BAK/" + name + ".dat.BAK"), header + record("Kot", "Cat"));
    }
    // Three common names (BAK/, Moje/ and FileList.ini) and, for each of the five dictionaries,
    // the file and its backup: 3 + 2 * 5 = 13.
    EXPECT_EQ(everything().size(), 3 + 2 * std::size(names));
}

TEST_F(AddWordsTest, ShellCharactersInANameAreOnlyPartOfTheFileName) {
    // Windows takes none of the characters <>|"*? in a file name (they are refused).
    const std::vector<std::string> names =
        test::windows
            ? std::vector<std::string>{"a b&c;e", "$(touch x) `y` 'z' ~ #"}
            : std::vector<std::string>{"a b&c|d;e>f<g", "$(touch x) `y` 'z' \"q\" * ? ~ #"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        settings.back_up_dictionaries = true;
        EXPECT_TRUE(add(new_user_dictionary,
                        name + ENTER + entry({"cat", "kot"}) + entry({"dog", "pies"}) + ESC));
        // The catalogue holds a single line in each round, because the deletion further down
        // removed the previous one.
        EXPECT_EQ(read("FileList.ini"), "Moje/" + name + ".dat\r\n");
        EXPECT_EQ(read("Moje/" + name + ".dat"),
                  header + record("Kot", "Cat") + record("Pies", "Dog"));
        EXPECT_EQ(read("BAK/" + name + ".dat.BAK"), header + record("Kot", "Cat"));
        EXPECT_EQ(everything(),
                  (std::set<std::string>{"BAK/", "Moje/", "FileList.ini", "Moje/" + name + ".dat",
                                         "BAK/" + name + ".dat.BAK"}));

        // Deletes the one listed dictionary through its own screen, so the same odd characters
        // also pass through that code. The catalogue goes with its last entry.
        EXPECT_TRUE(delete_listed("1" + ENTER + "x"));
        EXPECT_EQ(row(3), "Błędy:");
        EXPECT_EQ(everything(),
                  (std::set<std::string>{"BAK/", "Moje/", "BAK/" + name + ".dat.BAK"}));
        // The deletion keeps the backup, which would otherwise appear in the exact listing of the
        // next name.
        fs::remove("BAK/" + name + ".dat.BAK");
    }
}

TEST_F(AddWordsTest, BackupsHoldTheDictionaryAsItWasBeforeEachEntry) {
    settings.back_up_dictionaries = true;
    EXPECT_FALSE(add(main, entry({"cat", "kot"})));
    // The dictionary did not exist before its first entry, and its backup is then an empty file.
    EXPECT_EQ(read("BAK/Baza.dat.BAK"), "");
    EXPECT_EQ(screen_text(), "Podaj słowo po angielsku:");
    EXPECT_TRUE(add(main, entry({"cat", "kot"}) + entry({"dog", "pies"}) + ESC));
    // The earlier run had stored one entry and this one adds "cat" again, so the state before
    // "dog" is the header and two equal records.
    EXPECT_EQ(read("BAK/Baza.dat.BAK"), header + record("Kot", "Cat") + record("Kot", "Cat"));

    EXPECT_FALSE(add(new_user_dictionary, "a" + ENTER + entry({"cat", "kot"})));
    EXPECT_EQ(read("BAK/a.dat.BAK"), "");
    EXPECT_EQ(read("FileList.ini"), "Moje/a.dat\r\n");

    settings.back_up_dictionaries = false;
    EXPECT_TRUE(add(important_words, entry({"cat", "kot"}) + ESC));
    EXPECT_FALSE(exists("BAK/Word_Base.dat.BAK"));
}

TEST_F(AddWordsTest, EntriesGoToTheUserDictionaryChosenFromTheCatalogue) {
    write("FileList.ini", test::cp852("Moje/a.dat\r\nMoje/Ptaki.dat\r\n"));
    write("Moje/a.dat", header + record("Kot", "Cat"));
    write("Moje/Ptaki.dat", header);
    EXPECT_TRUE(add(user_dictionary, "2" + ENTER + entry({"owl", "sowa"}) + ESC));
    // The first snapshot shows the numbered list, where the entries appear without their folder.
    EXPECT_EQ(snapshots().front().text(), " 1 - a.dat\n 2 - Ptaki.dat\n\nDodaj do słownika nr >>");
    EXPECT_EQ(title(), "Trelvik v 2.1  Słownik ► Dodaj do istniejącego słownika");
    EXPECT_EQ(read("Moje/Ptaki.dat"), header + record("Sowa", "Owl"));
    EXPECT_EQ(read("Moje/a.dat"), header + record("Kot", "Cat"));
    EXPECT_EQ(read("FileList.ini"), test::cp852("Moje/a.dat\r\nMoje/Ptaki.dat\r\n"));

    // A number that names no dictionary, and ESC, go back to the menu.
    EXPECT_TRUE(add(user_dictionary, "3" + ENTER + "x"));
    EXPECT_TRUE(add(user_dictionary, ESC));
    fs::remove("FileList.ini");
    EXPECT_TRUE(add(user_dictionary, "x"));
    // "NIE STWORZYŁ \bEŚ ŻADNEGO SŁOWNIKA\n" is 34 bytes.
    EXPECT_EQ(row(0), std::string(23, ' ') + "NIE STWORZYŁEŚ ŻADNEGO SŁOWNIKA");
}

TEST_F(AddWordsTest, ADictionaryThatCannotBeOpenedEndsTheScreenAfterAMessage) {
    // With its folder gone the dictionary cannot be opened when the first entry is complete. That
    // run brings the folder back, so the same name works at the second attempt.
    fs::remove("Moje");
    EXPECT_TRUE(
        add(new_user_dictionary, "a" + ENTER + entry({"cat", "kot"}) + "x" + entry({"dog"})));
    // "NIE STWORZYŁ \bEŚ ŻADNEGO SŁOWNIKA \t" is 35 bytes.
    EXPECT_EQ(row(3), std::string(22, ' ') + "NIE STWORZYŁEŚ ŻADNEGO SŁOWNIKA");
    // Two keys for the name, eight for "cat" and "kot" with their ENTERs, and one for the message.
    // The keys of "dog" stay unread, which shows that the screen has ended.
    EXPECT_EQ(keys_read(), 2 + 8 + 1u);
    EXPECT_TRUE(fs::is_directory("Moje"));
    // Nothing of the dictionary is left half made; creating it now works.
    EXPECT_EQ(everything(), (std::set<std::string>{"BAK/", "Moje/"}));
    EXPECT_TRUE(add(new_user_dictionary, "a" + ENTER + entry({"cat", "kot"}) + ESC));
    EXPECT_EQ(read("FileList.ini"), "Moje/a.dat\r\n");
    EXPECT_EQ(read("Moje/a.dat"), header + record("Kot", "Cat"));
}

TEST_F(AddWordsTest, AnEntryThatCannotBeWrittenLeavesTheDictionaryAsItWas) {
    write("Baza.dat", header + record("Kot", "Cat"));
    // The hook fails just the append step, so the dictionary still opens and the error comes when
    // the record is written.
    platform::set_write_fault_hook([](platform::WriteStep step, std::string_view) {
        return step != platform::WriteStep::append;
    });
    EXPECT_TRUE(add(main, entry({"dog", "pies"}) + "x" + entry({"owl"})));
    EXPECT_EQ(row(3), std::string(22, ' ') + "ZAPISANIE WPISU NIE BYŁO MOŻLIWE!!!");
    // Four keys for "dog", five for "pies" and the "x" for the message make ten; "owl" is never
    // read.
    EXPECT_EQ(keys_read(), 10u);
    EXPECT_EQ(read("Baza.dat"), header + record("Kot", "Cat"));
}

TEST_F(AddWordsTest, AFailedBackupStaysOnTheScreenUntilAKeyThenTheEntryIsStored) {
    settings.back_up_dictionaries = true;
    write("Baza.dat", header + record("Kot", "Cat"));
    fs::create_directory("BAK/Baza.dat.BAK");  // the copy cannot take its place
    // The keys run out while the message about the copy waits, so this run returns false with the
    // entry not yet stored.
    EXPECT_FALSE(add(main, entry({"dog", "pies"})));
    EXPECT_NE(screen_text().find("Nie można skopiować pliku Baza.dat"), std::string::npos);
    EXPECT_EQ(read("Baza.dat"), header + record("Kot", "Cat"));  // not before the key

    // Here "x" dismisses the message and the entry is written in spite of the failed backup; ESC
    // then ends at the next prompt.
    EXPECT_TRUE(add(main, entry({"dog", "pies"}) + "x" + ESC));
    EXPECT_EQ(read("Baza.dat"), header + record("Kot", "Cat") + record("Pies", "Dog"));
    EXPECT_TRUE(fs::is_directory("BAK/Baza.dat.BAK"));
}

}  // namespace
