/*
 * Turns a companion command's name and raw words into a typed order, then runs it. A table maps
 * the name to an order function; command_words first sorts the words into operands and option
 * values without regard to the command, and the order function then refuses options that are not
 * its own, checks the values and fills in the order. These steps return either a result or a
 * message in a variant, so the first mistake ends the parse. Running visits the finished order
 * with the matching carry_out overload, so no work starts before the whole line has been accepted.
 */
#include "shell/companion_commands.hpp"

#include <algorithm>
#include <charconv>
#include <vector>

#include "console/command_text.hpp"
#include "console/meanings.hpp"
#include "platform/speech.hpp"
#include "shell/command_line.hpp"
#include "storage/common_words.hpp"

namespace {

// A companion command's words: the options it was given, and the others.
struct CommandWords {
    // The words left once options and their values are taken out, in the order given.
    std::vector<std::string> operands;
    // Here and in the optional fields below, empty means the option was not given. A value given
    // as nothing, as in "--format=", is a present empty string, which the order functions have to
    // judge.
    std::optional<std::string> format;
    bool skip_bad = false;
    std::optional<std::string> new_cards;
    std::optional<std::string> direction;
    std::optional<std::string> days;
    std::optional<std::string> common;
    std::optional<std::string> order;
    std::optional<std::string> lang;
    std::optional<std::string> wav;
    std::optional<std::string> sound;
    std::optional<std::string> voice;
    std::optional<std::string> retention;

    // Every option, and whether it was given.
    std::vector<std::pair<bool, std::string_view>> options() const {
        // A new option needs a row here as well as a field. Without the row, beyond() and
        // has_options() cannot see it, and a command that has no such option would accept it in
        // silence.
        return {
            {format.has_value(), "--format"}, {skip_bad, "--skip-bad"},
            {new_cards.has_value(), "--new"}, {direction.has_value(), "--direction"},
            {days.has_value(), "--days"},     {common.has_value(), "--common"},
            {order.has_value(), "--order"},   {lang.has_value(), "--lang"},
            {wav.has_value(), "--wav"},       {sound.has_value(), "--sound"},
            {voice.has_value(), "--voice"},   {retention.has_value(), "--retention"},
        };
    }

    // The options given that `command` has none of: a message naming the first, or nothing.
    std::optional<std::string> beyond(std::string_view command,
                                      std::initializer_list<std::string_view> known) const {
        const auto allowed = [&](std::string_view option) {
            return std::find(known.begin(), known.end(), option) != known.end();
        };
        // The order of this list, not the order typed, decides which option is named: "export a
        // --days 3 --skip-bad" complains of --skip-bad.
        for (const auto& [is_given, option] : options()) {
            if (is_given && !allowed(option)) {
                return std::string(command) + " nie zna opcji " + std::string(option);
            }
        }
        return std::nullopt;
    }

