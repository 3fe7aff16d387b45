#include "learning/cards.hpp"

#include <array>
#include <iterator>

#include "console/letters.hpp"
#include "learning/new_cards.hpp"

namespace learning {
namespace {

// The learner's day of a moment. Answers come in time order, and the offset from UTC changes
// only at a change of summer time, so it is asked once for each quarter of an hour.
class DayCounter {
  public:
    explicit DayCounter(const UtcOffset& utc_offset) : utc_offset_(utc_offset) {}
    std::int64_t day(std::int64_t time_ms) {
        constexpr std::int64_t quarter_ms = 15 * 60 * 1000;
        const std::int64_t quarter = time_ms / quarter_ms;
        if (quarter != quarter_) {
            quarter_ = quarter;
            offset_ = utc_offset_(time_ms);
        }
        return learner_day(time_ms, offset_);
    }

  private:
    const UtcOffset& utc_offset_;
    std::int64_t quarter_ = -1;
    std::int64_t offset_ = 0;
};

}  // namespace

DictionaryCards dictionary_cards(const History& history,
                                 const std::function<std::optional<EntryWord>()>& next_entry,
                                 const std::vector<Direction>& directions,
                                 std::optional<std::size_t> new_cards,
                                 const SchedulerSettings& settings, const UtcOffset& utc_offset,
                                 const AnswerVisit& visit, const NewCardRank& rank) {
    constexpr int none = -1;
    using Slots = std::array<int, direction_count>;
    // The history's words, each with its cards by direction, and the study card each became.
    WordMap<Slots> answered;
    answered.reserve(history.words.size());
    for (std::size_t card = 0; card < history.words.size(); ++card) {
        const auto [at, added] = answered.try_emplace(history.words[card], Slots{none, none});
        at->second[direction_slot(history.directions[card])] = static_cast<int>(card);
    }
    std::vector<int> study_card(history.words.size(), none);

    DictionaryCards result;
    // Room for every card at once: a vector that grows keeps its old and new blocks at once.
    result.cards.reserve(history.words.size() + new_cards.value_or(0));
    NewCards fresh(history.dictionary, new_cards, rank);
    std::string word;
    while (const std::optional<EntryWord> entry = next_entry()) {
        word.assign(entry->english);
        small_ascii_letters(word);
        const auto known = answered.find(word);
        std::optional<int> word_rank;
        for (std::size_t order = 0; order < directions.size(); ++order) {
            const Direction direction = directions[order];
            const int card =
                known != answered.end() ? known->second[direction_slot(direction)] : none;
            if (card == none) {
                fresh.add(*entry, word, direction, static_cast<int>(order), word_rank);
                continue;
            }
            int& at = study_card[static_cast<std::size_t>(card)];
            if (at == none) {
                at = static_cast<int>(result.cards.size());
                result.cards.push_back({std::string(entry->english),
                                        direction,
                                        {},
                                        Card{},
                                        card_seed(history.dictionary, word, direction),
                                        -1});
            }
            result.cards[static_cast<std::size_t>(at)].entries.push_back(entry->start);
        }
    }

    // The cards' states, replayed in time order. Unless the visitor asks for intervals, only a
    // card's last answer sets its interval and due date; those before it are replayed without.
    std::vector<std::uint32_t> answers_left(history.words.size(), 0);
    for (const Replayed& answer : history.answers) ++answers_left[answer.card];
    DayCounter days(utc_offset);
    for (const Replayed& answer : history.answers) {
        const int at = study_card[answer.card];
        if (at == none) {
            ++result.answers_to_missing_words;
            continue;
        }
        StudyCard& card = result.cards[static_cast<std::size_t>(at)];
        const Review review{answer.time_ms, days.day(answer.time_ms), answer.rating};
        if (visit.see) visit.see(static_cast<std::size_t>(at), card.state, review);
        if (card.state.state == CardState::fresh) {
            card.first_answer_ms = answer.time_ms;
            card.first_answer_day = review.day;
        }
        const bool last = --answers_left[answer.card] == 0;
        card.state = last || visit.intervals
                         ? review_card(card.state, review, settings, card.seed)
                         : review_card_unscheduled(card.state, review, settings);
        ++result.answers_replayed;
    }
    result.answered = result.cards.size();
    std::vector<StudyCard> chosen = fresh.take();
    std::move(chosen.begin(), chosen.end(), std::back_inserter(result.cards));
    return result;
}

}  // namespace learning
