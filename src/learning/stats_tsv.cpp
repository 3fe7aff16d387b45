// The figures of `stats --format tsv`: one "name<TAB>value" row each, through the one row writer.
#include <cstdint>
#include <cstdio>
#include <string>

#include "learning/clock.hpp"
#include "learning/stats.hpp"
#include "storage/rows.hpp"

namespace learning {

// Appends the rows in a fixed order under dotted names. Rows for leeches, the hardest cards and
// the details of a fit appear only when there are any, so a reader should go by name, not by row
// number.
std::string stats_tsv(const Stats& stats) {
    std::string text;
    const auto value = [&](const std::string& name, const std::string& shown) {
        text += format_row({name, shown}, RowFormat::tsv);
    };
    // Serves the total and each dictionary alike: the prefix "cards." gives cards.new, and a
    // dictionary named X gives cards.X.new.
    const auto counts = [&](const std::string& prefix, const StateCounts& c) {
        value(prefix + "new", std::to_string(c.fresh));
        value(prefix + "learning", std::to_string(c.learning));
        value(prefix + "review", std::to_string(c.review));
        value(prefix + "relearning", std::to_string(c.relearning));
        value(prefix + "seen", std::to_string(c.seen()));
        value(prefix + "all", std::to_string(c.seen() + c.fresh));
    };
    counts("cards.", stats.total);
    for (const StateCounts& c : stats.by_dictionary) counts("cards." + c.dictionary + ".", c);
    value("date.today", date_text(stats.today));
    // The last element of reviews is today, so 30 elements begin 29 days back. The cast keeps the
    // subtraction signed.
    value("date.reviews.first",
          date_text(stats.today - static_cast<std::int64_t>(stats.reviews.size()) + 1));
    // Element 0 of the forecast is today, so 7 elements end at today + 6.
    value("date.forecast.last",
          date_text(stats.today + static_cast<std::int64_t>(stats.forecast.size()) - 1));
    value("due.today", std::to_string(stats.due_today));
    value("due.tomorrow", std::to_string(stats.due_tomorrow));
    value("due.week", std::to_string(stats.due_week));
    for (std::size_t i = 0; i < stats.forecast.size(); ++i) {
        value("forecast." + std::to_string(i), std::to_string(stats.forecast[i]));
    }
    for (std::size_t i = 0; i < stats.reviews.size(); ++i) {
        // Signed, so that the negation below gives a negative number: of 30 elements the first is
        // named reviews.-29 and the last reviews.0.
        const auto ago = static_cast<long long>(stats.reviews.size() - 1 - i);
        value("reviews." + std::to_string(-ago), std::to_string(stats.reviews[i]));
    }
    const auto retention = [&](const std::string& name, const Retention& r) {
        value("retention." + name + ".passed", std::to_string(r.passed));
        value("retention." + name + ".total", std::to_string(r.total));
    };
    retention("young.7", stats.young_week);
    retention("mature.7", stats.mature_week);
    retention("young.30", stats.young_month);
    retention("mature.30", stats.mature_month);
    value("streak.current", std::to_string(stats.current_streak));
    value("streak.longest", std::to_string(stats.longest_streak));
    for (const Leech& leech : stats.leeches) {
        // The word and its direction are part of the name here, and the value is the lapses alone.
        value("leech." + leech.dictionary + "." + leech.english + "." +
                  std::string(direction_name(leech.direction)),
              std::to_string(leech.lapses));
    }
    // Here the rank, from 1, makes the name and the word is a value, so hardest.1.english can be
    // looked up without knowing the word.
    for (std::size_t i = 0; i < stats.hardest.size(); ++i) {
        const Leech& card = stats.hardest[i];
        const std::string prefix = "hardest." + std::to_string(i + 1) + ".";
        value(prefix + "dictionary", card.dictionary);
        value(prefix + "english", card.english);
        value(prefix + "direction", std::string(direction_name(card.direction)));
        value(prefix + "lapses", std::to_string(card.lapses));
        char difficulty[32];
        std::snprintf(difficulty, sizeof difficulty, "%.6f", card.difficulty);
        value(prefix + "difficulty", difficulty);
    }
    value("time.today_ms", std::to_string(stats.time_today_ms));
    value("weights", stats.fitted ? "fitted" : "default");
    // The row above is written in either case; these two exist only for fitted weights.
    if (stats.fitted) {
        value("weights.fitted", date_text(stats.fitted->day));
        value("weights.answers", std::to_string(stats.fitted->answers));
    }
    char desired[32];
    // %g drops trailing zeros: 0.9 is written as 0.9, where %f would give 0.900000.
    std::snprintf(desired, sizeof desired, "%g", stats.retention);
    value("retention.desired", desired);
    value("unsaved", std::to_string(stats.unsaved));
    return text;
}

}  // namespace learning
