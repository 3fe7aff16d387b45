/*
 * Feeds scripted keys to choose_dictionary() and checks the path it gives back, the list it shows
 * and the error screen after a wrong choice. A test writes FileList.ini or leaves it out, calls
 * choose(), then reads the path through chosen(), which holds the latest finished call only.
 * Screens come from snapshots(), one for each key read, so a script that ends on the error screen
 * needs one more key for it.
 */
#include "screens/dictionary_choice_screen.hpp"

#include <optional>
#include <string>

#include "platform/cp852.hpp"
#include "support/screen_test.hpp"

namespace {

using test::BACKTICK;
using test::ENTER;
using test::ESC;
using test::typed;

const std::string choice_prompt = "Chcę skorzystać ze słownika nr >>";
const std::string no_such_index = std::string(26, ' ') + "TAKI INDEX NIE ISTNIEJE!!!";

class DictionaryChoiceScreenTest : public test::ScreenTest {
  protected:
    // Runs the dictionary choice with `script`; the result, or nothing when the keys ran out.
    std::optional<bool> choose(std::string script) {
        keys(std::move(script));
        std::optional<std::string> chosen;
        // When the keys run out, path keeps the value of the call before, so the tests compare
        // choose() first: an empty optional equals neither true nor false.
        if (!run([&] { chosen = choose_dictionary(); })) return std::nullopt;
        path = chosen.value_or("");
        return chosen.has_value();
    }
    std::string chosen() const { return path; }

    std::string path;
};

// Ten listed dictionaries, d1.dat to d10.dat.
std::string ten_lines() {
    std::string catalogue;
    for (int i = 1; i <= 10; ++i) catalogue += "Moje/d" + std::to_string(i) + ".dat\r\n";
    return catalogue;
}

TEST_F(DictionaryChoiceScreenTest, WithoutACatalogueOnlyTheBuiltInDictionariesAreOffered) {
    platform::print("old text");
    EXPECT_EQ(choose(typed("a") + ENTER), true);
    EXPECT_EQ(chosen(), "Baza.dat");
    EXPECT_EQ(
        snapshots().front().text(),
        "\n A - słownik główny\n B - słownik z wyrazami najważniejszymi\n\n\n" + choice_prompt);
    EXPECT_FALSE(exists("FileList.ini"));

    // With no catalogue even 1 names nothing; the x is the key the error screen waits for.
    EXPECT_EQ(choose(typed("1") + ENTER + "x"), false);
    EXPECT_EQ(snapshots().back().rows[10], no_such_index);
}

TEST_F(DictionaryChoiceScreenTest, ListsTheCatalogueUnderTheBuiltInDictionaries) {
    // The list leaves out the folder, but the chosen path keeps it, in the catalogue's own CP852
    // bytes.
    write("FileList.ini", "Moje/a.dat\r\nMoje/Żaba.dat\r\n"_cp852);
    EXPECT_EQ(choose(typed("2") + ENTER), true);
    EXPECT_EQ(chosen(), test::cp852("Moje/Żaba.dat"));
    EXPECT_EQ(snapshots().front().text(),
              "\n A - słownik główny\n B - słownik z wyrazami najważniejszymi\n\n"
              " 1 - a.dat\n 2 - Żaba.dat\n\n" +
                  choice_prompt);
    EXPECT_EQ(read("FileList.ini"), "Moje/a.dat\r\nMoje/Żaba.dat\r\n"_cp852);
}

TEST_F(DictionaryChoiceScreenTest, ReadsTheChoiceAsLettersOrAsANumberOfAnyBase) {
    write("FileList.ini", ten_lines());
    // A leading a or b decides alone, whatever follows it. Other texts are read like C integer
    // literals up to the first character that does not fit: 010 is octal and gives d8, though d10
    // exists too, 0XA gives d10 and 2x gives d2.
    const struct {
        const char* typed;
        const char* path;
    } cases[] = {
        {"a", "Baza.dat"},       {"A", "Baza.dat"},        {"Ab", "Baza.dat"},
        {"b", "Word_Base.dat"},  {"Bzz", "Word_Base.dat"}, {"3", "Moje/d3.dat"},
        {"10", "Moje/d10.dat"},  {"010", "Moje/d8.dat"},   {"0x3", "Moje/d3.dat"},
        {"0XA", "Moje/d10.dat"}, {"2x", "Moje/d2.dat"},    {" +4", "Moje/d4.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(choose(typed(c.typed) + ENTER), true);
        EXPECT_EQ(chosen(), c.path);
    }
}

TEST_F(DictionaryChoiceScreenTest, AChoiceThatNamesNoDictionaryShowsTheRedErrorScreen) {
    write("FileList.ini", "Moje/a.dat\r\nMoje/b.dat\r\nMoje/c.dat\r\n");
    // Three dictionaries are listed, so 4 is just past the end. 08 gives 0, because 8 is no octal
    // digit.
    for (const char* wrong : {"4", "0", "-1", "", "C", "08", "x1", "0x", "99999"}) {
        SCOPED_TRACE(wrong);
        EXPECT_EQ(choose(typed(wrong) + ENTER + "x"), false);
        const auto& error = snapshots().back();
        EXPECT_EQ(error.text(), std::string(10, '\n') + no_such_index);
        EXPECT_EQ(error.colour, platform::Colour::red);
        EXPECT_EQ(colour(), platform::Colour::normal);
        EXPECT_EQ(chosen(), "");
    }
}

TEST_F(DictionaryChoiceScreenTest, EscLeavesWithoutAChoice) {
    write("FileList.ini", "Moje/a.dat\r\n");
    EXPECT_EQ(choose(typed("1") + ESC), false);
    EXPECT_EQ(chosen(), "");
    EXPECT_EQ(snapshots().size(), 2u);  // no error screen waits for a key
    EXPECT_EQ(colour(), platform::Colour::normal);
}

TEST_F(DictionaryChoiceScreenTest, TheBacktickShowsHowToSeeALongList) {
    EXPECT_EQ(choose(BACKTICK + "x" + typed("b") + ENTER), true);
    EXPECT_EQ(chosen(), "Word_Base.dat");
    // Snapshot 0 belongs to the backtick and snapshot 1 to the x, read while the help is still
    // shown.
    EXPECT_NE(snapshots()[1].text().find("WYSOKOŚĆ wpisz 999"), std::string::npos);
}

TEST_F(DictionaryChoiceScreenTest, AForeignCatalogueGivesItsPathsWithoutLineEnds) {
    const std::string long_path = "Moje/" + std::string(900, 'n') + ".dat";
    // The empty line takes no number, so b.dat is 2 and the long path is 3.
    write("FileList.ini", "Moje/a.dat\n\nMoje/b.dat\r\n" + long_path);
    EXPECT_EQ(choose(typed("1") + ENTER), true);
    EXPECT_EQ(chosen(), "Moje/a.dat");
    EXPECT_EQ(choose(typed("2") + ENTER), true);
    EXPECT_EQ(chosen(), "Moje/b.dat");
    // A path longer than a dictionary's path may be is listed but cannot be chosen.
    EXPECT_EQ(choose(typed("3") + ENTER + "x"), false);
    EXPECT_EQ(snapshots().back().colour, platform::Colour::red);
    EXPECT_EQ(chosen(), "");
}

}  // namespace
