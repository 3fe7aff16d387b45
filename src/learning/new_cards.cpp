#include "learning/new_cards.hpp"

#include <iterator>
#include <utility>

namespace learning {

NewCards::NewCards(std::string_view dictionary, std::optional<std::size_t> limit,
                   const NewCardRank& rank)
    : dictionary_(dictionary), limit_(limit), rank_(rank) {}

void NewCards::add(const EntryWord& entry, const std::string& word, Direction direction,
                   int direction_order, std::optional<int>& rank) {
    auto known = words_.find(word);
    if (known != words_.end() && known->second.cards[direction_slot(direction)]) {
        chosen_[*known->second.cards[direction_slot(direction)]].entries.push_back(entry.start);
        return;
    }
    if (limit_ && *limit_ == 0) return;
    const bool full = limit_ && chosen_.size() >= *limit_;
    // Without a rank, a word met now comes after every card kept.
    if (full && !rank_ && known == words_.end()) return;
    if (known == words_.end() && !rank) rank = rank_ ? rank_(entry.english) : 0;
    const Key key = known != words_.end()
                        ? Key{known->second.rank, known->second.position, direction_order}
                        : Key{*rank, next_position_, direction_order};
    if (full && !(key < chosen_.rbegin()->first)) return;
    if (known == words_.end()) ++next_position_;
    StudyCard card{std::string(entry.english),
                   direction,
                   {entry.start},
                   Card{},
                   card_seed(dictionary_, word, direction),
                   -1};
    chosen_.emplace(key, std::move(card));
    Word& kept =
        words_.try_emplace(word, Word{std::get<0>(key), std::get<1>(key), {}}).first->second;
    kept.cards[direction_slot(direction)] = key;
    if (limit_ && chosen_.size() > *limit_) drop_last();
}

std::vector<StudyCard> NewCards::take() {
    std::vector<StudyCard> cards;
    for (auto& [key, card] : chosen_) cards.push_back(std::move(card));
    return cards;
}

void NewCards::drop_last() {
    const auto last = std::prev(chosen_.end());
    const std::string word = card_word(last->second.english);
    Word& kept = words_.at(word);
    kept.cards[direction_slot(last->second.direction)].reset();
    if (!kept.cards[0] && !kept.cards[1]) words_.erase(word);
    chosen_.erase(last);
}

}  // namespace learning
