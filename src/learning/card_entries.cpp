/*
 * Reads a card's entries at the starts kept with it while the open file's stamp equals the
 * remembered one. When it differs, one walk over the file replaces the starts of every card before
 * any is used. The check of shown entries compares texts instead and changes neither starts nor
 * stamp, so the next read still notices the change.
 */
#include "learning/card_entries.hpp"

#include <unordered_map>

namespace learning {

std::vector<DictionaryEntry> CardEntries::read(std::vector<StudyCard>& cards, std::size_t card) {
    auto file = platform::File::open(path_, platform::File::Mode::read);
    if (!file) return {};
    const platform::FileStamp stamp = file->stamp();
    // An unset `stamp_` differs from every stamp, so a first read without found_in() takes the
    // starts anew too.
    if (stamp != stamp_) find_again(*file, cards, stamp);
    const std::string word = card_word(cards[card].english);
    std::vector<DictionaryEntry> entries;
    for (const std::uint64_t start : cards[card].entries) {
        file->seek(start);
        DictionaryEntry entry;
        // A start that yields no entry, or one of another word, is passed over and the rest are
        // still read.
        if (read_entry(*file, entry) == EntryRead::entry && card_word(entry.english) == word) {
            entries.push_back(std::move(entry));
        }
    }
    return entries;
}

void CardEntries::find_again(platform::File& file, std::vector<StudyCard>& cards,
                             const platform::FileStamp& stamp) {
    std::unordered_map<std::string, std::vector<std::size_t>> cards_of_word;
    for (std::size_t card = 0; card < cards.size(); ++card) {
        cards[card].entries.clear();
        // Cards of both directions can share a word, so each word leads to a list.
        cards_of_word[card_word(cards[card].english)].push_back(card);
    }
    EntryWalk walk(file);
    ParsedRecord entry;
    while (walk.next(entry) == EntryRead::entry) {
        const auto found = cards_of_word.find(card_word(entry.english));
        if (found == cards_of_word.end()) continue;
        for (const std::size_t card : found->second) {
            // A card shows its word as its first entry stores it.
            if (cards[card].entries.empty()) cards[card].english = entry.english;
            cards[card].entries.push_back(entry.start);
        }
    }
    stamp_ = stamp;
}

bool CardEntries::still_there(const std::vector<DictionaryEntry>& shown) {
    auto file = platform::File::open(path_, platform::File::Mode::read);
    if (!file) return false;
    if (file->stamp() == stamp_) return true;  // the file the entries were read from
    // A record's bytes follow from its two texts, so equal texts are equal bytes.
    std::vector<bool> found(shown.size(), false);
    std::size_t missing = shown.size();
    EntryWalk walk(*file);
    ParsedRecord entry;
    while (missing > 0 && walk.next(entry) == EntryRead::entry) {
        for (std::size_t i = 0; i < shown.size(); ++i) {
            // The loop goes on after a match, so one record settles all shown entries with equal
            // texts.
            if (!found[i] && entry.english == shown[i].english && entry.polish == shown[i].polish) {
                found[i] = true;
                --missing;
            }
        }
    }
    return missing == 0;
}

}  // namespace learning
