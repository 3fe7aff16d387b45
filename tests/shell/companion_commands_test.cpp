/*
 * Checks how a companion command's name and words become an order to carry out or a message in
 * Polish. parse_companion_command gives an empty optional for a name it does not know, and
 * otherwise a variant holding the order or the error text. The first table turns each order into a
 * short line of text through described(), so that one string comparison covers orders of every
 * type. The second table compares the messages word for word, so changing a message means changing
 * its row too.
 */
#include "shell/companion_commands.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace {

using Words = std::vector<std::string>;

// An order in a few words.
std::string described(const CompanionOrder& order) {
    // Indexed by the numeric value of the format, so the names must stand in the order of the
    // enum's values. A format added to the enum needs its name at the same place here, or the rows
    // would show a wrong name or read past the end.
    const char* const formats[] = {"tsv", "csv", "ssv", "excel", "dictd"};
    // get_if gives null unless the order holds that type, so the branches are tried in turn and at
    // most one of them returns.
    if (const auto* out = std::get_if<ExportOrder>(&order)) {
        return "export " + out->dictionary + " " + out->file + " " +
               formats[static_cast<int>(out->format)];
    }
    if (const auto* in = std::get_if<ImportOrder>(&order)) {
        // An import without a format is shown as "found": the separator is to be looked for in the
        // file. Export has no such state, as its format is settled by the time the order is made.
        return "import " + in->file + " " + in->dictionary + " " +
               (in->format ? formats[static_cast<int>(*in->format)] : "found") +
               (in->skip_bad ? " skip-bad" : "");
    }
    if (const auto* learn = std::get_if<learning::LearnOrder>(&order)) {
        // A missing dictionary is shown as "?", so that a learn order without one differs visibly
        // from an order that names it.
        std::string shown =
            "learn " + learn->dictionary.value_or("?") + " new " + std::to_string(learn->new_cards);
        // Directions are written in the order they are stored, so a row with "pl en" also checks
        // that Polish is asked first.
        for (const auto direction : learn->directions) {
            shown += " " + std::string(learning::direction_name(direction));
        }
        // Each name carries its own leading space, since it is appended only when an order was
        // given. As with the formats, the names follow the enum's values.
        const char* const orders[] = {" common", " file", " random"};
        if (learn->order) shown += orders[static_cast<int>(*learn->order)];
        // Three states: nothing is shown when the option was not given, and otherwise the inner
        // value tells on from off. Testing only the value would lose the difference between "off"
        // and "as kept on this machine".
        if (learn->sound) shown += *learn->sound ? " sound on" : " sound off";
        if (learn->english_voice)
            shown += " voice " + std::string(platform::voice_code(*learn->english_voice));
        // std::to_string writes six decimals, which is why 0.85 appears in the table as 0.850000.
        if (learn->retention) shown += " retention " + std::to_string(*learn->retention);
        return shown;
    }
    if (const auto* stats = std::get_if<learning::StatsOrder>(&order)) {
        return "stats" + (stats->dictionary ? " " + *stats->dictionary : "") + " days " +
               std::to_string(stats->days) + (stats->tsv ? " tsv" : "");
    }
    if (const auto* say = std::get_if<SayOrder>(&order)) {
        // Must follow the order of the voice enum, whose value is the index.
        const char* const voices[] = {"en-gb", "en-us", "pl"};
        return "say " + say->text + " " + voices[static_cast<int>(say->voice)] +
               (say->wav ? " wav " + *say->wav : "");
    }
    if (const auto* cards = std::get_if<learning::CardsOrder>(&order)) {
        return "cards" + (cards->dictionary ? " " + *cards->dictionary : "");
    }
    if (const auto* optimize = std::get_if<learning::OptimizeOrder>(&order)) {
        return "optimize" + (optimize->dictionary ? " " + *optimize->dictionary : "");
    }
    // The last type is taken with std::get, which throws std::bad_variant_access for any other. An
    // order type added to the variant without a branch above therefore fails loudly here and is
    // not described as a check.
    const auto& check = std::get<CheckOrder>(order);
    return "check" + (check.dictionary ? " " + *check.dictionary : "");
}

