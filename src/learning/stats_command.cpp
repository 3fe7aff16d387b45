/*
 * Gathers what the progress report needs and writes it as text or TSV. The logs are read through a
 * wrapper that also adds up today's answering time, so the day and the dictionary names must be
 * settled before reading starts. Each dictionary is then replayed in turn, giving its answered
 * cards, its recent answers and its count of new cards. All of it collects in one StatsInput,
 * which compute_stats turns into the figures printed at the end.
 */
#include "learning/stats_command.hpp"

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "console/command_text.hpp"
#include "learning/cards.hpp"
#include "learning/clock.hpp"
#include "learning/command_support.hpp"
#include "learning/log_files.hpp"
#include "learning/stats.hpp"
#include "platform/clock.hpp"
#include "platform/cp852.hpp"
#include "platform/device.hpp"
#include "platform/standard_output.hpp"
#include "storage/dictionary_names.hpp"
#include "storage/paths.hpp"

namespace learning {
namespace {

// Compares the kind as text, not as a pointer. A kind other than the three named here gives the
// text back unchanged.
std::string painted(const std::string& text, const char* kind) {
    const std::string_view k = kind;
    const platform::Colour colour = k == "due"    ? platform::Colour::yellow
                                    : k == "good" ? platform::Colour::green
                                    : k == "bad"  ? platform::Colour::red
                                                  : platform::Colour::normal;
    return colour == platform::Colour::normal ? text : platform::in_colour(text, colour);
}

// Has painted's signature, so that show_stats can hand either one to stats_text.
std::string plain(const std::string& text, const char*) {
    return text;
}

}  // namespace

bool show_stats(const StatsOrder& order, std::int64_t now_ms,
                const std::function<std::int64_t(std::int64_t)>& utc_offset_ms, bool colour,
                std::ostream& out, std::ostream& err) {
    const auto dictionaries = named_dictionaries(order.dictionary, err);
    if (!dictionaries) return false;
    // Takes the offset at the time asked about, not the offset now, so that a clock change between
    // the two does not move an answer to another day.
    const auto day_of = [&](std::int64_t time_ms) {
        return learner_day(time_ms, utc_offset_ms(time_ms));
    };
    StatsInput input;
    input.today = day_of(now_ms);
    std::set<std::string, std::less<>> names;
    for (const auto& dictionary : *dictionaries) names.insert(dictionary_name(dictionary.path));
    // Today's answers to the dictionaries shown are timed as the logs are read: withdrawn or
    // not, each took its time. Only an answer of the last two days can be today's.
    const auto timed_logs = [&](const ReviewVisit& visit) {
        return read_logs(ReviewVisit(
            [&](const AnswerView& answer) {
                // The plain time comparison comes first, so that the offset and the name are
                // looked up only for recent answers.
                if (answer.time_ms > now_ms - 2 * day_ms && day_of(answer.time_ms) == input.today &&
                    names.contains(answer.dictionary)) {
                    input.time_today_ms += answer.answer_ms;
                }
                visit(answer);
            },
            [&](const CorrectionView& correction) { visit(correction); }));
    };
    Histories histories = histories_of(timed_logs);
    const SchedulerInUse scheduler = scheduler_in_use(err);
    const SchedulerSettings& settings = scheduler.settings;
    input.retention = settings.desired_retention;
    if (scheduler.fitted) {
        const std::int64_t fitted_ms = scheduler.fitted->fitted_ms;
        input.fitted = WeightsInUse{calendar_day(fitted_ms, utc_offset_ms(fitted_ms)),
                                    scheduler.fitted->answers};
    }
    input.days = order.days;
    // A chart of 7 days still keeps 30 days of answers, for the 30-day retention figures; a chart
    // of 90 keeps 90.
    const std::int64_t kept_days = std::max(order.days, 30);
    std::set<std::int64_t> other_days;
    input.unsaved = platform::unsaved_answers();
    std::set<std::string> shown;
    for (const auto& dictionary : *dictionaries) {
        const std::string name = dictionary_name(dictionary.path);
        if (!shown.insert(name).second) continue;  // a dictionary the catalogue names twice
        const auto found = histories.by_dictionary.find(name);
        const History empty;
        const History& history = found == histories.by_dictionary.end() ? empty : found->second;
        // The dictionary's words, counted once each: every word is a card in each direction.
        // They are counted by their 64-bit hashes, a tenth of the memory of the words: two of
        // a million words share a hash once in some ten million dictionaries.
        std::vector<std::uint64_t> words;
        DictionaryEntries entries(dictionary.path);
        // Collects the hashes while dictionary_cards draws the entries, so `words` is of use only
        // after that call.
        const auto next_entry = [&] {
            std::optional<EntryWord> entry = entries.next();
            if (entry) words.push_back(std::hash<std::string>{}(card_word(entry->english)));
            return entry;
        };
        // The replay numbers cards within one dictionary; this shifts them to places in
        // input.cards. With 120 cards already there, card 3 is noted as 123. The loop below must
        // therefore append made.cards in the same order.
        const std::size_t first_card = input.cards.size();
        const DictionaryCards made = dictionary_cards(
            history, next_entry, {Direction::english, Direction::polish}, 0, settings,
            utc_offset_ms,
            {[&](std::size_t card, const Card& before, const Review& review) {
                 // Only the recent answers are kept: a log may hold millions.
                 if (input.today - review.day >= kept_days) {
                     // With 30 days kept, an answer 29 days old is stored in full, while one 30
                     // days old leaves only its day, once however many answers that day had.
                     other_days.insert(review.day);
                     return;
                 }
                 input.answers.push_back({review.day, static_cast<std::uint32_t>(first_card + card),
                                          review.rating, before.state, before.interval_days});
             },
             true});
        // What is replayed goes before the cards are taken: the logs may be long.
        if (found != histories.by_dictionary.end()) histories.by_dictionary.erase(found);
        // `history` may refer to the entry just erased, so nothing from here on may use it.
        // std::unique drops only equal neighbours, hence the sort.
        std::sort(words.begin(), words.end());
        const auto distinct =
            static_cast<std::uint64_t>(std::unique(words.begin(), words.end()) - words.begin());
        words = {};
        input.cards.reserve(input.cards.size() + made.answered);
        for (std::size_t i = 0; i < made.answered; ++i) {
            const StudyCard& card = made.cards[i];
            input.cards.push_back({name, platform::utf8_from_cp852(card.english), card.direction,
                                   card.state, day_of(card.state.due_ms)});
        }
        // Cards never answered are counted, not stored: 1000 distinct words make 2000 cards, and
        // with 150 of them answered 1850 are new.
        input.dictionaries.emplace_back(name, 2 * distinct - made.answered);
    }

    // The set gives the days in ascending order without repeats.
    input.other_days.assign(other_days.begin(), other_days.end());
    const Stats stats = compute_stats(input);
    out << (order.tsv ? stats_tsv(stats) : stats_text(stats, order.days, colour ? painted : plain));
    say_log_faults(histories, err);
    return true;
}

bool show_stats(const StatsOrder& order, std::ostream& out, std::ostream& err) {
    return show_stats(order, platform::now_ms(), platform::utc_offset_ms,
                      !order.tsv && platform::colour_on_standard_output(), out, err);
}

}  // namespace learning
