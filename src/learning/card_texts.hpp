// What a learning session reads of its dictionary: the texts of a card's entries, as they are
// shown and judged, their meanings laid out to fit the window, and the answers of every
// entry, which the answer judge weighs. Texts are code page 852.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "learning/answer_judge.hpp"
#include "learning/cards.hpp"
#include "learning/dictionary_answers.hpp"
#include "storage/dictionary_file.hpp"

namespace learning {

// What the entries of a card hold.
struct CardTexts {
    std::string english;                // as the card's first entry stores it
    std::vector<std::string> lists;     // each entry's meaning list
    std::vector<std::string> meanings;  // every meaning of the card, in order, each once
};

// The texts of `entries`, the entries of `card` as read for its question.
CardTexts texts_of(const StudyCard& card, const std::vector<DictionaryEntry>& entries);

// What the card accepts, for the answer judge.
CardAnswers answers_of(const StudyCard& card, const CardTexts& texts);

// The meanings as rows of at most 79 columns, at most `most_rows` of them: one meaning a row
// while they fit, else in columns (down, then across); when even the columns do not hold
// them all, the last place says how many are left out ("... i 7 innych").
std::vector<std::string> meaning_rows(const std::vector<std::string>& meanings,
                                      std::size_t most_rows);

// The answers of every entry of the dictionary at `path` (none when it cannot be read).
DictionaryAnswers dictionary_answers_of(const std::string& path);

}  // namespace learning
