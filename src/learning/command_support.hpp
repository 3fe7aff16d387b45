// What the commands that report on learning (cards, stats) share: the dictionaries they read,
// their entries walked one at a time for dictionary_cards (a dictionary may be large, so it is
// never held whole), and what they say of logs that could not be read.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "learning/cards.hpp"
#include "platform/files.hpp"
#include "storage/dictionary_file.hpp"
#include "storage/dictionary_names.hpp"

namespace learning {

// The dictionaries a command names: the one given (nothing when there is no such dictionary),
// or without a name A, B and every usable catalogue line.
std::optional<std::vector<Dictionary>> named_dictionaries(const std::optional<std::string>& name);

// The entries of the dictionary at `path`, in file order. A file that cannot be opened, or
// lacks the header, holds none; the walk stops at the first damaged record.
class DictionaryEntries {
  public:
    explicit DictionaryEntries(const std::string& path);
    DictionaryEntries(const DictionaryEntries&) = delete;
    DictionaryEntries& operator=(const DictionaryEntries&) = delete;

    // The next entry, or nothing at the end. Its word lives until the next call.
    std::optional<EntryWord> next();
    // The same, the whole record: null at the end.
    const ParsedRecord* next_record();
    // The file the entries are read from, when it could be opened.
    std::optional<platform::FileStamp> stamp() const;

  private:
    std::optional<platform::File> file_;
    std::optional<EntryWalk> walk_;
    ParsedRecord record_;
};

// Says on `err` how many logs could not be read and how many lines were skipped, if any.
void say_log_faults(const Histories& histories, std::ostream& err);

}  // namespace learning
