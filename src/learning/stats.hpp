// The figures of progress a learner looks at daily, worked out from the replayed review logs:
// the cards by state, what is due, a forecast, the reviews of the last days, true retention,
// streaks and leeches. Pure: the caller replays the logs and tells the days.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "learning/fsrs.hpp"
#include "learning/retention.hpp"
#include "learning/review_log.hpp"

namespace learning {

// An answered card as it stands now.
struct CardNow {
    std::string dictionary;  // UTF-8
    std::string english;     // UTF-8
    Direction direction = Direction::english;
    Card state;
    std::int64_t due_day = 0;  // the learner's day its due time falls on
};

// One answer, in time order.
struct AnswerOnDay {
    std::int64_t day = 0;    // the learner's day of the answer
    std::uint32_t card = 0;  // its card's place among the cards
    Rating rating = Rating::good;
    CardState before = CardState::fresh;  // the card's state before the answer
    int before_interval = 0;              // and its interval in days (0 in a step)
};

// Fitted weights as the report names them: the local calendar day they were fitted on
// (calendar_day) and the answers they were fitted to.
struct WeightsInUse {
    std::int64_t day = 0;
    std::uint64_t answers = 0;
};

struct StatsInput {
    std::int64_t today = 0;  // the learner's day now
    int days = 30;           // the charts' window
    // Every dictionary with the number of its cards never answered, in the order to show.
    std::vector<std::pair<std::string, std::uint64_t>> dictionaries;
    std::vector<CardNow> cards;
    // The answers, in time order: all of them, or at least all of the last 30 days and of the
    // charts' window, with the days of the others in `other_days` (for the streaks).
    std::vector<AnswerOnDay> answers;
    std::vector<std::int64_t> other_days;
    std::uint64_t unsaved = 0;  // answers the quiz could not save
    // The time today's answers took: the sum of their answer_ms, as the logs keep it.
    std::int64_t time_today_ms = 0;
    // The scheduler in use: the retention it aims at, and the weights' fit when they are fitted.
    double retention = 0.9;
    std::optional<WeightsInUse> fitted;
};

// The cards of one dictionary (or of all) by state.
struct StateCounts {
    std::string dictionary;
    std::uint64_t fresh = 0;
    std::uint64_t learning = 0;
    std::uint64_t review = 0;
    std::uint64_t relearning = 0;

    // The cards answered at least once.
    std::uint64_t seen() const { return learning + review + relearning; }
};

struct Leech {
    std::string dictionary;
    std::string english;
    Direction direction = Direction::english;
    int lapses = 0;
    double difficulty = 0.0;
};

// A card is young while its interval is under this many days, mature from then on.
inline constexpr int mature_interval = 21;
// Lapses that make a card a leech, and how many leeches are shown.
inline constexpr int leech_lapses = 8;
inline constexpr std::size_t leeches_shown = 10;
// The hardest cards shown: most lapses first, then the highest difficulty.
inline constexpr std::size_t hardest_shown = 5;

struct Stats {
    std::vector<StateCounts> by_dictionary;
    StateCounts total;
    std::uint64_t due_today = 0;          // due today or before
    std::uint64_t due_tomorrow = 0;       // due tomorrow
    std::uint64_t due_week = 0;           // due in the next 7 days, tomorrow to a week from today
    std::vector<std::uint64_t> forecast;  // cards due each day from today (today: and before)
    std::vector<std::uint64_t> reviews;   // answers each day, the last `days` days up to today
    Retention young_week, mature_week, young_month, mature_month;  // the last 7 and 30 days
    std::int64_t current_streak = 0;  // days with answers up to today (or yesterday)
    std::int64_t longest_streak = 0;
    std::vector<Leech> leeches;  // most lapses first, at most leeches_shown
    std::vector<Leech> hardest;  // at most hardest_shown, of every card answered
    std::uint64_t unsaved = 0;
    std::int64_t today = 0;
    std::int64_t time_today_ms = 0;
    double retention = 0.9;
    std::optional<WeightsInUse> fitted;
};

Stats compute_stats(const StatsInput& input);

// The figures for a terminal of 80 columns and 24 rows, in Polish, code page 852 free: UTF-8
// text. Each dictionary's row ends with its progress (cards answered of its cards); the
// charts have their first and last days under them; the time today's answers took, the
// hardest cards and the weights in use close it. `paint(text, kind)` may colour a part ("due",
// "good", "bad", "title"); it returns the text as it is where no colour is wanted.
using Paint = std::string (*)(const std::string& text, const char* kind);
std::string stats_text(const Stats& stats, int days, Paint paint);

// The same figures as name<TAB>value lines, for scripts.
std::string stats_tsv(const Stats& stats);

// A chart of `values` in one row of block characters (▁ to █, a blank for none), at most
// `width` columns: when there are more values than columns, each column adds up as many
// values as it must. `full_block` is set to what a full block stands for.
std::string block_chart(const std::vector<std::uint64_t>& values, std::size_t width,
                        std::uint64_t& full_block);

}  // namespace learning
