// The companion commands run in-process in a fresh working directory: what they print, their
// exit status, and the bytes they leave on disk.
#include "shell/companion_commands.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "storage/dictionary_file.hpp"
#include "support/dictionary_fixture.hpp"
#include "support/screen_test.hpp"

namespace {

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

class Companion : public test::ScreenTest {
  protected:
    static Result command(const std::string& name, const std::vector<std::string>& args) {
        std::ostringstream out;
        std::ostringstream err;
        const auto status = run_companion_command(name, args, out, err);
        return {status.value_or(-1), out.str(), err.str()};
    }

    // Every file under the working directory with its bytes.
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> found;
        for (const auto& item : std::filesystem::recursive_directory_iterator(directory())) {
            if (!item.is_regular_file()) continue;
            const auto name = std::filesystem::relative(item.path(), directory()).string();
            found[name] = read(name);
        }
        return found;
    }

    // A dictionary holding the given entries (UTF-8 texts).
    static std::string dictionary(
        const std::vector<std::pair<std::string, std::string>>& polish_english) {
        std::vector<test::Entry> entries;
        for (const auto& [polish, english] : polish_english) entries.push_back({polish, english});
        return test::dictionary(entries);
    }
};

TEST_F(Companion, NamesThatAreNoCompanionCommandAreLeftToTheCaller) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_FALSE(run_companion_command("quiz", {}, out, err));
    EXPECT_EQ(command("export", {}).status, 2);
    EXPECT_EQ(command("import", {"a.tsv", "A", "--frobnicate"}).status, 2);
}

TEST_F(Companion, WordsFromTheCommandLineReachAMessageWithoutTheirControlBytes) {
    const struct {
        std::string name;
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {"export", {"\x1b]2;x\a"}, "trelvik: nie ma słownika „?]2;x?”\n"},
        {"check", {"\x1b[2J"}, "trelvik: nie ma słownika „?[2J”\n"},
        {"import",
         {"\x1b[2J.tsv", "A"},
         "trelvik: nazwa pliku ?[2J.tsv ma znak spoza strony kodowej 852\n"},
        {"export",
         {"A", "\x1b[2J€.tsv"},
         "trelvik: nazwa pliku ?[2J€.tsv ma znak spoza strony kodowej 852\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result result = command(c.name, c.args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.err);
    }
}

TEST_F(Companion, ARefusedRowImportsNothingAndChangesNoFile) {
    const std::string before = dictionary({{"Kot", "Cat"}});
    write("Baza.dat", before);
    write("FileList.ini", "Moje/Inne.dat\r\n");
    write("words.tsv", "House\tDom\n\tPusty\nDog\tPies\nEuro\t10 €\n");
    write("words.csv", "House,Dom\n\"Dog,Pies\n");
    const auto untouched = files();
    for (const std::string name : {"A", "Nowy"}) {
        Result result = command("import", {"words.tsv", name});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("Wiersz 2: puste słowo angielskie\n"), std::string::npos);
        EXPECT_NE(result.err.find("Wiersz 4: znak spoza strony kodowej 852"), std::string::npos);
        result = command("import", {"words.csv", name});
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("Wiersz 2: cudzysłów otwarty i niezamknięty"), std::string::npos);
        EXPECT_EQ(files(), untouched);
    }
}

