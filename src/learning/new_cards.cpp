/*
 * Gathers the cards that add offers in a map sorted by key, and hands out the batch through take.
 * With a limit, the map holds up to four times that many cards, and once it is full a card with a
 * lower key pushes out the last one through drop_last. words_ mirrors kept_: a word is in it while
 * one of its cards is kept, and it holds their keys, so the two must change together. take comes
 * once, after the last add.
 */
#include "learning/new_cards.hpp"

#include <iterator>
#include <set>
#include <utility>

#include "learning/seeded_draws.hpp"

namespace learning {
namespace {

// Look-alikes give way to the cards among this many times the limit behind them.
constexpr std::size_t look_ahead = 4;

// The first four letters of a card's word, by which look-alikes are told; nothing for a
// shorter word, which has none.
std::string_view look_alike_prefix(std::string_view word) {
    constexpr std::size_t letters = 4;
    return word.size() < letters ? std::string_view() : word.substr(0, letters);
}

}  // namespace

// The name and the rank are not copied: both must outlive this object.
NewCards::NewCards(std::string_view dictionary, std::optional<std::size_t> limit,
                   const NewCardRank& rank)
    : dictionary_(dictionary),
      limit_(limit),
      room_(limit ? std::optional<std::size_t>(*limit * look_ahead) : std::nullopt),
      rank_(rank),
      shuffle_seed_(card_fuzz_seed(dictionary)) {}

void NewCards::add(const EntryWord& entry, const std::string& word, Direction direction,
                   int direction_order, std::optional<int>& rank) {
    auto known = words_.find(word);
    if (known != words_.end() && known->second.cards[direction_slot(direction)]) {
        // A further entry of a word joins the card already kept, rather than making a second one.
        kept_[*known->second.cards[direction_slot(direction)]].entries.push_back(entry.start);
        return;
    }
    if (room_ && *room_ == 0) return;
    const bool full = room_ && kept_.size() >= *room_;
    // Without a rank, a word met now comes after every card kept.
    if (full && !rank_ && known == words_.end()) return;
    if (known == words_.end() && !rank) rank = rank_ ? rank_(entry.english) : 0;
    // The draw hangs on the dictionary's name and the word alone, so words added to the file leave
    // the shuffled order of the others as it was.
    const std::uint64_t draw =
        !rank_ ? 0 : SeededDraws(shuffle_seed_ ^ card_fuzz_seed(word)).next();
    const Key key = known != words_.end() ? Key{known->second.rank, known->second.draw,
                                                known->second.position, direction_order}
                                          : Key{*rank, draw, next_position_, direction_order};
    if (full && !(key < kept_.rbegin()->first)) return;
    if (known == words_.end()) ++next_position_;
    StudyCard card{std::string(entry.english),
                   direction,
                   {entry.start},
                   Card{},
                   card_seed(dictionary_, word, direction),
                   -1};
    kept_.emplace(key, std::move(card));
    Word& kept =
        words_.try_emplace(word, Word{std::get<0>(key), std::get<1>(key), std::get<2>(key), {}})
            .first->second;
    kept.cards[direction_slot(direction)] = key;
    // When the map was full, the new card's key was below the last one, so the card dropped here
    // is never the new one.
    if (room_ && kept_.size() > *room_) drop_last();
}

std::vector<StudyCard> NewCards::take() {
    std::vector<StudyCard> chosen;
    if (!limit_) {
        for (auto& [key, card] : kept_) chosen.push_back(std::move(card));
        return chosen;
    }
    std::vector<StudyCard> look_alikes;
    std::map<std::string, std::string, std::less<>> word_of_prefix;
    for (auto& [key, card] : kept_) {
        const std::string word = card_word(card.english);
        const std::string_view prefix = look_alike_prefix(word);
        // The first word met with a prefix owns it, and its other direction passes too. With a
        // limit of 2, contract, contrast, river become contract, river, contrast, and the cut
        // below leaves contract and river.
        const auto [taken, first] = word_of_prefix.try_emplace(std::string(prefix), word);
        if (prefix.empty() || first || taken->second == word) {
            chosen.push_back(std::move(card));
        } else {
            look_alikes.push_back(std::move(card));
        }
    }
    std::move(look_alikes.begin(), look_alikes.end(), std::back_inserter(chosen));
    if (chosen.size() > *limit_) chosen.resize(*limit_);
    return chosen;
}

void NewCards::drop_last() {
    const auto last = std::prev(kept_.end());
    const std::string word = card_word(last->second.english);
    // card_word must give the same word that add was called with, or at throws.
    Word& kept = words_.at(word);
    kept.cards[direction_slot(last->second.direction)].reset();
    if (!kept.cards[0] && !kept.cards[1]) words_.erase(word);
    kept_.erase(last);
}

}  // namespace learning
