// The learner's clock: the lengths of time every part of learning counts in, the learner's day
// (which begins at 4 a.m. local time), days of the calendar, and the forms in which times and
// dates are shown. Pure: the caller knows the time now and the local offset from UTC.
#pragma once

#include <cstdint>
#include <string>

namespace learning {

inline constexpr std::int64_t second_ms = 1000;
inline constexpr std::int64_t minute_ms = 60 * second_ms;
inline constexpr std::int64_t hour_ms = 60 * minute_ms;
inline constexpr std::int64_t day_ms = 24 * hour_ms;
// A learner's day begins at 4 a.m., so that an answer after midnight still belongs to the
// evening's day.
inline constexpr std::int64_t learner_day_start_ms = 4 * hour_ms;

// The learner's day of a moment: days since 1970 counted in local time, each beginning at 4
// a.m. utc_offset_ms is local time minus UTC at that moment (the caller knows the time zone and
// its summer time). Day N begins on the calendar date N (date_of_day).
std::int64_t learner_day(std::int64_t time_ms, std::int64_t utc_offset_ms);

// The day of a moment on the local calendar (from midnight), counted from 1 January 1970.
std::int64_t calendar_day(std::int64_t time_ms, std::int64_t utc_offset_ms);

// A date of the proleptic Gregorian calendar.
struct CalendarDate {
    std::int64_t year = 1970;
    int month = 1;
    int day = 1;
    bool operator==(const CalendarDate&) const = default;
};

// The date of day `day` counted from 1 January 1970 (day 0), and back.
CalendarDate date_of_day(std::int64_t day);
std::int64_t day_of_date(const CalendarDate& date);

// Whether a date names a day of its month (29 February only in leap years).
bool real_date(const CalendarDate& date);

// "DD.MM.RRRR" of a day counted from 1970, and of a moment in local time.
std::string date_text(std::int64_t day);
std::string calendar_date(std::int64_t time_ms, std::int64_t utc_offset_ms);

// "HH:MM" of a moment in local time.
std::string clock_time(std::int64_t time_ms, std::int64_t utc_offset_ms);

}  // namespace learning
