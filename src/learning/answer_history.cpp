#include "learning/answer_history.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "console/letters.hpp"
#include "learning/card_word.hpp"
#include "platform/cp852.hpp"

namespace learning {
namespace {

// The cards of one dictionary's history by their word and direction, as they are met.
class HistoryBuilder {
  public:
    explicit HistoryBuilder(std::string_view dictionary) { history_.dictionary = dictionary; }

    void add(const AnswerView& answer) {
        if (!read_word(answer.english)) {
            ++history_.unstorable_words;
            return;
        }
        auto found = cards_of_word_.find(word_);
        if (found == cards_of_word_.end()) {
            found = cards_of_word_.emplace(word_, CardsOfWord{no_card, no_card}).first;
        }
        std::uint32_t& card = found->second[direction_slot(answer.direction)];
        if (card == no_card) {
            card = static_cast<std::uint32_t>(history_.words.size());
            history_.words.push_back(word_);
            history_.directions.push_back(answer.direction);
        }
        history_.answers.push_back({answer.time_ms, card, answer.rating});
    }

    // Keeps a correction until every answer has been read: the answer it names may come
    // later, in another log.
    void correct(const CorrectionView& correction) {
        if (!read_word(correction.english)) return;
        corrections_.push_back({correction.time_ms, correction.answer_time_ms, word_,
                                correction.direction, correction.rating});
    }

    // Puts the answers in time order (those of one millisecond in log order) and applies the
    // corrections.
    History finish(const LogsRead& read) {
        history_.counts = read.counts;
        history_.cut_logs = read.cut_logs;
        history_.unreadable_logs = read.unreadable;
        std::stable_sort(
            history_.answers.begin(), history_.answers.end(),
            [](const Replayed& a, const Replayed& b) { return a.time_ms < b.time_ms; });
        apply_corrections();
        return std::move(history_);
    }

    History& history() { return history_; }

  private:
    static constexpr std::uint32_t no_card = 0xFFFFFFFF;
    using CardsOfWord = std::array<std::uint32_t, direction_count>;  // by direction

    // A log's English word (UTF-8) as a card's word, into word_; false when code page 852
    // lacks a letter of it.
    bool read_word(std::string_view english) {
        if (!platform::cp852_from_utf8_exactly(english, word_)) return false;
        small_ascii_letters(word_);
        return true;
    }

    // A correction of the answers to a card given at `answer_time_ms`: their new rating, or
    // nothing when they are withdrawn.
    struct Corrected {
        std::int64_t time_ms;
        std::int64_t answer_time_ms;
        std::string word;
        Direction direction;
        std::optional<Rating> rating;
    };

    // The card of a word in a direction, when an answer made it.
    std::optional<std::uint32_t> card_of(const std::string& word, Direction direction) const {
        const auto found = cards_of_word_.find(word);
        if (found == cards_of_word_.end()) return std::nullopt;
        const std::uint32_t card = found->second[direction_slot(direction)];
        if (card == no_card) return std::nullopt;
        return card;
    }

    // Applies the corrections, in the order they were made, to the answers they name (every
    // answer of that card at that time: a log copied under a second name holds it twice).
    // A withdrawn answer stays withdrawn.
    void apply_corrections() {
        std::stable_sort(
            corrections_.begin(), corrections_.end(),
            [](const Corrected& a, const Corrected& b) { return a.time_ms < b.time_ms; });
        std::vector<bool> withdrawn(history_.answers.size(), false);
        for (const Corrected& correction : corrections_) {
            const std::optional<std::uint32_t> card =
                card_of(correction.word, correction.direction);
            if (!card) continue;
            const auto at = std::lower_bound(
                history_.answers.begin(), history_.answers.end(), correction.answer_time_ms,
                [](const Replayed& answer, std::int64_t time) { return answer.time_ms < time; });
            for (auto answer = at;
                 answer != history_.answers.end() && answer->time_ms == correction.answer_time_ms;
                 ++answer) {
                if (answer->card != *card) continue;
                if (correction.rating) {
                    answer->rating = *correction.rating;
                } else {
                    withdrawn[static_cast<std::size_t>(answer - history_.answers.begin())] = true;
                }
            }
        }
        std::size_t kept = 0;
        for (std::size_t i = 0; i < history_.answers.size(); ++i) {
            if (withdrawn[i]) continue;
            history_.answers[kept++] = history_.answers[i];
        }
        history_.withdrawn = history_.answers.size() - kept;
        history_.answers.resize(kept);
        if (history_.withdrawn > 0) drop_cards_never_answered();
    }

    // Leaves out the cards all of whose answers were withdrawn: they are new again.
    void drop_cards_never_answered() {
        std::vector<std::uint32_t> renumbered(history_.words.size(), no_card);
        for (const Replayed& answer : history_.answers) renumbered[answer.card] = 0;
        std::uint32_t cards = 0;
        for (std::size_t card = 0; card < renumbered.size(); ++card) {
            if (renumbered[card] == no_card) continue;
            renumbered[card] = cards;
            if (cards != card) {
                history_.words[cards] = std::move(history_.words[card]);
                history_.directions[cards] = history_.directions[card];
            }
            ++cards;
        }
        history_.words.resize(cards);
        history_.directions.resize(cards);
        for (Replayed& answer : history_.answers) answer.card = renumbered[answer.card];
    }

    History history_;
    WordMap<CardsOfWord> cards_of_word_;  // the cards' words
    std::string word_;                    // the word of the answer in hand
    std::vector<Corrected> corrections_;
};

}  // namespace

History history_of(std::string_view dictionary, const LogSource& logs) {
    HistoryBuilder builder(dictionary);
    const LogsRead read = logs(ReviewVisit(
        [&](const AnswerView& answer) {
            if (answer.dictionary == dictionary) {
                builder.add(answer);
            } else {
                ++builder.history().other_dictionaries;
            }
        },
        [&](const CorrectionView& correction) {
            if (correction.dictionary == dictionary) builder.correct(correction);
        }));
    return builder.finish(read);
}

History history_of(std::string_view dictionary, const std::vector<std::string_view>& logs) {
    return history_of(dictionary, logs_of_texts(logs));
}

Histories histories_of(const LogSource& logs) {
    WordMap<HistoryBuilder> builders;
    const auto builder_of = [&](std::string_view dictionary) -> HistoryBuilder& {
        auto found = builders.find(dictionary);
        if (found == builders.end()) {
            found = builders.emplace(dictionary, HistoryBuilder(dictionary)).first;
        }
        return found->second;
    };
    const LogsRead read = logs(
        ReviewVisit([&](const AnswerView& answer) { builder_of(answer.dictionary).add(answer); },
                    [&](const CorrectionView& correction) {
                        builder_of(correction.dictionary).correct(correction);
                    }));
    Histories histories{{}, read.counts, read.cut_logs, read.unreadable};
    for (auto& [name, builder] : builders) {
        histories.by_dictionary.emplace(name, builder.finish(read));
    }
    return histories;
}

}  // namespace learning
