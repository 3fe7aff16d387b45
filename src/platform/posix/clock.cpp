#include <time.h>

#include "platform/clock.hpp"

namespace platform {

// tzset() first: localtime_r need not look at TZ again once it has read it, and a change of
// TZ while the program runs (the tests make one) must count.
std::int64_t utc_offset_ms(std::int64_t time_ms) {
    std::int64_t seconds = time_ms / 1000;
    if (time_ms % 1000 < 0) --seconds;  // the second the instant lies in, also before 1970
    const auto instant = static_cast<time_t>(seconds);
    tzset();
    struct tm local {};
    if (localtime_r(&instant, &local) == nullptr) return 0;
    return static_cast<std::int64_t>(local.tm_gmtoff) * 1000;
}

}  // namespace platform
