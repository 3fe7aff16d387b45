#include "learning/cards.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <tuple>

#include "console/letters.hpp"
#include "platform/cp852.hpp"

namespace learning {
namespace {

constexpr std::size_t direction_count = 2;

std::size_t slot(Direction direction) {
    return direction == Direction::english ? 0 : 1;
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

// A set of words, each known by its number (in the order they were added), kept compact:
// the words one behind the other in one string, and an open-addressing table of their numbers
// with the upper half of their hashes, so that a lookup mostly touches memory a cache holds.
// Every answer of the logs and every entry of the dictionary is looked up here. Budget: the
// first card of `learn` and the whole of `cards` within twice `cat` of the dictionary and the
// logs. At 1,000,000 entries and log lines, reading the logs and making the cards took 850 ms
// with std::unordered_map (nodes all over memory), 625 ms with this.
class WordTable {
  public:
    explicit WordTable(std::size_t expected = 0) : slots_(capacity_for(expected), 0) {}

    // The hash of a word, the same in every table, for a word looked up in more than one.
    static std::uint64_t hash_of(std::string_view word) {
        return static_cast<std::uint64_t>(std::hash<std::string_view>{}(word));
    }

    // The number of `word` (whose hash is `hash`), and whether it was added now.
    std::pair<std::uint32_t, bool> add(std::string_view word) { return add(word, hash_of(word)); }
    std::pair<std::uint32_t, bool> add(std::string_view word, std::uint64_t hash) {
        if (2 * (ends_.size() + 1) > slots_.size()) grow();
        const std::size_t at = slot_of(word, hash);
        if (slots_[at] != 0) return {number_in(slots_[at]), false};
        text_ += word;
        ends_.push_back(text_.size());
        slots_[at] = (hash >> 32 << 32) | static_cast<std::uint32_t>(ends_.size());
        return {static_cast<std::uint32_t>(ends_.size() - 1), true};
    }

    // The number of `word` (whose hash is `hash`), or nothing when it was never added.
    std::optional<std::uint32_t> find(std::string_view word, std::uint64_t hash) const {
        const std::uint64_t slot = slots_[slot_of(word, hash)];
        if (slot == 0) return std::nullopt;
        return number_in(slot);
    }

  private:
    static std::size_t capacity_for(std::size_t words) {
        std::size_t capacity = 16;
        while (capacity < 2 * words) capacity *= 2;
        return capacity;
    }
    // A slot holds 0 when empty, else the upper half of the word's hash and its number + 1.
    static std::uint32_t number_in(std::uint64_t slot) {
        return static_cast<std::uint32_t>(slot) - 1;
    }
    std::string_view word(std::uint32_t number) const {
        const std::size_t start = number == 0 ? 0 : ends_[number - 1];
        return std::string_view(text_).substr(start, ends_[number] - start);
    }
    // The slot that holds `word`, or the empty one where it would go.
    std::size_t slot_of(std::string_view word_sought, std::uint64_t hash) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = static_cast<std::size_t>(hash) & mask;; at = (at + 1) & mask) {
            const std::uint64_t slot = slots_[at];
            if (slot == 0 ||
                ((slot >> 32) == (hash >> 32) && word(number_in(slot)) == word_sought)) {
                return at;
            }
        }
    }
    void grow() {
        std::vector<std::uint64_t> old = std::move(slots_);
        slots_.assign(old.size() * 2, 0);
        for (const std::uint64_t slot : old) {
            if (slot == 0) continue;
            const std::string_view moved = word(number_in(slot));
            slots_[slot_of(moved, hash_of(moved))] = slot;
        }
    }

    std::string text_;                  // every word, one behind the other
    std::vector<std::size_t> ends_;     // where each word ends in text_
    std::vector<std::uint64_t> slots_;  // a power of two of them, at most half of them taken
};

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

    // Offers the card of `entry` (whose word is `word`) in `direction`, the `direction_order`th
    // direction asked. `rank` is the rank of the word, asked of the caller's rank once an entry
    // needs it, and kept for its other direction.
    void add(const EntryWord& entry, const std::string& word, Direction direction,
             int direction_order, std::optional<int>& rank) {
        auto known = words_.find(word);
        if (known != words_.end() && known->second.cards[slot(direction)]) {
            chosen_[*known->second.cards[slot(direction)]].entries.push_back(entry.start);
            return;
        }
        if (limit_ && *limit_ == 0) return;
        const bool full = limit_ && chosen_.size() >= *limit_;
        // Without a rank, a word met now comes after every card kept.
        if (full && !rank_ && known == words_.end()) return;
        if (known == words_.end() && !rank) rank = rank_ ? rank_(entry.english) : 0;
        const Key key = known != words_.end()
                            ? Key{known->second.rank, known->second.position, direction_order}
                            : Key{*rank, next_position_, direction_order};
        if (full && !(key < chosen_.rbegin()->first)) return;
        if (known == words_.end()) ++next_position_;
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
    small_ascii_letters(word);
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
        if (!read_word(answer.english)) {
            ++history_.unstorable_words;
            return;
        }
        const auto [number, added] = words_.add(word_);
        if (added) cards_of_word_.push_back({no_card, no_card});
        std::uint32_t& card = cards_of_word_[number][slot(answer.direction)];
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

    History finish(const LogsRead& read) {
        history_.counts = read.counts;
        history_.cut_logs = read.cut_logs;
        history_.unreadable_logs = read.unreadable;
        sort_by_time(history_.answers);
        apply_corrections();
        return std::move(history_);
    }

    History& history() { return history_; }

  private:
    static constexpr std::uint32_t no_card = 0xFFFFFFFF;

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
        const auto number = words_.find(word, WordTable::hash_of(word));
        if (!number) return std::nullopt;
        const std::uint32_t card = cards_of_word_[*number][slot(direction)];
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
    WordTable words_;                                                        // the cards' words
    std::vector<std::array<std::uint32_t, direction_count>> cards_of_word_;  // by direction
    std::string word_;  // the word of the answer in hand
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

DictionaryCards dictionary_cards(const History& history,
                                 const std::function<std::optional<EntryWord>()>& next_entry,
                                 const std::vector<Direction>& directions,
                                 std::optional<std::size_t> new_cards,
                                 const SchedulerSettings& settings, const UtcOffset& utc_offset,
                                 const AnswerVisit& visit, const NewCardRank& rank) {
    constexpr int none = -1;
    using Slots = std::array<int, direction_count>;
    // The history's words, each with its cards by direction, and the study card each became.
    WordTable answered;
    std::vector<Slots> answered_slots;
    for (std::size_t card = 0; card < history.words.size(); ++card) {
        const auto [number, added] = answered.add(history.words[card]);
        if (added) answered_slots.push_back({none, none});
        answered_slots[number][slot(history.directions[card])] = static_cast<int>(card);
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
        const std::optional<std::uint32_t> known = answered.find(word, WordTable::hash_of(word));
        std::optional<int> word_rank;
        for (std::size_t order = 0; order < directions.size(); ++order) {
            const Direction direction = directions[order];
            const int card = known ? answered_slots[*known][slot(direction)] : none;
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