    bool has_options() const {
        const auto all = options();
        return std::any_of(all.begin(), all.end(), [](const auto& option) { return option.first; });
    }
};

// The options that take a value, and where it goes.
const struct {
    std::string_view name;
    // A pointer to member, so one loop can store into whichever field belongs to the option found.
    std::optional<std::string> CommandWords::*value;
    std::string_view what;  // what a missing value is, in the message
} valued_options[] = {
    {"--format", &CommandWords::format, "nazwy formatu"},
    {"--new", &CommandWords::new_cards, "liczby"},
    {"--direction", &CommandWords::direction, "kierunku"},
    {"--days", &CommandWords::days, "liczby dni"},
    {"--common", &CommandWords::common, "poziomu"},
    {"--order", &CommandWords::order, "kolejności"},
    {"--lang", &CommandWords::lang, "języka"},
    {"--wav", &CommandWords::wav, "nazwy pliku"},
    {"--sound", &CommandWords::sound, "wartości on albo off"},
    {"--voice", &CommandWords::voice, "nazwy głosu"},
    {"--retention", &CommandWords::retention, "retencji"},
};

using Parsed = std::variant<CompanionOrder, std::string>;

// Sorts the words without knowing which command they are for. When an option is repeated the last
// value wins. The result is a message if an option is unknown or its value is missing.
std::variant<CommandWords, std::string> command_words(const std::vector<std::string>& arguments) {
    CommandWords words;
    bool options_end = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        // It takes two dashes to make an option here, so "-x" is an operand. After "--" the words
        // are operands whatever they begin with.
        if (options_end || word == "-" || !word.starts_with("--")) {
            words.operands.push_back(word);
        } else if (word == "--") {
            options_end = true;
        } else if (word == "--skip-bad") {
            words.skip_bad = true;
        } else {
            bool known = false;
            for (const auto& option : valued_options) {
                // With "=" attached, the prefix test cannot confuse a longer name with a shorter
                // one: "--newer=3" does not match "--new".
                const std::string joined = std::string(option.name) + "=";
                if (word == option.name) {
                    // Only the end of the words counts as a missing value. In "--new --sound" the
                    // text "--sound" becomes the value of --new, and learn later refuses it as a
                    // number.
                    if (i + 1 == arguments.size()) return missing_value_message(word, option.what);
                    words.*option.value = arguments[++i];
                } else if (word.starts_with(joined)) {
                    // The value runs from the first "=" to the end of the word, so "--wav=a=b"
                    // names the file a=b.
                    words.*option.value = word.substr(joined.size());
                } else {
                    // Goes on to the next row of the option table; the two lines below run after a
                    // match alone.
                    continue;
                }
                known = true;
                break;
            }
            if (!known) return unknown_option_message(word);
        }
    }
    return words;
}

bool ends_with_ignoring_case(std::string_view text, std::string_view ending) {
    // The size test must come first: for a shorter text the unsigned subtraction would wrap around
    // and substr would throw.
    return text.size() >= ending.size() &&
           same_text_ignoring_case(text.substr(text.size() - ending.size()), ending);
}

// The formats --format names.
const struct {
    std::string_view name;
    FileFormat format;
} format_names[] = {
    {"tsv", FileFormat::tsv},     {"csv", FileFormat::csv},     {"ssv", FileFormat::ssv},
    {"excel", FileFormat::excel}, {"dictd", FileFormat::dictd},
};

// The format --format names: nothing when it is not given, a message for a name it does not
// know.
std::variant<std::optional<FileFormat>, std::string> given_format(const CommandWords& words) {
    // The two layers of the result keep three cases apart: a message is a mistake, an empty
    // optional leaves the choice to the caller, and a filled one is the user's choice.
    if (!words.format) return std::nullopt;
    for (const auto& known : format_names) {
        // The names match exactly, so "CSV" in capitals is unknown, although a file's ending is
        // compared without regard to case.
        if (known.name == *words.format) return known.format;
    }
    return "nieznany format " + printable_word(*words.format);
}

Parsed export_order(const CommandWords& words) {
    if (const auto beyond = words.beyond("export", {"--format"})) return *beyond;
    if (words.operands.empty() || words.operands.size() > 2) {
        return "export potrzebuje nazwy słownika i co najwyżej nazwy pliku";
    }
    // A missing file name becomes "-", which has no known ending and so gets TSV below unless
    // --format says otherwise.
    const std::string file = words.operands.size() == 2 ? words.operands[1] : "-";
    auto given = given_format(words);
    if (auto* mistake = std::get_if<std::string>(&given)) return std::move(*mistake);
    // Without --format the file's name decides: CSV for ".csv", else TSV.
    const FileFormat format =
        std::get<0>(given).value_or(ends_with_ignoring_case(file, ".csv")     ? FileFormat::csv
                                    : ends_with_ignoring_case(file, ".index") ? FileFormat::dictd
                                                                              : FileFormat::tsv);
    // Checked after the format is settled, because dictd can come from --format or from a ".index"
    // name. An explicit format overrides the name, so "export a b.index --format csv" passes.
    if (format == FileFormat::dictd) return "export zapisuje tylko formaty csv, tsv, ssv i excel";
    return ExportOrder{.dictionary = words.operands[0], .file = file, .format = format};
}

