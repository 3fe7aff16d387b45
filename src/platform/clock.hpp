// The wall clock, and the local time zone's offset from UTC, for the review log's times and
// the learner's days.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since 1970-01-01 00:00 UTC, leap seconds not counted.
std::int64_t now_ms();

// Local time minus UTC at the instant `time_ms` (milliseconds since 1970 UTC), in
// milliseconds, summer time included: the local time zone's rules for that instant, as TZ
// names them on POSIX systems and the system's time zone on Windows. 0 when the system
// cannot tell (an instant outside the range it knows).
std::int64_t utc_offset_ms(std::int64_t time_ms);

}  // namespace platform
