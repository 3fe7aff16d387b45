/*
 * Checks the conversions between UTC milliseconds, day numbers counted from 1970-01-01, and the
 * dates and times shown as text. Times go in with an offset from UTC chosen by the caller, so each
 * case passes its own. Many expected values are built with day_of_date, which the first test
 * checks against fixed day numbers.
 */
#include "learning/clock.hpp"

#include <gtest/gtest.h>

namespace learning {
namespace {

constexpr std::int64_t cet = hour_ms;       // Warsaw in winter
constexpr std::int64_t cest = 2 * hour_ms;  // and in summer

TEST(Clock, DatesAndDaysGoBothWays) {
    struct Case {
        std::int64_t day;
        CalendarDate date;
    };
    // Day 59 is 1 March because 31 + 28 days of 1970 come before it.
    const Case cases[] = {
        {0, {1970, 1, 1}},         {-1, {1969, 12, 31}},  {59, {1970, 3, 1}},
        {11016, {2000, 2, 29}},    {11017, {2000, 3, 1}}, {20805, {2026, 12, 18}},
        {2932896, {9999, 12, 31}}, {-719468, {0, 3, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(date_of_day(c.day), c.date) << c.day;
        EXPECT_EQ(day_of_date(c.date), c.day) << c.day;
    }
}

TEST(Clock, OnlyDaysOfTheirMonthAreRealDates) {
    EXPECT_TRUE(real_date({2024, 2, 29}));
    EXPECT_FALSE(real_date({2023, 2, 29}));
    // 1900 divides by 100 but not by 400, so unlike 2000 it has no leap day.
    EXPECT_FALSE(real_date({1900, 2, 29}));
    EXPECT_TRUE(real_date({2000, 2, 29}));
    EXPECT_FALSE(real_date({2026, 4, 31}));
    EXPECT_FALSE(real_date({2026, 13, 1}));
    EXPECT_FALSE(real_date({2026, 0, 1}));
    EXPECT_FALSE(real_date({2026, 1, 0}));
}

TEST(Clock, TheLearnersDayBeginsAtFourInTheMorningLocalTime) {
    // Local time is UTC plus the offset, so this midnight is 23:00 UTC on the 17th.
    const std::int64_t midnight = day_of_date({2026, 12, 18}) * day_ms - cet;  // 00:00 in Warsaw
    EXPECT_EQ(learner_day(midnight + 4 * hour_ms - 1, cet), day_of_date({2026, 12, 17}));
    EXPECT_EQ(learner_day(midnight + 4 * hour_ms, cet), day_of_date({2026, 12, 18}));
    EXPECT_EQ(calendar_day(midnight - 1, cet), day_of_date({2026, 12, 17}));
    EXPECT_EQ(calendar_day(midnight, cet), day_of_date({2026, 12, 18}));
    // Before 1970 and at the far ends of the range, nothing overflows.
    EXPECT_EQ(learner_day(-1, 0), -1);
    EXPECT_EQ(learner_day(learner_day_start_ms - 1, 0), -1);
    EXPECT_EQ(calendar_day(INT64_MAX, cest), INT64_MAX / day_ms);
    // Division truncates towards zero, so a negative time partway through a day needs one less to
    // name that day.
    EXPECT_EQ(calendar_day(INT64_MIN, -cest), INT64_MIN / day_ms - 1);
}

TEST(Clock, TimesAndDatesAreShownInLocalTime) {
    const std::int64_t noon_utc = day_of_date({2026, 6, 30}) * day_ms + 12 * hour_ms;
    EXPECT_EQ(clock_time(noon_utc, cest), "14:00");
    // 23:59 UTC on 30 June plus two hours is already 1 July in local time.
    EXPECT_EQ(clock_time(noon_utc + 12 * hour_ms - minute_ms, cest), "01:59");
    EXPECT_EQ(calendar_date(noon_utc + 12 * hour_ms - minute_ms, cest), "01.07.2026");
    EXPECT_EQ(clock_time(-minute_ms, 0), "23:59");
    EXPECT_EQ(date_text(day_of_date({2026, 12, 18})), "18.12.2026");
}

}  // namespace
}  // namespace learning
