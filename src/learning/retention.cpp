/*
 * Picks the answers that count for retention and works out their percentage.
 */
#include "learning/retention.hpp"

namespace learning {

bool counts_for_retention(CardState before, bool first_of_day) {
    return first_of_day && before == CardState::review;
}

std::optional<unsigned> retention_percent(const Retention& retention) {
    if (retention.total == 0) return std::nullopt;
    // Integer rounding: 1 of 8 gives (200 + 8) / 16 = 13.
    return static_cast<unsigned>((200 * retention.passed + retention.total) /
                                 (2 * retention.total));
}

}  // namespace learning
