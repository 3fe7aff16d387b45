#include "learning/cards.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <tuple>

#include "platform/cp852.hpp"

namespace learning {
namespace {

constexpr std::size_t direction_count = 2;

std::size_t slot(Direction direction) {
    return direction == Direction::english ? 0 : 1;
}

// The code page 852 form of a UTF-8 word, or nothing when the code page cannot hold it.
std::optional<std::string> code_page_word(std::string_view utf8) {
    std::string word = platform::cp852_from_utf8(utf8);
    if (platform::utf8_from_cp852(word) != utf8) return std::nullopt;
    return word;
}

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

// The new cards a dictionary gives, the first `limit` of them in the order of their words'
// rank (lowest first), of their words' first entries, and of the directions asked. Cards met
// once the limit is reached are kept only when they come earlier than the last one kept.
class NewCards {
  public:
    NewCards(std::string_view dictionary, std::optional<std::size_t> limit, const NewCardRank& rank)
        : dictionary_(dictionary), limit_(limit), rank_(rank) {}

    void add(const EntryWord& entry, const std::string& word, Direction direction,
             int direction_order) {
        auto known = words_.find(word);
        if (known != words_.end() && known->second.cards[slot(direction)]) {
            chosen_[*known->second.cards[slot(direction)]].entries.push_back(entry.start);
            return;
        }
        if (limit_ && *limit_ == 0) return;
        const Key key =
            known != words_.end()
                ? Key{known->second.rank, known->second.position, direction_order}
                : Key{rank_ ? rank_(entry.english) : 0, next_position_++, direction_order};
        if (limit_ && chosen_.size() >= *limit_ && !(key < chosen_.rbegin()->first)) return;
        StudyCard card{std::string(entry.english),
                       direction,
                       {entry.start},
                       Card{},
                       card_seed(dictionary_, word, direction),
                       -1};
        chosen_.emplace(key, std::move(card));
        Word& kept =
            words_.try_emplace(word, Word{std::get<0>(key), std::get<1>(key), {}}).first->second;
        kept.cards[slot(direction)] = key;
        if (limit_ && chosen_.size() > *limit_) drop_last();
    }

    // The cards kept, in their order.
    std::vector<StudyCard> take() {
        std::vector<StudyCard> cards;
        for (auto& [key, card] : chosen_) cards.push_back(std::move(card));
        return cards;
    }

  private:
    using Key = std::tuple<int, std::uint64_t, int>;  // rank, the word's place, direction
    struct Word {
        int rank;
        std::uint64_t position;
        std::array<std::optional<Key>, direction_count> cards;
    };

    void drop_last() {
        const auto last = std::prev(chosen_.end());
        const std::string word = card_word(last->second.english);
        Word& kept = words_.at(word);
        kept.cards[slot(last->second.direction)].reset();
        if (!kept.cards[0] && !kept.cards[1]) words_.erase(word);
        chosen_.erase(last);
    }

    std::string_view dictionary_;
    std::optional<std::size_t> limit_;
    const NewCardRank& rank_;
    std::map<Key, StudyCard> chosen_;
    std::unordered_map<std::string, Word> words_;  // the words of the cards kept
    std::uint64_t next_position_ = 0;
};

}  // namespace

std::string card_word(std::string_view english) {
    std::string word(english);
    for (char& letter : word) {
        if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
    }
    return word;
}

std::uint64_t card_seed(std::string_view dictionary, std::string_view word, Direction direction) {
    std::string key(dictionary);
    key += '\t';
    key += word;
    key += '\t';
    key += direction_name(direction);
    return card_fuzz_seed(key);
}

namespace {

// The cards of one dictionary's history by their word and direction, as they are met.
class HistoryBuilder {
  public:
    explicit HistoryBuilder(std::string_view dictionary) { history_.dictionary = dictionary; }

    void add(const AnswerView& answer) {
        const auto word = code_page_word(answer.english);
        if (!word) {
            ++history_.unstorable_words;
            return;
        }
        std::string key = card_word(*word);
        key += '\0';
        key += static_cast<char>('0' + slot(answer.direction));
        const auto [found, added] =
            cards_.try_emplace(std::move(key), static_cast<std::uint32_t>(cards_.size()));
        if (added) {
            history_.words.push_back(card_word(*word));
            history_.directions.push_back(answer.direction);
        }
        history_.answers.push_back({answer.time_ms, found->second, answer.rating});
    }

    History finish(const LogCounts& counts, std::uint64_t cut_logs) {
        history_.counts = counts;
        history_.cut_logs = cut_logs;
        std::stable_sort(
            history_.answers.begin(), history_.answers.end(),
            [](const Replayed& a, const Replayed& b) { return a.time_ms < b.time_ms; });
        return std::move(history_);
    }