Parsed import_order(const CommandWords& words) {
    if (const auto beyond = words.beyond("import", {"--format", "--skip-bad", "--common"})) {
        return *beyond;
    }
    if (words.operands.size() != 2) return "import potrzebuje nazwy pliku i nazwy słownika";
    const std::string& file = words.operands[0];
    auto given = given_format(words);
    if (auto* mistake = std::get_if<std::string>(&given)) return std::move(*mistake);
    // Without --format a ".index" file is a dictd dictionary; the rows of any other file say
    // their separator themselves.
    std::optional<FileFormat> format = std::get<0>(given);
    if (!format && ends_with_ignoring_case(file, ".index")) format = FileFormat::dictd;
    // "-" does not end in ".index", so the two meet here just when --format dictd was given.
    if (file == "-" && format == FileFormat::dictd) {
        return "słownik dictd czyta się z pliku .index, nie ze standardowego wejścia";
    }
    std::optional<int> common_level;
    if (words.common) {
        // The level is compared as text, so it must be written exactly as std::to_string writes
        // it: "35" matches, while "035" and "+35" do not.
        const auto level =
            std::find_if(std::begin(common_levels), std::end(common_levels),
                         [&](int known) { return std::to_string(known) == *words.common; });
        if (level == std::end(common_levels)) {
            return "--common to poziom list częstych słów: 10, 20, 35, 40, 50, 55, 60, 70, 80 "
                   "albo 95, nie " +
                   printable_word(*words.common);
        }
        common_level = *level;
    }
    // An empty format or common_level is passed on as empty, so the import can tell "not given"
    // from a chosen value.
    return ImportOrder{.file = file,
                       .dictionary = words.operands[1],
                       .format = format,
                       .skip_bad = words.skip_bad,
                       .common_level = common_level};
}

Parsed check_order(const CommandWords& words) {
    if (words.has_options()) {
        return "check nie ma opcji";
    }
    if (words.operands.size() > 1) return "check sprawdza jeden słownik albo wszystkie";
    // Without an operand the order keeps its default dictionary field; the other commands with an
    // optional dictionary do the same.
    CheckOrder order;
    if (!words.operands.empty()) order.dictionary = words.operands[0];
    return order;
}

