// What the commands that report on learning (cards, stats, optimize) share: the dictionaries
// they read, the scheduler's settings they replay with, their entries walked one at a time for
// dictionary_cards (a dictionary may be large, so it is never held whole), and what they say of
// logs and a weights file that could not be read.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "learning/cards.hpp"
#include "learning/weights_file.hpp"
#include "platform/files.hpp"
#include "storage/dictionary_file.hpp"
#include "storage/dictionary_names.hpp"

namespace learning {

// The dictionaries a command names: the one given, or without a name A, B and every usable
// catalogue line. A name that names no dictionary is said on `err`, and nothing is given.
std::optional<std::vector<Dictionary>> named_dictionaries(const std::optional<std::string>& name,
                                                          std::ostream& err);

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

// What is wrong with Nauka/fsrs.txt as read, for a "trelvik: " line: "Nauka/fsrs.txt jest
// uszkodzony (wiersz 3)" or "nie można odczytać Nauka/fsrs.txt"; nothing when it was read or
// is missing.
std::optional<std::string> weights_file_fault(const WeightsFileRead& read);

// The scheduler as the learner set it: the weights and the retention of Nauka/fsrs.txt, the
// defaults where it holds none. Every command that replays the logs schedules with these. A
// file that is damaged or cannot be read is said in one line on `err`, and the defaults used.
struct SchedulerInUse {
    SchedulerSettings settings;
    std::optional<FittedWeights> fitted;  // nothing: the default weights
};
SchedulerInUse scheduler_in_use(std::ostream& err);

// Says on `err` how many logs could not be read and how many lines were skipped, if any.
void say_log_faults(const Histories& histories, std::ostream& err);

}  // namespace learning
