/*
 * Moves entries between dictionaries and files of rows or dictd files, and reports on the state of
 * dictionaries. Export reads a dictionary, builds the whole output as one string and then writes
 * it. Import gathers and filters the new entries first, then settles on the target, locks it,
 * reads it, drops duplicates and stores the old bytes with the new ones behind them. That order
 * lets bad input be refused before a dictionary is touched, and leaves no gap between reading and
 * replacing one. Dictionary paths are kept in code page 852 and turned into UTF-8 for messages.
 */
#include "commands/companion.hpp"

#include <set>
#include <utility>
#include <vector>

#include "commands/dictd.hpp"
#include "commands/dictionary_contents.hpp"
#include "commands/entry_cells.hpp"
#include "console/command_text.hpp"
#include "console/meanings.hpp"
#include "console/plural.hpp"
#include "platform/cp852.hpp"
#include "platform/files.hpp"
#include "platform/lock.hpp"
#include "platform/standard_input.hpp"
#include "storage/backups.hpp"
#include "storage/catalogue_file.hpp"
#include "storage/common_words.hpp"
#include "storage/dictionary_file.hpp"
#include "storage/dictionary_names.hpp"
#include "storage/file_names.hpp"
#include "storage/rows.hpp"
#include "storage/user_dictionaries.hpp"

