/*
 * Folds the word that identifies a card and builds the key its fuzz seed comes from.
 */
#include "learning/card_word.hpp"

#include "console/letters.hpp"
#include "learning/fsrs.hpp"

namespace learning {

std::string card_word(std::string_view english) {
    std::string word(english);
    small_ascii_letters(word);
    return word;
}

std::uint64_t card_seed(std::string_view dictionary, std::string_view word, Direction direction) {
    std::string key(dictionary);
    // Tabs part the fields, so that "ab" with "c" and "a" with "bc" give different keys.
    key += '\t';
    key += word;
    key += '\t';
    key += direction_name(direction);
    return card_fuzz_seed(key);
}

}  // namespace learning