    History& history() { return history_; }

  private:
    History history_;
    std::unordered_map<std::string, std::uint32_t> cards_;  // word, 0x00, direction slot
};

// Reads every log, giving each answer to `take`; the counts over all logs.
template <typename Take>
std::pair<LogCounts, std::uint64_t> read_all(const std::vector<std::string_view>& logs, Take take) {
    LogCounts all;
    std::uint64_t cut_logs = 0;
    for (const std::string_view log : logs) {
        const LogCounts counts = read_log(log, take);
        all.reviews += counts.reviews;
        all.bad_lines += counts.bad_lines;
        if (counts.cut_short) ++cut_logs;
    }
    return {all, cut_logs};
}

}  // namespace

History history_of(std::string_view dictionary, const std::vector<std::string_view>& logs) {
    HistoryBuilder builder(dictionary);
    const auto [counts, cut_logs] = read_all(logs, [&](const AnswerView& answer) {
        if (answer.dictionary == dictionary) {
            builder.add(answer);
        } else {
            ++builder.history().other_dictionaries;
        }
    });
    return builder.finish(counts, cut_logs);
}

Histories histories_of(const std::vector<std::string_view>& logs) {
    std::unordered_map<std::string, HistoryBuilder> builders;
    const auto [counts, cut_logs] = read_all(logs, [&](const AnswerView& answer) {
        auto found = builders.find(std::string(answer.dictionary));
        if (found == builders.end()) {
            found =
                builders.emplace(std::string(answer.dictionary), HistoryBuilder(answer.dictionary))
                    .first;
        }
        found->second.add(answer);
    });
    Histories histories{{}, counts, cut_logs};
    for (auto& [name, builder] : builders) {
        histories.by_dictionary.emplace(name, builder.finish(counts, cut_logs));
    }
    return histories;
}

DictionaryCards dictionary_cards(const History& history,
                                 const std::function<std::optional<EntryWord>()>& next_entry,
                                 const std::vector<Direction>& directions,
                                 std::optional<std::size_t> new_cards, const Settings& settings,
                                 const UtcOffset& utc_offset, const AnswerVisit& visit,
                                 const NewCardRank& rank) {
    constexpr int none = -1;
    using Slots = std::array<int, direction_count>;
    // The history's cards by word, and the study card each became.
    std::unordered_map<std::string_view, Slots> answered;
    for (std::size_t card = 0; card < history.words.size(); ++card) {
        auto [found, added] = answered.try_emplace(history.words[card], Slots{none, none});
        found->second[slot(history.directions[card])] = static_cast<int>(card);
    }
    std::vector<int> study_card(history.words.size(), none);

    DictionaryCards result;
    NewCards fresh(history.dictionary, new_cards, rank);

    while (const std::optional<EntryWord> entry = next_entry()) {
        const std::string word = card_word(entry->english);
        const auto known = answered.find(word);
        for (std::size_t order = 0; order < directions.size(); ++order) {
            const Direction direction = directions[order];
            const int card = known == answered.end() ? none : known->second[slot(direction)];
            if (card == none) {
                fresh.add(*entry, word, direction, static_cast<int>(order));
                continue;
            }
            int& study = study_card[static_cast<std::size_t>(card)];
            if (study == none) {
                study = static_cast<int>(result.cards.size());
                result.cards.push_back({std::string(entry->english),
                                        direction,
                                        {},
                                        Card{},
                                        card_seed(history.dictionary, word, direction),
                                        -1});
            }
            result.cards[static_cast<std::size_t>(study)].entries.push_back(entry->start);
        }
    }

    DayCounter days(utc_offset);
    for (const Replayed& answer : history.answers) {
        const int study = study_card[answer.card];
        if (study == none) {
            ++result.answers_to_missing_words;
            continue;
        }
        StudyCard& card = result.cards[static_cast<std::size_t>(study)];
        const Review review{answer.time_ms, days.day(answer.time_ms), answer.rating};
        const Card after = review_card(card.state, review, settings, card.seed);
        if (visit) visit(static_cast<std::size_t>(study), card, review, after);
        card.state = after;
        if (card.first_answer_ms < 0) card.first_answer_ms = answer.time_ms;
        ++result.answers_replayed;
    }
    result.answered = result.cards.size();
    std::vector<StudyCard> chosen = fresh.take();
    std::move(chosen.begin(), chosen.end(), std::back_inserter(result.cards));
    return result;
}

}  // namespace learning