namespace commands {
namespace {

// How rows are written in a file format, and read back.
struct RowLayout {
    RowFormat format;
    // The defaults serve csv, ssv and tsv alike: no mark and plain LF. Only excel overrides them,
    // and only export uses these two fields.
    bool byte_order_mark = false;
    LineBreak end = LineBreak::lf;
};

// Maps a file format to its row layout. Import takes only the row format from the result, so excel
// input is parsed just as ssv is.
RowLayout row_layout(FileFormat format) {
    switch (format) {
        case FileFormat::csv:
            return {RowFormat::csv};
        case FileFormat::ssv:
            return {RowFormat::ssv};
        case FileFormat::excel:
            return {RowFormat::ssv, true, LineBreak::crlf};
        // Both leave the switch for the tsv layout below. A dictd import never gets here, because
        // incoming_entries handles it before asking for a layout.
        case FileFormat::tsv:
        case FileFormat::dictd:
            break;
    }
    return {RowFormat::tsv};
}

// "1 wpis", "2 wpisy", "5 wpisów".
std::string entries(std::size_t count) {
    return polish_count(count, "wpis", "wpisy", "wpisów");
}

// Call it only when `contents.damage` is set: the optional is dereferenced without a test, and
// each caller checks it first.
std::string damage_message(const std::string& path, const Contents& contents) {
    return platform::utf8_from_cp852(path) + " jest uszkodzony od bajtu " +
           std::to_string(*contents.damage) + ": " + contents.damage_reason;
}

// Writes the rows of one dictionary to a file or to `out`. False does not always mean that nothing
// was written: a damaged dictionary still yields the entries read from it, and the damage is
// reported afterwards.
bool export_command(const ExportOrder& order, std::ostream& out, std::ostream& err) {
    const std::string& file = order.file;
    const auto dictionary = find_dictionary(order.dictionary);
    if (!dictionary) return report_failure(err, missing_dictionary_message(order.dictionary));

    const Contents contents = read_dictionary(dictionary->path);
    // A built-in dictionary without a file counts as empty and exports no rows, while a user
    // dictionary without one is a failure. check_dictionary draws the same line.
    if (!contents.exists && !dictionary->built_in()) {
        return report_failure(
            err, "plik " + platform::utf8_from_cp852(dictionary->path) + " nie istnieje");
    }
    const RowLayout layout = row_layout(order.format);
    // The mark can stand only at the very start of the text, so it goes in before the first row
    // and is not part of format_row's work.
    std::string text(layout.byte_order_mark ? byte_order_mark : "");
    for (const auto& entry : contents.entries) {
        text += format_row(cells_of_entry(entry.polish, entry.english), layout.format, layout.end);
    }
    // Only the rows go to `out` here, with no summary line, so that the output can be piped into
    // another program or back into an import.
    if (file == "-") {
        out << text;
    } else {
        // A name with a character that code page 852 lacks is refused, not approximated, as an
        // approximated name could be that of a different file.
        const auto path = platform::cp852_from_utf8_exactly(file);
        if (!path) {
            return report_failure(
                err, "nazwa pliku " + printable_word(file) + " ma znak spoza strony kodowej 852");
        }
        if (!platform::replace_file(*path, text))
            return report_failure(err, "nie można zapisać pliku " + printable_word(file));
        out << "Wyeksportowano " << entries(contents.entries.size()) << "\n";
    }
    // Comes after the writing on purpose: what could be read is already in the file or on `out`,
    // and the false result tells the caller that it is incomplete.
    if (contents.damage) {
        return report_failure(err, damage_message(dictionary->path, contents) +
                                       "; wyeksportowano tylko wpisy sprzed uszkodzenia");
    }
    return true;
}

// The entries a file of rows gives; every refused row is reported on `err`.
struct ReadRows {
    std::vector<NewEntry> entries;
    std::size_t refused = 0;
};

// Parses all rows and sorts them into entries and refusals. It does not stop at the first bad row,
// so one run shows the user everything to be corrected; whether refusals stop the import is left
// to incoming_entries.
ReadRows entries_of_rows(std::string_view text, RowFormat format, std::ostream& err) {
    ReadRows result;
    for (const auto& row : parse_rows(text, format)) {
        // Starts as a refusal carrying the parser's fault. Only a row without a fault goes on to
        // entry_from_cells, which can still refuse it for its content, so both kinds of refusal
        // end in the same report.
        std::variant<NewEntry, Refusal> entry = Refusal{row.fault};
        if (row.fault.empty()) entry = entry_from_cells(row.cells);
        if (const auto* refusal = std::get_if<Refusal>(&entry)) {
            err << "Wiersz " << row.line << ": " << refusal->reason;
            // Names the separator that was used, since a row split at the wrong character can end
            // up without its Polish cell.
            if (refusal->no_polish) err << " (" << separator_description(format) << ")";
            err << "\n";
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
    // Starts as the count of refused rows or dictd headwords; import_command later adds the
    // duplicates to it, and the closing message gives the sum.
    std::size_t skipped = 0;
};

// Chooses between the dictd reader and the row reader. Neither touches a dictionary, so
// import_command can give up after this call with nothing to undo.
std::optional<Incoming> incoming_entries(const ImportOrder& order, const std::string& path,
                                         std::ostream& err) {
    const std::string& file = order.file;
    // Must precede the row path: dictd takes the path of an index and finds its definitions file
    // beside it, so it cannot work from a single text or standard input.
    if (order.format == FileFormat::dictd) {
        auto definitions = read_dictd(path);
        if (const auto* fault = std::get_if<std::string>(&definitions)) {
            report_failure(err, *fault);
            return std::nullopt;
        }
        DictdEntries read = dictd_entries(std::get<0>(definitions));
        return Incoming{std::move(read.entries), read.skipped};
    }
    const auto text = file == "-" ? platform::read_standard_input() : platform::read_file(path);
    if (!text) {
        report_failure(err, "nie można odczytać pliku " + printable_word(file));
        return std::nullopt;
    }
    // An explicit format wins. Without one the separator is worked out from the text itself, which
    // is why the text is read first.
    const RowFormat format = order.format ? row_layout(*order.format).format : find_format(*text);
    ReadRows read = entries_of_rows(*text, format, err);
    // Each refused row has been reported by now, so this line only sums them up. With --skip-bad
    // the count travels on in `skipped` instead.
    if (read.refused > 0 && !order.skip_bad) {
        report_failure(err, "nic nie zaimportowano; odrzucono " +
                                polish_count(read.refused, "wiersz", "wiersze", "wierszy") +
                                " (--skip-bad importuje pozostałe)");
        return std::nullopt;
    }
    return Incoming{std::move(read.entries), read.refused};
}

// Replaces a listed dictionary's file with `bytes`, its old file copied to BAK first. False,
// with the files as they were and the failure reported on `err`, when a step fails.
bool replace_dictionary(const Dictionary& dictionary, const Contents& contents,
                        const std::string& bytes, std::ostream& err) {
    // There is nothing to copy when the dictionary has no file yet, as with a built-in one never
    // written to; replace_file then creates it.
    if (contents.exists) {
        platform::make_folder(backup_folder);
        platform::FileError error = platform::FileError::none;
        // Any outcome but a finished copy ends the import, and it does so before the replacement,
        // so the old content is never overwritten without a copy in BAK.
        if (back_up_dictionary(dictionary.path.c_str(), error) != Backup::copied) {
            report_failure(err, "nie można zrobić kopii zapasowej " +
                                    platform::utf8_from_cp852(dictionary.path) +
                                    " w BAK; nic nie zaimportowano");
            return false;
        }
    }
    if (!platform::replace_file(dictionary.path, bytes)) {
        report_failure(err, "nie można zapisać pliku " +
                                platform::utf8_from_cp852(dictionary.path) +
                                "; nic nie zaimportowano");
        return false;
    }
    return true;
}

// Makes a new user dictionary holding `bytes` and lists it, all or nothing, as the dictionary
// menu creates one. False, with nothing made and the failure reported on `err`, when it fails.
bool create_user_dictionary(const Dictionary& dictionary, const std::string& bytes,
                            std::ostream& err) {
    platform::make_folder(user_folder);
    switch (create_dictionary(dictionary.path, bytes)) {
        case Creation::created:
            return true;
        // unlisted_target found the name free, but another copy of the program can have made the
        // file since then, so the creation itself has to be able to say so.
        case Creation::taken:
            report_failure(err, "plik " + platform::utf8_from_cp852(dictionary.path) +
                                    " już istnieje; nic nie zaimportowano");
            return false;
        case Creation::file_failed:
            report_failure(err, "nie można utworzyć pliku " +
                                    platform::utf8_from_cp852(dictionary.path) +
                                    "; nic nie zaimportowano");
            return false;
        case Creation::catalogue_failed:
            report_failure(err,
                           "nie można dopisać słownika do FileList.ini; nic nie zaimportowano");
            return false;
    }
    // Reached by none of the cases above; it gives the function a result for a value outside the
    // enumeration.
    return false;
}

// The user dictionary an import goes to when its name is not listed. A file of that name
// that a killed import or creation left unlisted is listed first, as the next start of the
// program would list it, and the import goes on into it. Nothing, reported on `err`, when the
// name is taken by anything else or the catalogue cannot be read.
std::optional<Dictionary> unlisted_target(const Dictionary& dictionary, const std::string& name,
                                          std::ostream& err) {
    // Three ways out: a free name is returned still unlisted, and import_command will create it;
    // an unreadable catalogue ends the import; a taken name gets one more chance below.
    switch (check_new_dictionary(dictionary.path)) {
        case NewDictionary::free:
            return dictionary;
        case NewDictionary::no_catalogue:
            report_failure(err, "nie można odczytać FileList.ini; nic nie zaimportowano");
            return std::nullopt;
        case NewDictionary::taken:
            break;
    }
    finish_interrupted_changes();
    // Looked up again by name because the line above can have listed the file. The dictionary
    // found here replaces the unlisted one, so the import then locks and reads it like any other
    // listed dictionary.
    if (auto found = find_dictionary(name)) return found;
    report_failure(err, "plik " + platform::utf8_from_cp852(dictionary.path) +
                            " już istnieje, a nie jest słownikiem z listy; nic nie zaimportowano");
    return std::nullopt;
}

// Runs the import from the cheap checks to the write: file name, target name, common words, input,
// catalogue, lock, current content, duplicates. Steps that can refuse the order come ahead of
// those that change the disk.
bool import_command(const ImportOrder& order, std::ostream& out, std::ostream& err) {
    const std::string& file = order.file;
    const std::string& name = order.dictionary;
    const auto path =
        file == "-" ? std::optional<std::string>("-") : platform::cp852_from_utf8_exactly(file);
    if (!path) {
        return report_failure(
            err, "nazwa pliku " + printable_word(file) + " ma znak spoza strony kodowej 852");
    }

    std::optional<Dictionary> dictionary = find_dictionary(name);
    if (!dictionary) {
        // Yields either the reason why the name cannot be used or a description of the dictionary
        // to come. No file is made until there is something to put in it.
        auto created = new_user_dictionary(name);
        if (const auto* refusal = std::get_if<std::string>(&created))
            return report_failure(err, *refusal);
        dictionary = std::get<Dictionary>(std::move(created));
    }
    std::optional<CommonWords> common;
    if (order.common_level) {
        // Loaded ahead of the input, so a missing word list is reported at once and not after a
        // long file has been read.
        common = CommonWords::load(*order.common_level);
        if (!common) {
            return report_failure(err,
                                  std::string(common_words_missing) + "; nic nie zaimportowano");
        }
    }
    // The rows are read, and refused, before anything on disk is touched.
    auto incoming = incoming_entries(order, *path, err);
    if (!incoming) return false;
    std::size_t uncommon = 0;
    if (common) {
        const auto rare = [&](const NewEntry& entry) { return !common->level(entry.english); };
        // remove_if moves the entries to keep to the front and returns where they end. The tail
        // behind that point must be counted before erase drops it: 10 entries with 7 kept give 3
        // uncommon.
        const auto kept = std::remove_if(incoming->entries.begin(), incoming->entries.end(), rare);
        uncommon = static_cast<std::size_t>(incoming->entries.end() - kept);
        incoming->entries.erase(kept, incoming->entries.end());
    }
    // Waits until the input has been accepted, because unlisted_target can finish interrupted
    // changes and so alter the catalogue.
    if (!dictionary->listed) {
        dictionary = unlisted_target(*dictionary, name, err);
        if (!dictionary) return false;
    }
    // Held from the read of the dictionary to its replacement, so that an entry that another
    // copy of the program adds meanwhile is not lost.
    platform::WriteLock lock;
    if (dictionary->listed) {
        switch (platform::lock_for_writing(dictionary->path, lock)) {
            case platform::LockOutcome::held:
            // A dictionary without a file has nothing to lock, yet the import goes on: the read
            // below finds no file and the store step writes a new one.
            case platform::LockOutcome::missing:
                break;
            case platform::LockOutcome::busy:
                return report_failure(
                    err, "plik " + platform::utf8_from_cp852(dictionary->path) +
                             " jest zajęty przez inną kopię programu; nic nie zaimportowano");
            case platform::LockOutcome::failed:
                return report_failure(err, "nie można zablokować pliku " +
                                               platform::utf8_from_cp852(dictionary->path) +
                                               "; nic nie zaimportowano");
        }
    }
    // An unlisted dictionary is about to be created, so it starts from empty contents: no entries
    // to compare with and no bytes to append to.
    const Contents contents = dictionary->listed ? read_dictionary(dictionary->path) : Contents{};
    // Entries are appended at the end of the old bytes, so in a damaged file they would land
    // behind the damage, where reading does not get to.
    if (contents.damage) {
        return report_failure(err, damage_message(dictionary->path, contents) +
                                       "; nic nie zaimportowano (sprawdź: trelvik check)");
    }

    // Entries the dictionary holds already, or that came earlier in the file, are skipped.
    std::set<std::pair<std::string, std::string>> present;
    for (const auto& entry : contents.entries) present.emplace(entry.english, entry.polish);
    std::vector<EntryTexts> added;
    for (const auto& entry : incoming->entries) {
        if (!present.emplace(entry.english, entry.polish).second) {
            ++incoming->skipped;
            continue;
        }
        added.push_back({entry.polish, entry.english});
    }
    const std::size_t imported = added.size();
    // With nothing new there is no backup, no rewrite and no new dictionary, but the command still
    // succeeds and reports zero.
    if (imported > 0) {
        // The old bytes are carried over unchanged and the new entries encoded to follow them,
        // which is why their length is passed along; for a new dictionary it is 0.
        const std::string bytes = contents.bytes + dictionary_bytes(added, contents.bytes.size());
        const bool stored = dictionary->listed
                                ? replace_dictionary(*dictionary, contents, bytes, err)
                                : create_user_dictionary(*dictionary, bytes, err);
        if (!stored) return false;
    }
    out << "Zaimportowano " << entries(imported) << ", pominięto " << entries(incoming->skipped);
    if (common) out << " i " << entries(uncommon) << " spoza częstych słów";
    out << "\n";
    return true;
}

// Checks one dictionary; true when it is sound.
bool check_dictionary(const Dictionary& dictionary, std::ostream& out) {
    const std::string name = platform::utf8_from_cp852(dictionary.path);
    // Tested before reading, so that a catalogue line pointing elsewhere does not make the program
    // open that file.
    if (!dictionary.built_in() && !usable_dictionary_path(dictionary.path)) {
        out << name << ": ten wiersz FileList.ini nie wskazuje słownika w folderze Moje\n";
        return false;
    }
    const Contents contents = read_dictionary(dictionary.path);
    if (!contents.exists) {
        out << name
            << (dictionary.built_in() ? ": brak pliku, słownik jest pusty\n" : ": brak pliku\n");
        return dictionary.built_in();
    }
    bool sound = true;
    for (std::size_t i = 0; i < contents.entries.size(); ++i) {
        const DictionaryEntry& entry = contents.entries[i];
        // What the listing would say against the entry.
        const std::string_view fault = entry_fault_words(entry_status(entry.polish, entry.english));
        if (!fault.empty()) {
            // Entries are numbered from 1 for the reader, so index 0 is reported as entry 1, next
            // to the byte where it starts.
            out << name << ": wpis " << i + 1 << " (bajt " << entry.start
                << "): " << platform::utf8_from_cp852(fault) << "\n";
            sound = false;
        }
    }
    // Comes after the entry faults, since the entries ahead of the damage were still read and
    // checked. With 12 of them the message places the damage behind entry 12.
    if (contents.damage) {
        out << damage_message(dictionary.path, contents) << " (za wpisem "
            << contents.entries.size() << ")\n";
        return false;
    }
    if (sound) out << name << ": w porządku, " << entries(contents.entries.size()) << "\n";
    return sound;
}

bool check_command(const CheckOrder& order, std::ostream& out, std::ostream& err) {
    std::vector<Dictionary> dictionaries;
    if (!order.dictionary) {
        dictionaries = known_dictionaries();
    } else if (auto found = find_dictionary(*order.dictionary)) {
        dictionaries.push_back(std::move(*found));
    } else {
        return report_failure(err, missing_dictionary_message(*order.dictionary));
    }
    bool sound = true;
    // The call stands to the left of `&&` so that it runs for each dictionary. The other way
    // round, the first unsound one would silence the reports on the rest.
    for (const auto& dictionary : dictionaries) sound = check_dictionary(dictionary, out) && sound;
    return sound;
}

}  // namespace
}  // namespace commands

// The commands themselves sit in an unnamed namespace and cannot be linked from outside; this
// function and the two below are their global entry points.
bool export_words(const ExportOrder& order, std::ostream& out, std::ostream& err) {
    return commands::export_command(order, out, err);
}

bool import_words(const ImportOrder& order, std::ostream& out, std::ostream& err) {
    return commands::import_command(order, out, err);
}

bool check_dictionaries(const CheckOrder& order, std::ostream& out, std::ostream& err) {
    return commands::check_command(order, out, err);
}