TEST_F(Companion, AFailedWriteLeavesTheDictionaryAndTheCatalogueAsTheyWere) {
    const std::string before = dictionary({{"Kot", "Cat"}});
    write("Baza.dat", before);
    write("FileList.ini", "Moje/Inne.dat\r\n");
    write("w.tsv", "Dog\tPies\n");
    platform::set_write_fault_hook([](platform::WriteStep step, std::string_view path) {
        return !(step == platform::WriteStep::rename && path != "BAK/Baza.dat.BAK");
    });
    EXPECT_EQ(command("import", {"w.tsv", "A"}).status, 1);
    EXPECT_EQ(read("Baza.dat"), before);

    // The backup cannot be made: the dictionary is not replaced without it.
    platform::set_write_fault_hook([](platform::WriteStep step, std::string_view path) {
        return !(step == platform::WriteStep::rename && path == "BAK/Baza.dat.BAK");
    });
    Result result = command("import", {"w.tsv", "A"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("kopii zapasowej"), std::string::npos);
    EXPECT_EQ(read("Baza.dat"), before);

    // The new dictionary is written but its catalogue line cannot be: it is taken away again.
    platform::set_write_fault_hook([](platform::WriteStep step, std::string_view path) {
        return !(step == platform::WriteStep::append && path == "FileList.ini");
    });
    result = command("import", {"w.tsv", "Nowy"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("FileList.ini"), std::string::npos);
    EXPECT_FALSE(exists("Moje/Nowy.dat"));
    EXPECT_EQ(read("FileList.ini"), "Moje/Inne.dat\r\n");
    platform::set_write_fault_hook({});

    // A catalogue that cannot be read: no dictionary is made that it could not list.
    std::filesystem::remove("FileList.ini");
    std::filesystem::create_directory("FileList.ini");
    result = command("import", {"w.tsv", "Nowy"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("FileList.ini"), std::string::npos);
    EXPECT_FALSE(exists("Moje/Nowy.dat"));
}

TEST_F(Companion, ANewDictionaryLeftUnlistedByAKilledImportIsListedAndImportedInto) {
    std::filesystem::create_directory("Moje");
    write("FileList.ini", "Moje/Inne.dat\r\n");
    write("Moje/Inne.dat", dictionary({{"Sowa", "Owl"}}));
    write("Moje/Nowy.dat", dictionary({{"Kot", "Cat"}}));  // whole, but its line never came
    write("w.tsv", "Cat\tKot\nDog\tPies\n");
    const Result result = command("import", {"w.tsv", "Nowy"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "Zaimportowano 1 wpis, pominięto 1 wpis\n");
    EXPECT_EQ(read("FileList.ini"), "Moje/Inne.dat\r\nMoje/Nowy.dat\r\n");
    EXPECT_EQ(read("Moje/Nowy.dat"), dictionary({{"Kot", "Cat"}, {"Pies", "Dog"}}));

    // A file of that name that is no dictionary is never taken over.
    write("Moje/Obcy.dat", "not a dictionary");
    const auto untouched = files();
    EXPECT_EQ(command("import", {"w.tsv", "Obcy"}).status, 1);
    EXPECT_EQ(files(), untouched);
}

// Catalogue lines that lead out of Moje, or name no dictionary file in it, are listed but
// never read or written through: the name they would give is refused as a new name too.
TEST_F(Companion, ACatalogueLineLeadingOutOfMojeIsNeverReadOrWritten) {
    write("Baza.dat", dictionary({{"Kot", "Cat"}}));
    std::filesystem::create_directory("Moje");
    write("Moje/notes.txt", "private");
    write("FileList.ini",
          "Moje/../Baza.dat\r\nMoje/Sub/../../Baza.dat\r\n../Baza.dat\r\nMoje/notes.txt\r\n");
    write("w.tsv", "Dog\tPies\n");
    const auto untouched = files();
    for (const std::string name : {"../Baza", "Sub/../../Baza", "notes.txt"}) {
        SCOPED_TRACE(name);
        // ("notes.txt" is a good new name: importing would make Moje/notes.txt.dat.)
        if (name != "notes.txt") {
            EXPECT_EQ(command("import", {"w.tsv", name}).status, 1);
        }
        EXPECT_EQ(command("export", {name}).status, 1);
        EXPECT_EQ(command("check", {name}).status, 1);
        EXPECT_EQ(files(), untouched);
    }
    const Result checked = command("check", {});
    EXPECT_EQ(checked.status, 1);
    EXPECT_EQ(checked.out.find("private"), std::string::npos);
    EXPECT_EQ(files(), untouched);
}

TEST_F(Companion, SkipBadImportsTheRestCountsDuplicatesAndBacksUpFirst) {
    const std::string before = dictionary({{"Dom", "House"}});
    write("Baza.dat", before);
    write("words.csv",
          "house,dom\n"  // the same entry once typed: a duplicate
          "Cat,Kot\n"
          "\"Toolongtoolongtoolongtoolongtool\",X\n"
          "cat,kot\n"  // a duplicate of the row above
          "Dog,Pies,Kumpel\n");
    const Result result = command("import", {"words.csv", "A", "--skip-bad"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "Zaimportowano 2 wpisy, pominięto 3 wpisy\n");
    EXPECT_NE(result.err.find("Wiersz 3: słowo angielskie ma 32 znaki"), std::string::npos);
    EXPECT_EQ(read("BAK/Baza.dat.BAK"), before);
    EXPECT_EQ(read("Baza.dat"),
              dictionary({{"Dom", "House"}, {"Kot", "Cat"}, {"Pies Kumpel", "Dog"}}));
}

TEST_F(Companion, ImportCreatesAndRegistersAUserDictionaryAsTheMenuWould) {
    write("FileList.ini", "Moje/Inne.dat\r\n");
    write("w.tsv", "Cat\tKot\n");
    Result result = command("import", {"w.tsv", "Zwierzęta"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read("FileList.ini"),
              "Moje/Inne.dat\r\n" + test::cp852("Moje/Zwierzęta.dat") + "\r\n");
    EXPECT_EQ(read("Moje/Zwierzęta.dat"), dictionary({{"Kot", "Cat"}}));
    EXPECT_FALSE(exists("BAK"));  // there was nothing to keep a copy of

    // The listed dictionary is found by its name, with or without ".dat".
    result = command("import", {"w.tsv", "Zwierzęta.dat"});
    EXPECT_EQ(result.out, "Zaimportowano 0 wpisów, pominięto 1 wpis\n");

    // A name the menu would refuse is refused here, and nothing is created.
    result = command("import", {"w.tsv", "../Baza"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("NAZWA SŁOWNIKA NIE MOŻE ZAWIERAĆ"), std::string::npos);
    EXPECT_FALSE(exists("Baza.dat"));
    EXPECT_EQ(read("FileList.ini"),
              "Moje/Inne.dat\r\n" + test::cp852("Moje/Zwierzęta.dat") + "\r\n");
}

TEST_F(Companion, ExportThenImportGivesTheSameEntryBytes) {
    const std::string every_letter = dictionary({
        {"Ąą Ćć Ęę Łł Ńń", "Polish"},
        {"Óó Śś Źź Żż", "Letters"},
        {"Zażółć gęślą jaźń Duży, \"cudzysłów\" ", "Phrase"},
        {"Dom  Budynek", "House"},
        {"Kot", "Cat"},
    });
    write("Word_Base.dat", every_letter);
    for (const std::string file : {"out.tsv", "out.csv"}) {
        Result result = command("export", {"B", file});
        ASSERT_EQ(result.status, 0) << result.err;
        result = command("import", {file, "Kopia " + file});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, "Zaimportowano 5 wpisów, pominięto 0 wpisów\n");
        EXPECT_EQ(read("Moje/Kopia " + file + ".dat"), every_letter) << file;
    }
    EXPECT_EQ(read("out.tsv").substr(0, 40), "Polish\tĄą\tĆć\tĘę\tŁł\tŃń\nLetters\t");
    EXPECT_NE(read("out.csv").find("Phrase,Zażółć gęślą jaźń,\"Duży, \"\"cudzysłów\"\" \"\n"),
              std::string::npos);

    // Without a file, the rows go to standard output; --format overrides the name.
    const Result listed = command("export", {"B", "--format", "csv"});
    EXPECT_EQ(listed.out, read("out.csv"));
}

// A list saved by a spreadsheet with Polish regional settings: a byte-order mark, semicolons,
// CR LF, a meaning's comma unquoted and a semicolon quoted.
const std::string spreadsheet_list =
    "\xEF\xBB\xBF"
    "Dog;Pies;Suka, kundel\r\n"
    "Turtle;Żółw;\"Żółw; błotny\"\r\n";

TEST_F(Companion, ASpreadsheetsSemicolonListImportsAndExportsBackByteForByte) {
    write("lista.csv", spreadsheet_list);
    Result result = command("import", {"lista.csv", "Arkusz"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "Zaimportowano 2 wpisy, pominięto 0 wpisów\n");
    EXPECT_EQ(read("Moje/Arkusz.dat"),
              dictionary({{"Pies Suka, kundel", "Dog"}, {"Żółw Żółw; błotny", "Turtle"}}));

    result = command("export", {"Arkusz", "z powrotem.csv", "--format", "excel"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "Wyeksportowano 2 wpisy\n");
    EXPECT_EQ(read("z powrotem.csv"), spreadsheet_list);
    // To standard output the same bytes; --format csv stays commas without a mark.
    EXPECT_EQ(command("export", {"Arkusz", "--format=excel"}).out, spreadsheet_list);
    EXPECT_EQ(command("export", {"Arkusz", "--format=csv"}).out,
              "Dog,Pies,\"Suka, kundel\"\nTurtle,Żółw,Żółw; błotny\n");

    // --format decides over the first line, and ssv and excel read the same.
    for (const std::string format : {"ssv", "excel"}) {
        result = command("import", {"lista.csv", "Kopia " + format, "--format", format});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(read("Moje/Kopia " + format + ".dat"), read("Moje/Arkusz.dat"));
    }
}

TEST_F(Companion, CountsTakeTheirPolishForm) {
    write("FileList.ini", "");
    const struct {
        int rows;
        const char* imported;
        const char* exported;
        const char* checked;
    } cases[] = {
        {1, "Zaimportowano 1 wpis, pominięto 0 wpisów\n", "Wyeksportowano 1 wpis\n",
         "Moje/L1.dat: w porządku, 1 wpis\n"},
        {2, "Zaimportowano 2 wpisy, pominięto 0 wpisów\n", "Wyeksportowano 2 wpisy\n",
         "Moje/L2.dat: w porządku, 2 wpisy\n"},
        {5, "Zaimportowano 5 wpisów, pominięto 0 wpisów\n", "Wyeksportowano 5 wpisów\n",
         "Moje/L5.dat: w porządku, 5 wpisów\n"},
        {22, "Zaimportowano 22 wpisy, pominięto 0 wpisów\n", "Wyeksportowano 22 wpisy\n",
         "Moje/L22.dat: w porządku, 22 wpisy\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        std::string rows;
        for (int i = 0; i < c.rows; ++i) rows += "Word" + std::to_string(i) + "\tSłowo\n";
        write("w.tsv", rows);
        const std::string name = "L" + std::to_string(c.rows);
        EXPECT_EQ(command("import", {"w.tsv", name}).out, c.imported);
        EXPECT_EQ(command("export", {name, "out.tsv"}).out, c.exported);
        EXPECT_EQ(command("check", {name}).out, c.checked);
    }
    // What was skipped is counted as well.
    EXPECT_EQ(command("import", {"w.tsv", "L22"}).out,
              "Zaimportowano 0 wpisów, pominięto 22 wpisy\n");
}

TEST_F(Companion, ARowWithoutAPolishColumnNamesTheSeparatorItWasReadWith) {
    write("Baza.dat", dictionary({}));
    const struct {
        std::string rows;
        std::vector<std::string> options;
        std::string err;
    } cases[] = {
        // Found in the first line, and the second row is in another layout.
        {"Dog;Pies\nCat,Kot\n",
         {},
         "Wiersz 2: brak polskiego znaczenia (separator: średnik)\n"
         "trelvik: nic nie zaimportowano; odrzucono 1 wiersz (--skip-bad importuje pozostałe)\n"},
        // Given, and the file is in another layout.
        {"Dog;Pies\r\nCat;Kot\r\n",
         {"--format", "csv"},
         "Wiersz 1: brak polskiego znaczenia (separator: przecinek)\n"
         "Wiersz 2: brak polskiego znaczenia (separator: przecinek)\n"
         "trelvik: nic nie zaimportowano; odrzucono 2 wiersze (--skip-bad importuje pozostałe)\n"},
        {"Dog Pies\n",
         {},
         "Wiersz 1: brak polskiego znaczenia (pierwszy wiersz nie ma separatora: tabulatora, "
         "średnika ani przecinka)\n"
         "trelvik: nic nie zaimportowano; odrzucono 1 wiersz (--skip-bad importuje pozostałe)\n"},
        {"Dog\tPies\nCat\t\n",
         {},
         "Wiersz 2: brak polskiego znaczenia (separator: tabulator)\n"
         "trelvik: nic nie zaimportowano; odrzucono 1 wiersz (--skip-bad importuje pozostałe)\n"},
    };
    const std::string before = read("Baza.dat");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        write("w.csv", c.rows);
        std::vector<std::string> args{"w.csv", "A"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Result result = command("import", args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(read("Baza.dat"), before);
    }
}

TEST_F(Companion, CheckReportsWhereTheDamageStarts) {
    std::string damaged = dictionary({{"Kot", "Cat"}, {"Pies", "Dog"}});
    damaged.resize(damaged.size() - 3);  // the last English word is cut off
    write("Baza.dat", damaged);
    write("Word_Base.dat", dictionary({{"Kot", "cat"}}));
    write("FileList.ini", "Moje/Brak.dat\r\nMoje/../Baza.dat\r\n");
    const Result result = command("check", {});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(
        result.out,
        "Baza.dat jest uszkodzony od bajtu 29: wpis jest uszkodzony albo urwany (za wpisem 1)\n"
        "Word_Base.dat: wpis 1 (bajt 19): Wpis nie zaczyna się dużą literą\n"
        "Moje/Brak.dat: brak pliku\n"
        "Moje/../Baza.dat: ten wiersz FileList.ini nie wskazuje słownika w folderze Moje\n");
    // A catalogue line that leads out of Moje names no dictionary for the commands.
    EXPECT_EQ(command("export", {"../Baza"}).status, 1);

    // Importing into a damaged dictionary is refused; exporting saves what comes before the
    // damage and says so.
    write("w.tsv", "Cow\tKrowa\n");
    EXPECT_EQ(command("import", {"w.tsv", "A"}).status, 1);
    EXPECT_EQ(read("Baza.dat"), damaged);
    const Result exported = command("export", {"A"});
    EXPECT_EQ(exported.status, 1);
    EXPECT_EQ(exported.out, "Cat\tKot\n");

    write("Baza.dat", dictionary({{"Kot", "Cat"}}));
    const Result sound = command("check", {"A"});
    EXPECT_EQ(sound.status, 0);
    EXPECT_EQ(sound.out, "Baza.dat: w porządku, 1 wpis\n");
}

}  // namespace

namespace {

TEST_F(Companion, CardsListsEveryAnsweredCardAsItsAnswersMakeIt) {
    write("Baza.dat", dictionary({{"Kot", "Cat"}, {"Pies", "Dog"}, {"Żółw", "Turtle"}}));
    std::filesystem::create_directory("Nauka");
    // Noon UTC on two days; the lines of two devices, one line of garbage, and an answer to a
    // word the dictionary no longer holds.
    const std::string day1 = "1765022400000";
    const std::string day2 = "1765108800000";
    write("Nauka/a.log", "# trelvik review log, format 1\n" + day1 + "\tA\tpl\tTurtle\t3\t0\n" +
                             day1 + "\tA\ten\tcat\t1\t0\ngarbage\n" + day1 +
                             "\tA\ten\tGone\t3\t0\n");
    write("Nauka/b.log", day2 + "\tA\tpl\tTurtle\t4\t0\n");
    const Result result = command("cards", {"A"});
    EXPECT_EQ(result.status, 0);
    std::vector<std::string> lines;
    std::istringstream in(result.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u) << result.out;
    // Sorted by word and direction; Cat's one answer was Again: its first learning step.
    EXPECT_TRUE(lines[0].starts_with("A\tCat\ten\tlearning\t" +
                                     std::to_string(1765022400000 + 60000) + "\t0\t0.212000\t"))
        << lines[0];
    EXPECT_TRUE(lines[0].ends_with("\t1\t0\t1765022400000")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("A\tTurtle\tpl\treview\t")) << lines[1];
    EXPECT_TRUE(lines[1].ends_with("\t2\t0\t" + day2)) << lines[1];
    EXPECT_EQ(result.err, "trelvik: pominięto 1 błędny wiersz dzienników powtórek\n");
}

// A file whose header is not a dictionary's holds no entries, whatever bytes follow, so its
// answers are to words it does not hold.
TEST_F(Companion, CardsOfAFileWithoutADictionarysHeaderAreNone) {
    std::string bytes = dictionary({{"Kot", "Cat"}});
    bytes[1] = 'X';
    write("Baza.dat", bytes);
    std::filesystem::create_directory("Nauka");
    write("Nauka/a.log", "1765022400000\tA\ten\tCat\t3\t0\n");
    const Result result = command("cards", {"A"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    write("Baza.dat", dictionary({{"Kot", "Cat"}}));
    EXPECT_TRUE(command("cards", {"A"}).out.starts_with("A\tCat\ten\tlearning\t"));
}

TEST_F(Companion, CardsOfADictionaryThatIsNotThereAreRefused) {
    const Result result = command("cards", {"Nieznany"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
}

}  // namespace
