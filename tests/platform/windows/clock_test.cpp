#include "platform/clock.hpp"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/windows/windows_api.hpp"

namespace {

constexpr std::int64_t minute = 60'000;
constexpr std::int64_t hour = 60 * minute;
constexpr std::int64_t ms_from_1601_to_1970 = 11'644'473'600'000;

std::int64_t filetime_ms(const FILETIME& time) {
    const auto steps = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return static_cast<std::int64_t>(steps / 10'000);
}

TEST(WindowsClock, NowIsMillisecondsSince1970) {
    FILETIME before{};
    GetSystemTimeAsFileTime(&before);
    const std::int64_t now = platform::now_ms();
    FILETIME after{};
    GetSystemTimeAsFileTime(&after);
    // The system clock's own steps may be coarser than a millisecond.
    EXPECT_GE(now, filetime_ms(before) - ms_from_1601_to_1970 - 20);
    EXPECT_LE(now, filetime_ms(after) - ms_from_1601_to_1970 + 20);
}

// The system's time zone is not the test's to choose: what it gives now must be the
// offset the system applies now, and every offset one that zones have.
TEST(WindowsClock, TheOffsetIsTheSystemsOwn) {
    FILETIME utc{};
    GetSystemTimeAsFileTime(&utc);
    FILETIME local{};
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    const std::int64_t now = filetime_ms(utc) - ms_from_1601_to_1970;
    EXPECT_EQ(platform::utc_offset_ms(now), filetime_ms(local) - filetime_ms(utc));

    const std::int64_t january = platform::utc_offset_ms(1705320000000);  // 2024-01-15 12:00
    const std::int64_t july = platform::utc_offset_ms(1721044800000);     // 2024-07-15 12:00
    for (const std::int64_t offset : {january, july}) {
        EXPECT_EQ(offset % (15 * minute), 0) << offset;
        EXPECT_LE(offset < 0 ? -offset : offset, 14 * hour) << offset;
    }
    EXPECT_LE(january < july ? july - january : january - july, hour);
}

TEST(WindowsClock, InstantsTheSystemCannotTellGiveNoOffset) {
    EXPECT_EQ(platform::utc_offset_ms(-ms_from_1601_to_1970 - 1), 0);  // before 1601
    EXPECT_EQ(platform::utc_offset_ms(INT64_MIN), 0);
    EXPECT_EQ(platform::utc_offset_ms(INT64_MAX), 0);
}

}  // namespace
