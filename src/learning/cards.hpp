// A dictionary's cards and their replay through what the review logs say of them.
//
// A card is a dictionary, an English word and a direction. The English word is taken as the
// quiz takes it, the case of A to Z ignored, so that the entries of one dictionary with the
// same word are one card, which accepts each of their meanings. A card's state is never
// stored: it comes from replaying, in time order, the answers the logs hold for it. Answers
// to a word the dictionary no longer holds are passed over; a word never answered is a new
// card. A change of an entry that keeps its English word keeps its card.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "learning/answer_history.hpp"
#include "learning/card_word.hpp"
#include "learning/fsrs.hpp"
#include "learning/review_log.hpp"

namespace learning {

// The learner's clock: the local offset from UTC at a moment (milliseconds).
using UtcOffset = std::function<std::int64_t(std::int64_t time_ms)>;

// A card of the dictionary as a session or a report sees it.
struct StudyCard {
    std::string english;  // code page 852, as its first entry stores it
    Direction direction = Direction::english;
    std::vector<std::uint64_t> entries;  // record starts of its entries, in file order
    Card state;                          // fresh when never answered
    std::uint64_t seed = 0;
    std::int64_t first_answer_ms = -1;  // -1 when never answered
    std::int64_t first_answer_day = 0;  // the learner's day of the first answer, when answered
};

// What one entry of the dictionary gives: its record start and English word.
struct EntryWord {
    std::uint64_t start;
    std::string_view english;  // code page 852
};

// The cards of a dictionary whose entries come from `next_entry` (nothing at their end), in
// the directions `directions`: first every card the history answered that the dictionary
// still holds, in file order of its first entry, then up to `new_cards` cards never
// answered (all of them when new_cards is nothing), chosen and ordered as new_cards.hpp says:
// by `rank`, shuffled within a rank, look-alikes spread apart, a word's cards in the order of
// `directions`. Each card is replayed through all its answers, the learner's days told by
// `utc_offset`.
struct DictionaryCards {
    std::vector<StudyCard> cards;
    std::size_t answered = 0;  // cards[0, answered) were answered, the rest are new
    std::uint64_t answers_replayed = 0;
    std::uint64_t answers_to_missing_words = 0;  // to words the dictionary no longer holds
};
// What a caller sees of the answers replayed, in time order: for each, the card's place in
// `cards`, the card's state before the answer, and the review. That state's interval and due
// date are those its previous answer gave only when `intervals` asks for them: a card's answers
// but its last are otherwise replayed without them, which costs less.
struct AnswerVisit {
    std::function<void(std::size_t card, const Card& before, const Review& review)> see;
    bool intervals = false;
};
// The order new cards are met in: by `rank` of their English word (code page 852), lowest
// first, words of one rank shuffled by the dictionary's name; in file order without a rank.
using NewCardRank = std::function<int(std::string_view english)>;
DictionaryCards dictionary_cards(const History& history,
                                 const std::function<std::optional<EntryWord>()>& next_entry,
                                 const std::vector<Direction>& directions,
                                 std::optional<std::size_t> new_cards,
                                 const SchedulerSettings& settings, const UtcOffset& utc_offset,
                                 const AnswerVisit& visit = {}, const NewCardRank& rank = {});

}  // namespace learning
