#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>

#include "platform/clock.hpp"

namespace platform {
namespace {

// Reads the time zone again when TZ has changed since the last call (the tests change it):
// localtime_r need not look at TZ again once it has read it. Not on every call: with TZ
// unset, tzset() looks at /etc/localtime each time, which made a call 0.6 us instead of
// 0.1 us.
void follow_tz() {
    static bool read = false;
    static std::optional<std::string> last;
    const char* tz = getenv("TZ");
    const bool same = read && (tz == nullptr ? !last : last && *last == tz);
    if (same) return;
    tzset();
    read = true;
    last = tz == nullptr ? std::nullopt : std::optional<std::string>(tz);
}

}  // namespace

std::int64_t utc_offset_ms(std::int64_t time_ms) {
    std::int64_t seconds = time_ms / 1000;
    if (time_ms % 1000 < 0) --seconds;  // the second the instant lies in, also before 1970
    const auto instant = static_cast<time_t>(seconds);
    follow_tz();
    struct tm local {};
    if (localtime_r(&instant, &local) == nullptr) return 0;
    return static_cast<std::int64_t>(local.tm_gmtoff) * 1000;
}

}  // namespace platform
