#include "learning/cards.hpp"

#include <algorithm>
#include <array>

#include "platform/byte_scan.hpp"
#include "platform/cp852.hpp"

namespace learning {
namespace {

constexpr std::size_t direction_count = 2;

std::size_t slot(Direction direction) {
    return direction == Direction::english ? 0 : 1;
}

// Puts the code page 852 form of a UTF-8 word in `word`; false when the code page cannot hold
// it. Printable ASCII, which most words are, is the same in both.
bool code_page_word(std::string_view utf8, std::string& word) {
    if (platform::printable_ascii_prefix(utf8) == utf8.size()) {
        word.assign(utf8);
        return true;
    }
    word = platform::cp852_from_utf8(utf8);
    return platform::utf8_from_cp852(word) == utf8;
}

// Turns "A" to "Z" into small letters, as card_word does.
void fold_case(std::string& word) {
    for (char& letter : word) {
        if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
    }
}

// Maps from words, looked up by a view of the word, so that no lookup makes a string.
struct WordHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view word) const noexcept {
        return std::hash<std::string_view>{}(word);
    }
};
template <typename Value>
using WordMap = std::unordered_map<std::string, Value, WordHash, std::equal_to<>>;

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

// Puts answers in time order, those of one millisecond in the order given. Each log is in
// time order already (but where a clock was set back), so the answers are a few runs in time
// order, one behind the other: neighbouring runs are merged until one is left.
void sort_by_time(std::vector<Replayed>& answers) {
    const auto earlier = [](const Replayed& a, const Replayed& b) { return a.time_ms < b.time_ms; };
    std::vector<std::size_t> runs{0};  // where each run begins, then the end
    for (std::size_t i = 1; i < answers.size(); ++i) {
        if (earlier(answers[i], answers[i - 1])) runs.push_back(i);
    }
    runs.push_back(answers.size());
    const auto at = [&](std::size_t index) {
        return answers.begin() + static_cast<std::ptrdiff_t>(index);
    };
    while (runs.size() > 2) {
        std::vector<std::size_t> merged;
        for (std::size_t run = 0; run + 1 < runs.size(); run += 2) {
            merged.push_back(runs[run]);
            if (run + 2 < runs.size()) {
                std::inplace_merge(at(runs[run]), at(runs[run + 1]), at(runs[run + 2]), earlier);
            }
        }
        merged.push_back(answers.size());
        runs = std::move(merged);
    }
}

}  // namespace

std::string card_word(std::string_view english) {
    std::string word(english);
    fold_case(word);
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
        if (!code_page_word(answer.english, key_)) {
            ++history_.unstorable_words;
            return;
        }
        fold_case(key_);
        const std::size_t word_size = key_.size();
        key_ += '\0';
        key_ += static_cast<char>('0' + slot(answer.direction));
        auto found = cards_.find(std::string_view(key_));
        if (found == cards_.end()) {
            found = cards_.emplace(key_, static_cast<std::uint32_t>(cards_.size())).first;
            history_.words.emplace_back(key_, 0, word_size);
            history_.directions.push_back(answer.direction);
        }
        history_.answers.push_back({answer.time_ms, found->second, answer.rating});
    }

    History finish(const LogsRead& read) {
        history_.counts = read.counts;
        history_.cut_logs = read.cut_logs;
        history_.unreadable_logs = read.unreadable;
        sort_by_time(history_.answers);
        return std::move(history_);
    }

    History& history() { return history_; }

  private:
    History history_;
    WordMap<std::uint32_t> cards_;  // word, 0x00, direction slot
    std::string key_;               // the key of the answer in hand
};

}  // namespace

History history_of(std::string_view dictionary, const LogSource& logs) {
    HistoryBuilder builder(dictionary);
    const LogsRead read = logs([&](const AnswerView& answer) {
        if (answer.dictionary == dictionary) {
            builder.add(answer);
        } else {
            ++builder.history().other_dictionaries;
        }
    });
    return builder.finish(read);
}

History history_of(std::string_view dictionary, const std::vector<std::string_view>& logs) {
    return history_of(dictionary, logs_of_texts(logs));
}

