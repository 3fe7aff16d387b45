/*
 * Finds the dictionaries a command works on, reads their entries from the file one by one, and
 * builds the scheduler's settings from the weights file. Only an unknown dictionary name stops a
 * caller; a dictionary file that cannot be used simply gives no entries, and trouble with the
 * weights or the logs becomes a Polish message on the error stream.
 */
#include "learning/command_support.hpp"

#include "console/command_text.hpp"
#include "console/plural.hpp"
#include "storage/catalogue_file.hpp"

namespace learning {

std::optional<std::vector<Dictionary>> named_dictionaries(const std::optional<std::string>& name,
                                                          std::ostream& err) {
    if (name) {
        auto dictionary = find_dictionary(*name);
        if (!dictionary) {
            report_failure(err, missing_dictionary_message(*name));
            return std::nullopt;
        }
        return std::vector<Dictionary>{*dictionary};
    }
    std::vector<Dictionary> all;
    for (auto& dictionary : known_dictionaries()) {
        // Built-in dictionaries are taken without a test of their path; the others must have a
        // usable one.
        if (dictionary.built_in() || usable_dictionary_path(dictionary.path)) {
            all.push_back(std::move(dictionary));
        }
    }
    return all;
}

DictionaryEntries::DictionaryEntries(const std::string& path)
    : file_(platform::File::open(path, platform::File::Mode::read)) {
    std::string header(dictionary_header.size(), '\0');
    // The walk starts only behind a full, matching header. Otherwise walk_ stays empty and the
    // entries end at once; stamp() still tells whether the file could be opened.
    if (file_ && file_->read_at(0, header.data(), header.size()) == header.size() &&
        header == dictionary_header) {
        walk_.emplace(*file_);
    }
}

std::optional<EntryWord> DictionaryEntries::next() {
    const ParsedRecord* record = next_record();
    if (!record) return std::nullopt;
    return EntryWord{record->start, record->english};
}

// Shares its walk and its record with next(), so a call to either moves both on and overwrites
// what the last one gave. Whatever is not an entry, be it the end or damage, comes out as null.
const ParsedRecord* DictionaryEntries::next_record() {
    if (!walk_ || walk_->next(record_) != EntryRead::entry) return nullptr;
    return &record_;
}

std::optional<platform::FileStamp> DictionaryEntries::stamp() const {
    if (!file_) return std::nullopt;
    return file_->stamp();
}

std::optional<std::string> weights_file_fault(const WeightsFileRead& read) {
    switch (read.state) {
        case WeightsFileRead::State::missing:
        case WeightsFileRead::State::read:
            return std::nullopt;
        case WeightsFileRead::State::damaged:
            // A bad line of 0 means that no line can be named, and the bracket is left out.
            return weights_file_path() + " jest uszkodzony" +
                   (read.bad_line > 0 ? " (wiersz " + std::to_string(read.bad_line) + ")" : "");
        case WeightsFileRead::State::unreadable:
            break;
    }
    return "nie można odczytać " + weights_file_path();
}

SchedulerInUse scheduler_in_use(std::ostream& err) {
    const WeightsFileRead read = read_weights_file();
    if (const auto fault = weights_file_fault(read)) {
        report_failure(err, *fault + "; zostają wagi domyślne");
    }
    // The settings come from read.choices in every state, so a missing file takes the same way as
    // one that was read, without a message.
    return {scheduler_settings(read.choices), read.choices.fitted};
}

void say_log_faults(const Histories& histories, std::ostream& err) {
    if (histories.unreadable_logs > 0) {
        // The noun stands in the genitive after "nie można odczytać", and its plural is the same
        // for 2 and for 5, so the last two forms are alike.
        err << "trelvik: nie można odczytać "
            << polish_count(histories.unreadable_logs, "dziennika powtórek", "dzienników powtórek",
                            "dzienników powtórek")
            << "\n";
    }
    if (histories.counts.bad_lines > 0) {
        err << "trelvik: pominięto "
            << polish_count(histories.counts.bad_lines, "błędny wiersz", "błędne wiersze",
                            "błędnych wierszy")
            << " dzienników powtórek\n";
    }
}

}  // namespace learning
