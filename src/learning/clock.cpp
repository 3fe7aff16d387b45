/*
 * Turns moments in milliseconds into day numbers, and day numbers into calendar dates and back,
 * with integer arithmetic alone. Every division of a time or an offset rounds down, so moments
 * before 1970 and offsets west of UTC land on the right day. The text forms at the end build on
 * these steps, and no state is kept between calls.
 */
#include "learning/clock.hpp"

#include <cstdio>

namespace learning {
namespace {

// C++ division cuts toward zero, so a quotient with a remainder is lowered by one when the signs
// differ: -1 / day_ms gives 0, but the day before 1970 must be -1.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// a mod b in [0, b), for b > 0.
std::int64_t floor_mod(std::int64_t a, std::int64_t b) {
    const std::int64_t r = a % b;
    return r < 0 ? r + b : r;
}

bool leap_year(std::int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

}  // namespace

// For 26 h after the epoch at an offset of 1 h, 03:00 local on 2 January, the rest is 2 + 1 - 4 =
// -1 h, which rounds down to -1 day; 1 + 0 - 1 gives day 0, still the evening's day.
std::int64_t learner_day(std::int64_t time_ms, std::int64_t utc_offset_ms) {
    // Split both into whole days and the rest, so that no sum can overflow.
    const std::int64_t rest =
        floor_mod(time_ms, day_ms) + floor_mod(utc_offset_ms, day_ms) - learner_day_start_ms;
    return floor_div(time_ms, day_ms) + floor_div(utc_offset_ms, day_ms) + floor_div(rest, day_ms);
}

std::int64_t calendar_day(std::int64_t time_ms, std::int64_t utc_offset_ms) {
    const std::int64_t rest = floor_mod(time_ms, day_ms) + floor_mod(utc_offset_ms, day_ms);
    return floor_div(time_ms, day_ms) + floor_div(utc_offset_ms, day_ms) + floor_div(rest, day_ms);
}

// Days and dates by the civil-calendar arithmetic of eras of 400 years (146,097 days), the
// year taken to begin in March so that the leap day comes last.
CalendarDate date_of_day(std::int64_t day) {
    day += 719468;  // from 1970-01-01 to 0000-03-01
    const std::int64_t era = floor_div(day, 146097);
    const std::int64_t day_of_era = day - era * 146097;
    // The subtractions even out the leap days so that 365 divides exactly into years. The last
    // term matters only on the era's final day: 146096 - 100 + 4 - 1 = 145999 gives year 399,
    // where 146000 would give 400.
    const std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    // From March on, five months in a row hold 153 days, which lets one formula give the month
    // without a table. Day 306 gives (1530 + 2) / 153 = 10, which is January.
    const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
    const int day_of_month = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
    const int month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
    return {year_of_era + era * 400 + (month <= 2 ? 1 : 0), month, day_of_month};
}

// The date must be real, because it is not checked here: 31 April gives the same number as 1 May.
std::int64_t day_of_date(const CalendarDate& date) {
    const std::int64_t year = date.year - (date.month <= 2 ? 1 : 0);
    const std::int64_t era = floor_div(year, 400);
    const std::int64_t year_of_era = year - era * 400;
    const int shifted_month = date.month > 2 ? date.month - 3 : date.month + 9;
    const std::int64_t day_of_year = (153 * shifted_month + 2) / 5 + date.day - 1;
    const std::int64_t day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

bool real_date(const CalendarDate& date) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is tested before it serves as an index into the table.
    if (date.month < 1 || date.month > 12 || date.day < 1) return false;
    const int in_month = date.month == 2 && leap_year(date.year) ? 29 : days[date.month - 1];
    return date.day <= in_month;
}

std::string date_text(std::int64_t day) {
    const CalendarDate date = date_of_day(day);
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%04lld", date.day, date.month,
                  static_cast<long long>(date.year));
    return text;
}

std::string calendar_date(std::int64_t time_ms, std::int64_t utc_offset_ms) {
    return date_text(calendar_day(time_ms, utc_offset_ms));
}

std::string clock_time(std::int64_t time_ms, std::int64_t utc_offset_ms) {
    // Two remainders can add up to nearly two days, hence the second remainder: 23:30 UTC at an
    // offset of 1 h is 24.5 h, shown as 00:30. Seconds are dropped, not rounded.
    const std::int64_t minutes =
        (floor_mod(time_ms, day_ms) + floor_mod(utc_offset_ms, day_ms)) % day_ms / minute_ms;
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(minutes / 60),
                  static_cast<int>(minutes % 60));
    return text;
}

}  // namespace learning
