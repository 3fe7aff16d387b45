// The entries a learning session asks, as the dictionary holds them now.
//
// A session's cards know their entries by where they began in the file when the session made
// them. While the file is the one they were found in, they are read there. Once another copy
// of the program has changed the dictionary (added, modified or deleted an entry), those
// places no longer hold: the entries of every card are found again by the card's word, and a
// card whose word is gone has no entries left. Before an answer is graded, the entries the
// learner was shown are looked for again by their bytes, so that no answer is ever graded or
// logged against an entry the learner did not see.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "learning/cards.hpp"
#include "platform/files.hpp"
#include "storage/dictionary_file.hpp"

namespace learning {

class CardEntries {
  public:
    explicit CardEntries(std::string path) : path_(std::move(path)) {}

    // The cards' entry starts were taken from the file as it stood at `stamp`.
    void found_in(const platform::FileStamp& stamp) { stamp_ = stamp; }

    // The entries of `cards[card]` as the dictionary holds them now, in file order: nothing
    // when the dictionary no longer holds its word or cannot be read. When the file changed
    // since the starts were taken, every card's starts are taken anew.
    std::vector<DictionaryEntry> read(std::vector<StudyCard>& cards, std::size_t card);

    // Whether every one of `shown` (entries read by read()) is still an entry of the
    // dictionary, byte for byte, wherever it stands now.
    bool still_there(const std::vector<DictionaryEntry>& shown);

  private:
    // Takes every card's entry starts anew from `file`, whose stamp is `stamp`.
    void find_again(platform::File& file, std::vector<StudyCard>& cards,
                    const platform::FileStamp& stamp);

    std::string path_;
    std::optional<platform::FileStamp> stamp_;  // the file the cards' starts were taken from
};

}  // namespace learning
