#include "platform/clock.hpp"

#include <chrono>

namespace platform {

// The system clock counts from 1970 UTC on every system C++20 knows.
std::int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace platform
