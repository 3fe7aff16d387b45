// The choice of the new cards a dictionary gives: the cards never answered, in the order they
// are to be met, and no more of them than asked for.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "learning/card_word.hpp"
#include "learning/cards.hpp"

namespace learning {

// The new cards a dictionary gives, the first `limit` of them in the order of their words'
// rank (lowest first), of their words' first entries, and of the directions asked. Cards met
// once the limit is reached are kept only when they come earlier than the last one kept.
class NewCards {
  public:
    NewCards(std::string_view dictionary, std::optional<std::size_t> limit,
             const NewCardRank& rank);

    // Offers the card of `entry` (whose word is `word`) in `direction`, the `direction_order`th
    // direction asked. `rank` is the rank of the word, asked of the caller's rank once an entry
    // needs it, and kept for its other direction.
    void add(const EntryWord& entry, const std::string& word, Direction direction,
             int direction_order, std::optional<int>& rank);

    // The cards kept, in their order.
    std::vector<StudyCard> take();

  private:
    using Key = std::tuple<int, std::uint64_t, int>;  // rank, the word's place, direction
    struct Word {
        int rank;
        std::uint64_t position;
        std::array<std::optional<Key>, direction_count> cards;
    };

    void drop_last();

    std::string_view dictionary_;
    std::optional<std::size_t> limit_;
    const NewCardRank& rank_;
    std::map<Key, StudyCard> chosen_;
    WordMap<Word> words_;  // the words of the cards kept
    std::uint64_t next_position_ = 0;
};

}  // namespace learning