Histories histories_of(const LogSource& logs) {
    WordMap<HistoryBuilder> builders;
    const LogsRead read = logs([&](const AnswerView& answer) {
        auto found = builders.find(answer.dictionary);
        if (found == builders.end()) {
            found = builders.emplace(answer.dictionary, HistoryBuilder(answer.dictionary)).first;
        }
        found->second.add(answer);
    });
    Histories histories{{}, read.counts, read.cut_logs, read.unreadable};
    for (auto& [name, builder] : builders) {
        histories.by_dictionary.emplace(name, builder.finish(read));
    }
    return histories;
}

DictionaryCards dictionary_cards(const History& history,
                                 const std::function<std::optional<EntryWord>()>& next_entry,
                                 const std::vector<Direction>& directions,
                                 std::optional<std::size_t> new_cards, const Settings& settings,
                                 const UtcOffset& utc_offset, const AnswerVisit& visit) {
    constexpr int none = -1;
    using Slots = std::array<int, direction_count>;
    // The history's cards by word, and the study card each became.
    std::unordered_map<std::string_view, Slots> answered;
    answered.reserve(history.words.size());
    for (std::size_t card = 0; card < history.words.size(); ++card) {
        auto [found, added] = answered.try_emplace(history.words[card], Slots{none, none});
        found->second[slot(history.directions[card])] = static_cast<int>(card);
    }
    std::vector<int> study_card(history.words.size(), none);

    DictionaryCards result;
    std::vector<StudyCard> fresh;
    WordMap<Slots> fresh_by_word;  // the words of the new cards taken
    const auto new_card = [&](const EntryWord& entry, const std::string& word, Direction direction,
                              Slots& slots) {
        int& at = slots[slot(direction)];
        if (at == none) {
            if (new_cards && fresh.size() >= *new_cards) return;
            at = static_cast<int>(fresh.size());
            fresh.push_back({std::string(entry.english),
                             direction,
                             {},
                             Card{},
                             card_seed(history.dictionary, word, direction),
                             -1});
        }
        fresh[static_cast<std::size_t>(at)].entries.push_back(entry.start);
    };

    std::string word;
    while (const std::optional<EntryWord> entry = next_entry()) {
        word.assign(entry->english);
        fold_case(word);
        const auto known = answered.find(word);
        for (const Direction direction : directions) {
            const int card = known == answered.end() ? none : known->second[slot(direction)];
            if (card == none) {
                // A word not met yet takes a new card only while there is room for one.
                auto slots = fresh_by_word.find(std::string_view(word));
                if (slots == fresh_by_word.end()) {
                    if (new_cards && fresh.size() >= *new_cards) continue;
                    slots = fresh_by_word.emplace(word, Slots{none, none}).first;
                }
                new_card(*entry, word, direction, slots->second);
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

    // Only a card's last answer sets its interval and due date; the answers before it are
    // replayed without them (review_card_unscheduled).
    std::vector<std::uint32_t> answers_left(history.words.size(), 0);
    for (const Replayed& answer : history.answers) ++answers_left[answer.card];
    DayCounter days(utc_offset);
    for (const Replayed& answer : history.answers) {
        const int study = study_card[answer.card];
        if (study == none) {
            ++result.answers_to_missing_words;
            continue;
        }
        StudyCard& card = result.cards[static_cast<std::size_t>(study)];
        const Review review{answer.time_ms, days.day(answer.time_ms), answer.rating};
        const Card after = --answers_left[answer.card] == 0
                               ? review_card(card.state, review, settings, card.seed)
                               : review_card_unscheduled(card.state, review, settings);
        if (visit) visit(card, review);
        card.state = after;
        if (card.first_answer_ms < 0) {
            card.first_answer_ms = answer.time_ms;
            card.first_answer_day = review.day;
        }
        ++result.answers_replayed;
    }
    result.answered = result.cards.size();
    std::move(fresh.begin(), fresh.end(), std::back_inserter(result.cards));
    return result;
}

}  // namespace learning