// Starts from a default LearnOrder and lets the options given replace single fields. The checks
// run in the order written here, so of two bad values the one checked first is reported, whichever
// was typed first.
Parsed learn_order(const CommandWords& words) {
    if (const auto beyond = words.beyond(
            "learn", {"--new", "--direction", "--order", "--sound", "--voice", "--retention"})) {
        return *beyond;
    }
    if (words.operands.size() > 1) return "learn uczy jednego słownika";
    learning::LearnOrder order;
    if (!words.operands.empty()) order.dictionary = words.operands[0];
    if (words.new_cards) {
        const std::string& text = *words.new_cards;
        std::size_t count = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
        // The three tests on the parse cover different input: the error code catches text without
        // a number, "-1" (the type is unsigned) and numbers too large for the type, while the end
        // pointer catches trailing text such as "20x". The limit itself, 100000, is accepted.
        if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
            count > 100000) {
            return "--new potrzebuje liczby nowych kart od 0 do 100000, nie " +
                   printable_word(text);
        }
        order.new_cards = count;
    }
    // "both" is accepted without an assignment, which leaves the order's default directions in
    // place.
    if (words.direction) {
        using learning::Direction;
        if (*words.direction == "en") {
            order.directions = {Direction::english};
        } else if (*words.direction == "pl") {
            order.directions = {Direction::polish};
        } else if (*words.direction != "both") {
            return "--direction to en, pl albo both, nie " + printable_word(*words.direction);
        }
    }
    if (words.order) {
        using learning::NewCardOrder;
        if (*words.order == "common") {
            order.order = NewCardOrder::common;
        } else if (*words.order == "file") {
            order.order = NewCardOrder::file;
        } else if (*words.order == "random") {
            order.order = NewCardOrder::random;
        } else {
            return "--order to common, file albo random, nie " + printable_word(*words.order);
        }
    }
    if (words.sound) {
        if (*words.sound != "on" && *words.sound != "off") {
            return "--sound to on albo off, nie " + printable_word(*words.sound);
        }
        // The value is known to be "on" or "off" by now, so a failed comparison means "off".
        order.sound = *words.sound == "on";
    }
    if (words.voice) {
        const auto voice = platform::voice_with_code(*words.voice);
        // A code can be known and still be wrong here: the option chooses the voice for English,
        // so the Polish one is refused with the same message.
        if (!voice || *voice == platform::Voice::polish) {
            return "--voice to en-gb albo en-us, nie " + printable_word(*words.voice);
        }
        order.english_voice = *voice;
    }
    if (words.retention) {
        const std::string& text = *words.retention;
        double retention = 0;
        // The fixed format takes no exponent: "9e-1" stops at the "e" and the end test below
        // refuses it. A decimal comma, as in "0,9", stops the number in the same way.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), retention,
                                                  std::chars_format::fixed);
        if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
            !learning::valid_retention(retention)) {
            return "--retention potrzebuje retencji od 0.70 do 0.97, nie " + printable_word(text);
        }
        order.retention = retention;
    }
    return order;
}

Parsed cards_order(const CommandWords& words) {
    // An empty list of known options makes beyond() refuse whichever option was given, and name
    // it.
    if (const auto beyond = words.beyond("cards", {})) return *beyond;
    if (words.operands.size() > 1) return "cards wypisuje jeden słownik albo wszystkie";
    learning::CardsOrder order;
    if (!words.operands.empty()) order.dictionary = words.operands[0];
    return order;
}

Parsed optimize_order(const CommandWords& words) {
    if (const auto beyond = words.beyond("optimize", {})) return *beyond;
    // Counted before the operand is used, so a second dictionary is an error and is not quietly
    // dropped.
    if (words.operands.size() > 1) return "optimize bierze jeden słownik albo wszystkie";
    learning::OptimizeOrder order;
    if (!words.operands.empty()) order.dictionary = words.operands[0];
    return order;
}

Parsed stats_order(const CommandWords& words) {
    if (const auto beyond = words.beyond("stats", {"--days", "--format"})) return *beyond;
    if (words.operands.size() > 1) return "stats pokazuje jeden słownik albo wszystkie";
    learning::StatsOrder order;
    if (!words.operands.empty()) order.dictionary = words.operands[0];
    if (words.days) {
        const std::string& text = *words.days;
        int days = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), days);
        // The type is signed, so "-5" parses as a number and it is the lower bound that refuses
        // it. Both ends, 1 and 365, are accepted.
        if (text.empty() || error != std::errc{} || end != text.data() + text.size() || days < 1 ||
            days > 365) {
            return "--days potrzebuje liczby dni od 1 do 365, nie " + printable_word(text);
        }
        order.days = days;
    }
    if (words.format) {
        // given_format is not used because its names are for dictionary files: "csv" is a known
        // format there but must be refused here.
        if (*words.format != "tsv") return "stats zna tylko format tsv";
        order.tsv = true;
    }
    return order;
}

