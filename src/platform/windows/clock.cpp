#include "platform/clock.hpp"
#include "platform/windows/windows_api.hpp"

namespace platform {
namespace {

// FILETIME counts 100 ns steps from 1601-01-01 UTC.
constexpr std::int64_t filetime_steps_per_ms = 10'000;
constexpr std::int64_t ms_from_1601_to_1970 = 11'644'473'600'000;

bool system_time_of(std::int64_t filetime, SYSTEMTIME& time) {
    FILETIME file{};
    file.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(filetime) & 0xFFFFFFFFu);
    file.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(filetime) >> 32);
    return FileTimeToSystemTime(&file, &time) != 0;
}

bool filetime_of(const SYSTEMTIME& time, std::int64_t& filetime) {
    FILETIME file{};
    if (!SystemTimeToFileTime(&time, &file)) return false;
    filetime = static_cast<std::int64_t>((static_cast<std::uint64_t>(file.dwHighDateTime) << 32) |
                                         file.dwLowDateTime);
    return true;
}

}  // namespace

// The time zone's rules for the year of the instant, so that an instant of an earlier year
// gets the summer time of that year.
std::int64_t utc_offset_ms(std::int64_t time_ms) {
    // SYSTEMTIME spans the years 1601 to 30827; outside them the system cannot tell.
    constexpr std::int64_t last_ms = 900'000'000'000'000;  // in the year 30489
    if (time_ms < -ms_from_1601_to_1970 || time_ms > last_ms) return 0;
    const std::int64_t utc_filetime = (time_ms + ms_from_1601_to_1970) * filetime_steps_per_ms;
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    TIME_ZONE_INFORMATION zone{};
    std::int64_t local_filetime = 0;
    if (!system_time_of(utc_filetime, utc)) return 0;
    if (!GetTimeZoneInformationForYear(utc.wYear, nullptr, &zone) &&
        GetTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID) {
        return 0;
    }
    if (!SystemTimeToTzSpecificLocalTime(&zone, &utc, &local) ||
        !filetime_of(local, local_filetime)) {
        return 0;
    }
    // Both sides in whole milliseconds: SYSTEMTIME holds no finer steps.
    const std::int64_t utc_ms = utc_filetime / filetime_steps_per_ms;
    return local_filetime / filetime_steps_per_ms - utc_ms;
}

}  // namespace platform
