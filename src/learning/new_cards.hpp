// The choice of the new cards a dictionary gives: the cards never answered, in the order a
// learner meets them, and no more of them than asked for.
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

// The new cards of a dictionary, offered entry by entry in file order. They come in the order
// of their words' rank (lowest first); words of one rank in an order shuffled by a seed made
// from the dictionary's name, the same on every device (in file order without a rank); a
// word's cards in the order of the directions asked. Of `limit` cards, a day's batch, no two
// are of look-alike words (sharing their first four letters, the case of A to Z ignored) unless
// nothing else is left: a look-alike comes after the others.
class NewCards {
  public:
    NewCards(std::string_view dictionary, std::optional<std::size_t> limit,
             const NewCardRank& rank);

    // Offers the card of `entry` (whose word is `word`) in `direction`, the `direction_order`th
    // direction asked. `rank` is the rank of the word, asked of the caller's rank once an entry
    // needs it, and kept for its other direction.
    void add(const EntryWord& entry, const std::string& word, Direction direction,
             int direction_order, std::optional<int>& rank);

    // The cards chosen, in their order (once: they are moved out).
    std::vector<StudyCard> take();

  private:
    // rank, the shuffled place of the word, its place in the file, the direction's order
    using Key = std::tuple<int, std::uint64_t, std::uint64_t, int>;
    struct Word {
        int rank;
        std::uint64_t draw;
        std::uint64_t position;
        std::array<std::optional<Key>, direction_count> cards;
    };

    void drop_last();

    std::string_view dictionary_;
    std::optional<std::size_t> limit_;
    // How many cards are kept while the entries come: more than the limit, so that look-alikes
    // can give way to the cards behind them.
    std::optional<std::size_t> room_;
    const NewCardRank& rank_;
    std::uint64_t shuffle_seed_;
    std::map<Key, StudyCard> kept_;
    WordMap<Word> words_;  // the words of the cards kept
    std::uint64_t next_position_ = 0;
};

}  // namespace learning
