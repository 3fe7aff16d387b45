#include "platform/clock.hpp"

#include <time.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/posix/environment.hpp"

namespace {

constexpr std::int64_t hour = 3'600'000;

TEST(Clock, NowIsMillisecondsSince1970) {
    timespec before{};
    clock_gettime(CLOCK_REALTIME, &before);
    const std::int64_t now = platform::now_ms();
    timespec after{};
    clock_gettime(CLOCK_REALTIME, &after);
    EXPECT_GE(now, std::int64_t{before.tv_sec} * 1000 + before.tv_nsec / 1'000'000);
    EXPECT_LE(now, std::int64_t{after.tv_sec} * 1000 + after.tv_nsec / 1'000'000);
}

// Warsaw by its zone name, and by a rule that needs no time zone data: the offsets of winter
// and summer, and the last millisecond before each change and the first one after it.
TEST(Clock, TheOffsetFollowsTheZoneAndItsSummerTime) {
    const struct {
        const char* zone;
        std::int64_t time_ms;
        std::int64_t offset_ms;
    } cases[] = {
        {"UTC", 1705320000000, 0},  // 2024-01-15 12:00 UTC
        {"UTC", 1721044800000, 0},  // 2024-07-15 12:00 UTC
        {"UTC", -314366400000, 0},  // 1960-01-15 12:00 UTC
        {"UTC", 0, 0},
        {"Europe/Warsaw", 1705320000000, 1 * hour},
        {"Europe/Warsaw", 1721044800000, 2 * hour},
        {"Europe/Warsaw", 1711846799999, 1 * hour},  // 2024-03-31 00:59:59.999 UTC
        {"Europe/Warsaw", 1711846800000, 2 * hour},  // 01:00 UTC: 2:00 becomes 3:00
        {"Europe/Warsaw", 1729990799999, 2 * hour},  // 2024-10-27 00:59:59.999 UTC
        {"Europe/Warsaw", 1729990800000, 1 * hour},  // 01:00 UTC: 3:00 becomes 2:00
        {"Asia/Kolkata", 1705320000000, 5 * hour + hour / 2},
        {"America/New_York", 1705320000000, -5 * hour},
        {"America/New_York", 1721044800000, -4 * hour},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1705320000000, 1 * hour},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1721044800000, 2 * hour},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1711846799999, 1 * hour},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1711846800000, 2 * hour},
        // Before 1970 an instant lies in the second that begins before it, not after.
        {"Europe/Warsaw", -307584000001, 1 * hour},  // 1960-04-02 23:59:59.999 UTC
        {"Europe/Warsaw", -307584000000, 2 * hour},
    };
    test::ScopedVariable tz("TZ", std::nullopt);
    std::string without_data;
    for (const auto& c : cases) {
        const bool named = c.zone[0] != 'C' && c.zone != std::string_view("UTC");
        if (named && !std::filesystem::exists(std::string("/usr/share/zoneinfo/") + c.zone)) {
            without_data += std::string(" ") + c.zone;
            continue;
        }
        tz.set(c.zone);
        EXPECT_EQ(platform::utc_offset_ms(c.time_ms), c.offset_ms) << c.zone << " " << c.time_ms;
    }
    if (!without_data.empty()) GTEST_SKIP() << "no time zone data for" << without_data;
}

TEST(Clock, AChangeOfTheZoneCountsAtOnce) {
    const test::ScopedVariable restored("TZ", "UTC");
    const struct {
        const char* zone;
        std::int64_t offset_ms;
    } changes[] = {
        {"UTC", 0},
        {"Europe/Warsaw", 2 * hour},
        {"UTC", 0},
        {"Asia/Kolkata", 5 * hour + hour / 2},
    };
    for (const auto& change : changes) {
        setenv("TZ", change.zone, 1);  // no tzset(): the clock must see the change itself
        EXPECT_EQ(platform::utc_offset_ms(1721044800000), change.offset_ms) << change.zone;
    }
}

}  // namespace
