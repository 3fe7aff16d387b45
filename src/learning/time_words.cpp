/*
 * Turns milliseconds into Polish wording by integer arithmetic, one function for a wait ahead and
 * one for time spent.
 */
#include "learning/time_words.hpp"

#include <algorithm>
#include <cstdio>

#include "console/plural.hpp"
#include "learning/clock.hpp"
#include "platform/cp852.hpp"

namespace learning {

std::string in_time(std::int64_t ms) {
    if (ms < hour_ms) {
        // Cut down, not rounded: 119 seconds counts as 1 minute, and so does a wait of zero or
        // less.
        const auto minutes = static_cast<std::uint64_t>(std::max<std::int64_t>(1, ms / minute_ms));
        return "za " + polish_count(minutes, "minutę"_cp852, "minuty", "minut");
    }
    if (ms < day_ms) {
        return "za " + polish_count(static_cast<std::uint64_t>(ms / hour_ms), "godzinę"_cp852,
                                    "godziny", "godzin");
    }
    // Half a day is added to round to the nearest: 35 hours is still "jutro", 36 hours is 2 days.
    const auto days = static_cast<std::uint64_t>((ms + day_ms / 2) / day_ms);
    return days == 1 ? std::string("jutro") : "za " + std::to_string(days) + " dni";
}

std::string duration(std::int64_t ms) {
    // Minutes do not roll over into hours: 3661 seconds gives "61 min 01 s".
    const std::int64_t seconds = std::max<std::int64_t>(ms, 0) / second_ms;
    char text[32];
    std::snprintf(text, sizeof text, "%lld min %02lld s", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

}  // namespace learning
