// What names a card: its English word as cards know it, and the seed of its interval's fuzz.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "learning/review_log.hpp"

namespace learning {

// An English word (code page 852) as cards know it: "A" to "Z" as small letters, so that the
// entries of one dictionary with the same word, in any case, are one card.
std::string card_word(std::string_view english);

// The fuzz seed of a card, from its dictionary's name (UTF-8, as the logs write it), its
// word as card_word gives it, and its direction.
std::uint64_t card_seed(std::string_view dictionary, std::string_view word, Direction direction);

// The place of a direction among a word's two cards.
constexpr std::size_t direction_count = 2;
constexpr std::size_t direction_slot(Direction direction) {
    return direction == Direction::english ? 0 : 1;
}

// A map from card words, looked up by a view of the word, so that no lookup makes a string.
struct WordHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view word) const noexcept {
        return std::hash<std::string_view>{}(word);
    }
};
template <typename Value>
using WordMap = std::unordered_map<std::string, Value, WordHash, std::equal_to<>>;

}  // namespace learning