// Options may stand before, between or after the words, with the value attached or as the next
// word. An export without a file name gets "-", and tsv when neither an option nor a name decides.
// For import only a name like words.index selects a format; words.csv is still shown as "found".
// The words of say are joined with single spaces, and --lang=en means en-gb.
TEST(CompanionCommands, TakeTheirOptionsAnywhereAmongTheirWords) {
    const struct {
        std::string name;
        Words arguments;
        std::string order;
    } cases[] = {
        {"export", {"A"}, "export A - tsv"},
        {"export", {"--format=csv", "A"}, "export A - csv"},
        {"export", {"B", "--format", "tsv", "out.csv"}, "export B out.csv tsv"},
        // Without --format the file's name decides, whatever its case.
        {"export", {"A", "Out.CSV"}, "export A Out.CSV csv"},
        {"export", {"A", "lista.csv", "--format=excel"}, "export A lista.csv excel"},
        {"export", {"A", "--format", "ssv"}, "export A - ssv"},
        {"import", {"words.index", "B"}, "import words.index B dictd"},
        // Rows find their separator in the file, whatever its name says.
        {"import", {"-", "B", "--skip-bad"}, "import - B found skip-bad"},
        {"import", {"words.csv", "B"}, "import words.csv B found"},
        {"import", {"words.csv", "B", "--format=ssv"}, "import words.csv B ssv"},
        {"import", {"lista.csv", "B", "--format", "excel"}, "import lista.csv B excel"},
        // Single dashes are words; after "--" every word is.
        {"import", {"-x", "--", "--odd"}, "import -x --odd found"},
        {"check", {}, "check"},
        {"check", {"Moje słowa"}, "check Moje słowa"},
        // Both directions, Polish asked first, and 20 new cards, unless the options say else.
        {"learn", {}, "learn ? new 20 pl en"},
        {"learn", {"--direction", "en", "B"}, "learn B new 20 en"},
        {"learn", {"A", "--new=0", "--direction=both"}, "learn A new 0 pl en"},
        {"learn", {"--order", "random", "A"}, "learn A new 20 pl en random"},
        // Sound as kept on this machine unless the options say else.
        {"learn", {"--sound", "off"}, "learn ? new 20 pl en sound off"},
        {"learn",
         {"B", "--voice=en-us", "--sound=on"},
         "learn B new 20 pl en sound on voice en-us"},
        {"learn", {"A", "--retention=0.85"}, "learn A new 20 pl en retention 0.850000"},
        {"learn", {"--retention", "0.7", "A"}, "learn A new 20 pl en retention 0.700000"},
        {"cards", {}, "cards"},
        {"stats", {}, "stats days 30"},
        {"stats", {"B", "--days=7", "--format", "tsv"}, "stats B days 7 tsv"},
        {"cards", {"Moje słowa"}, "cards Moje słowa"},
        {"optimize", {}, "optimize"},
        {"optimize", {"--", "B"}, "optimize B"},
        // British English unless said otherwise; the words are one text.
        {"say", {"through"}, "say through en-gb"},
        {"say", {"--lang", "en-us", "tough", "love"}, "say tough love en-us"},
        {"say", {"żółw", "--lang=pl", "--wav", "x.wav"}, "say żółw pl wav x.wav"},
        {"say", {"--lang=en", "--", "--help"}, "say --help en-gb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " " + testing::PrintToString(c.arguments));
        const auto parsed = parse_companion_command(c.name, c.arguments);
        // An unknown command would give an empty optional; the assertion stops the test before
        // *parsed is used on one.
        ASSERT_TRUE(parsed);
        // The error text is the variant's second alternative. It is read only when the assertion
        // fails, so std::get<1> does not throw for a row that holds an order.
        ASSERT_TRUE(std::holds_alternative<CompanionOrder>(*parsed)) << std::get<1>(*parsed);
        EXPECT_EQ(described(std::get<CompanionOrder>(*parsed)), c.order);
    }
    // A name that is no companion command is not a mistake at this level: the result is empty,
    // with no message, and the caller can tell the two apart.
    EXPECT_FALSE(parse_companion_command("quiz", {}));
}

// An option no command knows is reported before one that only this command lacks: with --skip-bad
// and --frobnicate, export names the second. Numbers must lie within their limits, 0 to 100000 for
// --new, 1 to 365 for --days and 0.70 to 0.97 for --retention, and the message quotes the value as
// typed. So 0,9 fails for its comma, and nan fails too. --voice refuses the plain en that --lang
// accepts. A file named words.index selects dictd, which export cannot write.
TEST(CompanionCommands, MistakesAreExplainedAsTheOptionsOnesAre) {
    const struct {
        std::string name;
        Words arguments;
        std::string error;
    } cases[] = {
        {"export", {}, "export potrzebuje nazwy słownika i co najwyżej nazwy pliku"},
        {"export", {"A", "b", "c"}, "export potrzebuje nazwy słownika i co najwyżej nazwy pliku"},
        {"export", {"A", "--skip-bad"}, "export nie zna opcji --skip-bad"},
        {"export", {"A", "words.index"}, "export zapisuje tylko formaty csv, tsv, ssv i excel"},
        {"export", {"A", "--format=dictd"}, "export zapisuje tylko formaty csv, tsv, ssv i excel"},
        {"export", {"A", "--format=xlsx"}, "nieznany format xlsx"},
        {"import", {"words.tsv"}, "import potrzebuje nazwy pliku i nazwy słownika"},
        {"import", {"words.tsv", "A", "--format=xml"}, "nieznany format xml"},
        {"import",
         {"-", "A", "--format", "dictd"},
         "słownik dictd czyta się z pliku .index, nie ze standardowego wejścia"},
        {"check", {"A", "B"}, "check sprawdza jeden słownik albo wszystkie"},
        {"check", {"--skip-bad"}, "check nie ma opcji"},
        {"check", {"--format=csv"}, "check nie ma opcji"},
        // An option's mistake comes first, and reads as at the start of the command line.
        {"export", {"--skip-bad", "--frobnicate"}, "nieznana opcja „--frobnicate”"},
        {"import", {"words.tsv", "A", "--format"}, "opcja „--format” wymaga nazwy formatu"},
        // Control bytes never reach the terminal from a message.
        {"check", {"--\x1b]2;x\a"}, "nieznana opcja „--?]2;x?”"},
        {"import", {"a", "A", "--format=\x1b[2J"}, "nieznany format ?[2J"},
        {"learn", {"A", "B"}, "learn uczy jednego słownika"},
        {"learn",
         {"--new", "dużo"},
         "--new potrzebuje liczby nowych kart od 0 do 100000, nie dużo"},
        {"learn", {"--new=-1"}, "--new potrzebuje liczby nowych kart od 0 do 100000, nie -1"},
        {"learn", {"--direction=up"}, "--direction to en, pl albo both, nie up"},
        {"learn", {"--order=often"}, "--order to common, file albo random, nie often"},
        {"learn",
         {"--retention=0.98"},
         "--retention potrzebuje retencji od 0.70 do 0.97, nie 0.98"},
        {"learn", {"--retention=0,9"}, "--retention potrzebuje retencji od 0.70 do 0.97, nie 0,9"},
        {"learn", {"--retention=nan"}, "--retention potrzebuje retencji od 0.70 do 0.97, nie nan"},
        {"learn", {"--retention"}, "opcja „--retention” wymaga retencji"},
        {"stats", {"--retention=0.9"}, "stats nie zna opcji --retention"},
        {"import",
         {"a", "A", "--common", "15"},
         "--common to poziom list częstych słów: 10, 20, 35, 40, 50, 55, 60, 70, 80 albo 95, nie "
         "15"},
        {"stats", {"--days=0"}, "--days potrzebuje liczby dni od 1 do 365, nie 0"},
        {"stats", {"--format", "csv"}, "stats zna tylko format tsv"},
        {"stats", {"--new=3"}, "stats nie zna opcji --new"},
        {"learn", {"--format=csv"}, "learn nie zna opcji --format"},
        {"learn", {"--new"}, "opcja „--new” wymaga liczby"},
        {"cards", {"--new=3"}, "cards nie zna opcji --new"},
        {"cards", {"A", "B"}, "cards wypisuje jeden słownik albo wszystkie"},
        {"export", {"A", "--direction=en"}, "export nie zna opcji --direction"},
        {"optimize", {"A", "B"}, "optimize bierze jeden słownik albo wszystkie"},
        {"optimize", {"--days=30"}, "optimize nie zna opcji --days"},
        {"say", {}, "say potrzebuje tekstu do powiedzenia"},
        {"say", {"--lang=pl"}, "say potrzebuje tekstu do powiedzenia"},
        {"say", {"hej", "--lang", "de"}, "--lang to en, en-gb, en-us albo pl, nie de"},
        {"say", {"hej", "--wav="}, "opcja „--wav” wymaga nazwy pliku"},
        {"say", {"hej", "--wav"}, "opcja „--wav” wymaga nazwy pliku"},
        {"say", {"hej", "--format=csv"}, "say nie zna opcji --format"},
        {"learn", {"--lang=pl"}, "learn nie zna opcji --lang"},
        {"learn", {"--sound=yes"}, "--sound to on albo off, nie yes"},
        {"learn", {"--sound"}, "opcja „--sound” wymaga wartości on albo off"},
        {"learn", {"--voice", "pl"}, "--voice to en-gb albo en-us, nie pl"},
        {"learn", {"--voice=en"}, "--voice to en-gb albo en-us, nie en"},
        {"say", {"hej", "--voice=en-us"}, "say nie zna opcji --voice"},
        {"check", {"--sound=off"}, "check nie ma opcji"},
        {"check", {"--wav=x.wav"}, "check nie ma opcji"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " " + testing::PrintToString(c.arguments));
        const auto parsed = parse_companion_command(c.name, c.arguments);
        // Mistakes still give a value, because the command's name is known; only the alternative
        // held inside differs from the table above.
        ASSERT_TRUE(parsed);
        ASSERT_TRUE(std::holds_alternative<std::string>(*parsed));
        EXPECT_EQ(std::get<std::string>(*parsed), c.error);
    }
}

}  // namespace
