/*
 * Runs the export, import and check commands. run_companion_command picks one by name, parses its
 * arguments and returns its exit status; results, the findings of a check among them, go to `out`
 * and failures to `err`. An import settles its target, reads the incoming entries, compares them
 * with those already present and only then writes the dictionary as one whole new file. Helpers
 * that fail report the reason themselves, so their callers just return a failure status.
 */
#include "exchange/companion.hpp"

#include <set>
#include <utility>
#include <vector>

#include "console/meanings.hpp"
#include "exchange/dictd.hpp"
#include "exchange/dictionaries.hpp"
#include "exchange/entry_cells.hpp"
#include "exchange/rows.hpp"
#include "platform/cp852.hpp"
#include "platform/files.hpp"
#include "platform/standard_input.hpp"
#include "storage/backups.hpp"
#include "storage/catalogue_file.hpp"
#include "storage/dictionary_file.hpp"
#include "storage/user_dictionaries.hpp"

namespace exchange {
namespace {

constexpr int success = 0;
// Also the status of a check that finds a fault; wrong_arguments comes only from usage_error.
constexpr int failure = 1;
constexpr int wrong_arguments = 2;

enum class InputFormat { tsv, csv, dictd };

struct Arguments {
    std::vector<std::string> words;
    // Kept as typed; format_of decides later whether it names a known format.
    std::optional<std::string> format;
    bool skip_bad = false;
    std::string fault;  // what is wrong with the arguments; empty when nothing
};

// Words and options may come in any order. A lone "-" is a word, and so is everything after "--",
// which lets a file name begin with two dashes. Parsing stops at the first fault, and of two
// --format options the later one holds.
Arguments parse_arguments(const std::vector<std::string>& args) {
    Arguments parsed;
    bool options_end = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (options_end || arg == "-" || !arg.starts_with("--")) {
            parsed.words.push_back(arg);
        } else if (arg == "--") {
            options_end = true;
        } else if (arg == "--skip-bad") {
            parsed.skip_bad = true;
        } else if (arg == "--format") {
            if (i + 1 == args.size()) {
                parsed.fault = "po --format brak nazwy formatu";
                return parsed;
            }
            // The next argument is taken whatever it looks like: "--format --skip-bad" makes
            // "--skip-bad" the format name and does not set skip_bad.
            parsed.format = args[++i];
        } else if (arg.starts_with("--format=")) {
            parsed.format = arg.substr(std::string_view("--format=").size());
        } else {
            parsed.fault = "nieznana opcja " + arg;
            return parsed;
        }
    }
    return parsed;
}

int usage_error(std::ostream& err, const std::string& fault) {
    err << "trelvik: " << fault << "\nSpróbuj „trelvik --help”.\n";
    return wrong_arguments;
}

int fail(std::ostream& err, const std::string& message) {
    err << "trelvik: " << message << "\n";
    return failure;
}

bool ends_with_ignoring_case(std::string_view text, std::string_view ending) {
    // The length is compared first, because the subtraction would wrap around for a text shorter
    // than the ending.
    return text.size() >= ending.size() &&
           same_text_ignoring_case(text.substr(text.size() - ending.size()), ending);
}

// The format a file is read or written in: the --format option, else by its name.
std::optional<InputFormat> format_of(const Arguments& arguments, std::string_view file) {
    if (arguments.format) {
        if (*arguments.format == "csv") return InputFormat::csv;
        if (*arguments.format == "tsv") return InputFormat::tsv;
        if (*arguments.format == "dictd") return InputFormat::dictd;
        // An unknown --format does not fall back on the file name; callers turn the empty result
        // into a usage error.
        return std::nullopt;
    }
    if (ends_with_ignoring_case(file, ".csv")) return InputFormat::csv;
    if (ends_with_ignoring_case(file, ".index")) return InputFormat::dictd;
    // Every other name counts as tsv, "-" for the standard streams included.
    return InputFormat::tsv;
}

// Maps everything but csv to tsv. Neither caller passes dictd: export refuses it, and import has
// read it another way before it gets to rows.
Format row_format(InputFormat format) {
    return format == InputFormat::csv ? Format::csv : Format::tsv;
}

// Reads *contents.damage, so it may be called only when damage is set.
std::string damage_message(const std::string& path, const Contents& contents) {
    return shown(path) + " jest uszkodzony od bajtu " + std::to_string(*contents.damage) + ": " +
           contents.damage_reason;
}

int export_command(const Arguments& arguments, std::ostream& out, std::ostream& err) {
    if (arguments.skip_bad) return usage_error(err, "export nie zna opcji --skip-bad");
    if (arguments.words.empty() || arguments.words.size() > 2) {
        return usage_error(err, "export potrzebuje nazwy słownika i co najwyżej nazwy pliku");
    }
    const std::string file = arguments.words.size() == 2 ? arguments.words[1] : "-";
    const auto format = format_of(arguments, file);
    // A target whose name ends in ".index" is refused here too, as format_of takes it for dictd
    // even without --format.
    if (!format || *format == InputFormat::dictd) {
        return usage_error(err, "export zapisuje tylko formaty csv i tsv");
    }
    const auto dictionary = find_dictionary(arguments.words[0]);
    if (!dictionary) return fail(err, "nie ma słownika „" + arguments.words[0] + "”");

    const Contents contents = read_dictionary(dictionary->path);
    // A built-in dictionary without a file counts as empty and gives an empty export; a user
    // dictionary must have its file.
    if (!contents.exists && !dictionary->built_in()) {
        return fail(err, "plik " + shown(dictionary->path) + " nie istnieje");
    }
    // The whole text is built in memory first, so the target file is replaced in a single call.
    std::string text;
    for (const auto& entry : contents.entries) {
        text += format_row(cells_of_entry(entry.polish, entry.english), row_format(*format));
    }
    if (file == "-") {
        out << text;
    } else {
        const auto path = code_page_text(file);
        if (!path) return fail(err, "nazwa pliku " + file + " ma znak spoza strony kodowej 852");
        if (!platform::replace_file(*path, text))
            return fail(err, "nie można zapisać pliku " + file);
        out << "Wyeksportowano wpisy: " << contents.entries.size() << "\n";
    }
    // Tested after the writing, so the entries ahead of the damage are still exported while the
    // status tells that the export is incomplete.
    if (contents.damage) {
        return fail(err, damage_message(dictionary->path, contents) +
                             "; wyeksportowano tylko wpisy sprzed uszkodzenia");
    }
    return success;
}

// The entries a file of rows gives; every refused row is reported on `err`.
struct ReadRows {
    std::vector<NewEntry> entries;
    std::size_t refused = 0;
};

ReadRows entries_of_rows(std::string_view text, Format format, std::ostream& err) {
    ReadRows result;
    for (const auto& row : parse_rows(text, format)) {
        // Starts as the parser's refusal and is overwritten when the row had no fault. Rows the
        // parser rejects and rows whose cells make no entry thus meet in one branch, which reports
        // both with their line number.
        std::variant<NewEntry, Refusal> entry = Refusal{row.fault};
        if (row.fault.empty()) entry = entry_from_cells(row.cells);
        if (const auto* refusal = std::get_if<Refusal>(&entry)) {
            err << "Wiersz " << row.line << ": " << refusal->reason << "\n";
            ++result.refused;
        } else {
            result.entries.push_back(std::get<NewEntry>(std::move(entry)));
        }
    }
    return result;
}

// The entries a file brings and how many of its rows or headwords were skipped; nothing when
// the file cannot be read, or rows were refused without --skip-bad (reported on `err`).
struct Incoming {
    std::vector<NewEntry> entries;
    std::size_t skipped = 0;
};

std::optional<Incoming> incoming_entries(const Arguments& arguments, InputFormat format,
                                         const std::string& file, const std::string& path,
                                         std::ostream& err) {
    if (format == InputFormat::dictd) {
        auto definitions = read_dictd(path);
        if (const auto* fault = std::get_if<std::string>(&definitions)) {
            fail(err, *fault);
            return std::nullopt;
        }
        DictdEntries read = dictd_entries(std::get<0>(definitions));
        // Headwords left out of a dictd file are only counted; they do not need --skip-bad as
        // refused rows do.
        return Incoming{std::move(read.entries), read.skipped};
    }
    const auto text = file == "-" ? platform::read_standard_input() : platform::read_file(path);
    if (!text) {
        fail(err, "nie można odczytać pliku " + file);
        return std::nullopt;
    }
    ReadRows read = entries_of_rows(*text, row_format(format), err);
    // All rows have been parsed by now, so the user sees every refused row in one run before the
    // import gives up.
    if (read.refused > 0 && !arguments.skip_bad) {
        fail(err, "nic nie zaimportowano; odrzucone wiersze: " + std::to_string(read.refused) +
                      " (--skip-bad importuje pozostałe)");
        return std::nullopt;
    }
    return Incoming{std::move(read.entries), read.refused};
}

// Replaces a listed dictionary's file with `bytes`, its old file copied to BAK first. False,
// with the files as they were and the failure reported on `err`, when a step fails.
bool replace_dictionary(const Dictionary& dictionary, const Contents& contents,
                        const std::string& bytes, std::ostream& err) {
    // A dictionary that is listed but has no file yet has nothing to copy, and goes straight to
    // the writing.
    if (contents.exists) {
        platform::make_folder("BAK");
        platform::FileError error = platform::FileError::none;
        // Whatever came of make_folder, only Backup::copied lets the old file be replaced; every
        // other outcome ends here with the file still in place.
        if (back_up_dictionary(dictionary.path.c_str(), error) != Backup::copied) {
            fail(err, "nie można zrobić kopii zapasowej " + shown(dictionary.path) +
                          " w BAK; nic nie zaimportowano");
            return false;
        }
    }
    if (!platform::replace_file(dictionary.path, bytes)) {
        fail(err, "nie można zapisać pliku " + shown(dictionary.path) + "; nic nie zaimportowano");
        return false;
    }
    return true;
}

// Makes a new user dictionary holding `bytes` and lists it, all or nothing, as the dictionary
// menu creates one. False, with nothing made and the failure reported on `err`, when it fails.
bool create_user_dictionary(const Dictionary& dictionary, const std::string& bytes,
                            std::ostream& err) {
    // The folder has to be there before create_dictionary makes a file in it.
    platform::make_folder("Moje");
    switch (create_dictionary(dictionary.path, bytes)) {
        case Creation::created:
            return true;
        case Creation::taken:
            fail(err, "plik " + shown(dictionary.path) + " już istnieje; nic nie zaimportowano");
            return false;
        case Creation::file_failed:
            fail(err,
                 "nie można utworzyć pliku " + shown(dictionary.path) + "; nic nie zaimportowano");
            return false;
        case Creation::catalogue_failed:
            fail(err, "nie można dopisać słownika do FileList.ini; nic nie zaimportowano");
            return false;
    }
    // Each case above returns, so this is met only by a value without a case, which counts as a
    // failure.
    return false;
}

// The user dictionary an import goes to when its name is not listed. A file of that name
// that a killed import or creation left unlisted is listed first, as the next start of the
// program would list it, and the import goes on into it. Nothing, reported on `err`, when the
// name is taken by anything else or the catalogue cannot be read.
std::optional<Dictionary> unlisted_target(const Dictionary& dictionary, const std::string& name,
                                          std::ostream& err) {
    switch (check_new_dictionary(dictionary.path)) {
        case NewDictionary::free:
            return dictionary;
        case NewDictionary::no_catalogue:
            fail(err, "nie można odczytać FileList.ini; nic nie zaimportowano");
            return std::nullopt;
        case NewDictionary::taken:
            break;
    }
    // Only a taken path gets here. Finishing the interrupted changes may list the file, so the
    // name is looked up a second time; if it is found, the caller goes on with that dictionary and
    // its present entries instead of an empty one.
    finish_interrupted_changes();
    if (auto found = find_dictionary(name)) return found;
    fail(err, "plik " + shown(dictionary.path) +
                  " już istnieje, a nie jest słownikiem z listy; nic nie zaimportowano");
    return std::nullopt;
}

int import_command(const Arguments& arguments, std::ostream& out, std::ostream& err) {
    if (arguments.words.size() != 2) {
        return usage_error(err, "import potrzebuje nazwy pliku i nazwy słownika");
    }
    const std::string& file = arguments.words[0];
    const std::string& name = arguments.words[1];
    const auto format = format_of(arguments, file);
    if (!format) return usage_error(err, "nieznany format " + *arguments.format);
    if (file == "-" && *format == InputFormat::dictd) {
        return usage_error(err,
                           "słownik dictd czyta się z pliku .index, nie ze standardowego wejścia");
    }
    // "-" is passed through as it is: incoming_entries looks at `file` and reads standard input
    // without using the path.
    const auto path = file == "-" ? std::optional<std::string>("-") : code_page_text(file);
    if (!path) return fail(err, "nazwa pliku " + file + " ma znak spoza strony kodowej 852");

    std::optional<Dictionary> dictionary = find_dictionary(name);
    if (!dictionary) {
        // Gives only a candidate, or a text that says why the name is refused; the file itself is
        // made by create_user_dictionary at the end.
        auto created = new_user_dictionary(name);
        if (const auto* refusal = std::get_if<std::string>(&created)) return fail(err, *refusal);
        dictionary = std::get<Dictionary>(std::move(created));
    }
    // The rows are read, and refused, before anything on disk is touched.
    auto incoming = incoming_entries(arguments, *format, file, *path, err);
    if (!incoming) return failure;
    // Has to follow the reading of the rows, because unlisted_target may finish interrupted
    // changes on disk, which a refused import must not do.
    if (!dictionary->listed) {
        dictionary = unlisted_target(*dictionary, name, err);
        if (!dictionary) return failure;
    }
    // A dictionary still unlisted here is a new one, so it starts from empty Contents: no entries
    // to compare with and no old bytes to keep.
    const Contents contents = dictionary->listed ? read_dictionary(dictionary->path) : Contents{};
    // The known entries end at the damage, so duplicates behind it could not be recognised, and
    // the new entries would be appended behind the damaged bytes.
    if (contents.damage) {
        return fail(err, damage_message(dictionary->path, contents) +
                             "; nic nie zaimportowano (sprawdź: trelvik check)");
    }

    // Entries the dictionary holds already, or that came earlier in the file, are skipped.
    std::set<std::pair<std::string, std::string>> present;
    for (const auto& entry : contents.entries) present.emplace(entry.english, entry.polish);
    std::vector<EntryTexts> added;
    for (const auto& entry : incoming->entries) {
        // emplace tests and records in one step. When a file brings the same new pair twice, the
        // first is added and the second skipped, giving 1 imported and 1 skipped.
        if (!present.emplace(entry.english, entry.polish).second) {
            ++incoming->skipped;
            continue;
        }
        added.push_back({entry.polish, entry.english});
    }
    const std::size_t imported = added.size();
    // With nothing new this step is left out: no backup is made, no file is written and a new
    // dictionary is not created, yet the command succeeds.
    if (imported > 0) {
        // The old bytes are kept unchanged in front. dictionary_bytes is given their length, which
        // is where its own first byte will stand: position 300 behind a file of 300 bytes.
        const std::string bytes = contents.bytes + dictionary_bytes(added, contents.bytes.size());
        const bool stored = dictionary->listed
                                ? replace_dictionary(*dictionary, contents, bytes, err)
                                : create_user_dictionary(*dictionary, bytes, err);
        if (!stored) return failure;
    }
    out << "Zaimportowano " << imported << " wpisów, pominięto " << incoming->skipped << "\n";
    return success;
}

// Checks one dictionary; true when it is sound.
bool check_dictionary(const Dictionary& dictionary, std::ostream& out) {
    const std::string name = shown(dictionary.path);
    // Applies to paths that come from the catalogue; one that is not usable is reported without
    // its file being read.
    if (!dictionary.built_in() && !usable_dictionary_path(dictionary.path)) {
        out << name << ": ten wiersz FileList.ini nie wskazuje słownika w folderze Moje\n";
        return false;
    }
    const Contents contents = read_dictionary(dictionary.path);
    if (!contents.exists) {
        out << name
            << (dictionary.built_in() ? ": brak pliku, słownik jest pusty\n" : ": brak pliku\n");
        // A missing file is a fault for a user dictionary only.
        return dictionary.built_in();
    }
    bool sound = true;
    // Goes on after a faulty entry, so that one run names them all; entries are numbered from 1 in
    // the output.
    for (std::size_t i = 0; i < contents.entries.size(); ++i) {
        const Wpis& entry = contents.entries[i];
        // What the listing would say against the entry.
        const std::string_view fault = entry_fault_words(entry_status(entry.polish, entry.english));
        if (!fault.empty()) {
            out << name << ": wpis " << i + 1 << " (bajt " << entry.start
                << "): " << platform::utf8_from_cp852(fault) << "\n";
            sound = false;
        }
    }
    // Tested after the entries, so faults ahead of the damage are listed first. The entry count
    // names the last entry that could be read before it.
    if (contents.damage) {
        out << damage_message(dictionary.path, contents) << " (za wpisem "
            << contents.entries.size() << ")\n";
        return false;
    }
    if (sound) out << name << ": w porządku, wpisy: " << contents.entries.size() << "\n";
    return sound;
}

int check_command(const Arguments& arguments, std::ostream& out, std::ostream& err) {
    // Any --format is refused, a known one too, since check reads only dictionaries.
    if (arguments.skip_bad || arguments.format) return usage_error(err, "check nie ma opcji");
    if (arguments.words.size() > 1)
        return usage_error(err, "check sprawdza jeden słownik albo wszystkie");
    std::vector<Dictionary> dictionaries;
    if (arguments.words.empty()) {
        dictionaries = known_dictionaries();
    } else if (auto found = find_dictionary(arguments.words[0])) {
        dictionaries.push_back(std::move(*found));
    } else {
        return fail(err, "nie ma słownika „" + arguments.words[0] + "”");
    }
    bool sound = true;
    // check_dictionary stands to the left of && so that it runs for every dictionary; with the
    // operands swapped, the first unsound one would keep the rest from being checked.
    for (const auto& dictionary : dictionaries) sound = check_dictionary(dictionary, out) && sound;
    return sound ? success : failure;
}

}  // namespace
}  // namespace exchange

std::optional<int> run_companion_command(std::string_view name,
                                         const std::vector<std::string>& args, std::ostream& out,
                                         std::ostream& err) {
    using namespace exchange;
    int (*command)(const Arguments&, std::ostream&, std::ostream&) = nullptr;
    if (name == "export") command = export_command;
    if (name == "import") command = import_command;
    if (name == "check") command = check_command;
    // An empty result tells the caller that the name is none of these commands. It is settled
    // before the arguments are parsed, so their faults are not reported for a foreign name.
    if (command == nullptr) return std::nullopt;
    const Arguments arguments = parse_arguments(args);
    if (!arguments.fault.empty()) return usage_error(err, arguments.fault);
    const int status = command(arguments, out, err);
    // Pushes the buffered output out before the status is returned, whether the command succeeded
    // or failed.
    out.flush();
    return status;
}