Parsed say_order(const CommandWords& words) {
    if (const auto beyond = words.beyond("say", {"--lang", "--wav"})) return *beyond;
    if (words.operands.empty()) return "say potrzebuje tekstu do powiedzenia";
    SayOrder order;
    for (const auto& operand : words.operands) {
        // The space goes in front of a word once there is text, so unquoted words are joined as
        // typed: "say good morning" gives "good morning", with no space at either end.
        if (!order.text.empty()) order.text += ' ';
        order.text += operand;
    }
    if (words.lang) {
        const auto voice = voice_named(*words.lang);
        if (!voice) return "--lang to en, en-gb, en-us albo pl, nie " + printable_word(*words.lang);
        order.voice = *voice;
    }
    if (words.wav) {
        // Both "--wav=" and "--wav" followed by an empty word get past command_words as a present
        // empty string, so the empty name has to be caught here.
        if (words.wav->empty()) return missing_value_message("--wav", "nazwy pliku");
        order.wav = *words.wav;
    }
    return order;
}

// Pairs a name with the function that builds its order. A new command with its own order type
// needs a row here, an alternative in CompanionOrder and a carry_out overload; std::visit does not
// compile if an alternative has no overload to go to.
const struct {
    std::string_view name;
    Parsed (*order)(const CommandWords&);
} companion_commands[] = {
    {"export", export_order},     {"import", import_order}, {"check", check_order},
    {"learn", learn_order},       {"cards", cards_order},   {"stats", stats_order},
    {"optimize", optimize_order}, {"say", say_order},
};

// The overloads let the order's type alone pick the work. Their result is true when the work was
// done, and run_companion_command turns it into the exit status.
bool carry_out(const ExportOrder& order, std::ostream& out, std::ostream& err) {
    return export_words(order, out, err);
}
bool carry_out(const ImportOrder& order, std::ostream& out, std::ostream& err) {
    return import_words(order, out, err);
}
bool carry_out(const CheckOrder& order, std::ostream& out, std::ostream& err) {
    return check_dictionaries(order, out, err);
}
// The output stream is unnamed because learning::learn is given just the one for errors.
bool carry_out(const learning::LearnOrder& order, std::ostream&, std::ostream& err) {
    return learning::learn(order, err);
}
bool carry_out(const learning::CardsOrder& order, std::ostream& out, std::ostream& err) {
    return learning::list_cards(order, out, err);
}
bool carry_out(const learning::StatsOrder& order, std::ostream& out, std::ostream& err) {
    return learning::show_stats(order, out, err);
}
bool carry_out(const learning::OptimizeOrder& order, std::ostream& out, std::ostream& err) {
    return learning::optimize(order, out, err);
}
bool carry_out(const SayOrder& order, std::ostream& out, std::ostream& err) {
    return say_text(order, out, err);
}

}  // namespace

std::optional<Parsed> parse_companion_command(std::string_view name,
                                              const std::vector<std::string>& arguments) {
    for (const auto& command : companion_commands) {
        if (command.name != name) continue;
        auto words = command_words(arguments);
        // Mistakes in the words come before the command's own checks: "check a b --foo" reports
        // the unknown option, not the second dictionary.
        if (auto* mistake = std::get_if<std::string>(&words)) return Parsed(std::move(*mistake));
        return command.order(std::get<CommandWords>(words));
    }
    // Reached before any argument has been looked at, so an unknown command is not blamed for its
    // options.
    return std::nullopt;
}

std::optional<int> run_companion_command(std::string_view name,
                                         const std::vector<std::string>& arguments,
                                         std::ostream& out, std::ostream& err) {
    const auto parsed = parse_companion_command(name, arguments);
    // Nothing is written for an unknown name; the caller reports it.
    if (!parsed) return std::nullopt;
    if (const auto* mistake = std::get_if<std::string>(&*parsed)) {
        return report_usage_error(err, *mistake);
    }
    // The generic lambda is compiled once for each alternative, which is how the right carry_out
    // is chosen.
    const bool done = std::visit([&](const auto& order) { return carry_out(order, out, err); },
                                 std::get<CompanionOrder>(*parsed));
    // Flushed after a failure too, so output written before it still goes out ahead of the return.
    out.flush();
    return done ? exit_success : exit_failure;
}
