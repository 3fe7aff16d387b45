/*
 * Chooses the noun form from the last digits of the count.
 */
#include "console/plural.hpp"

std::string_view polish_plural(std::uint64_t count, std::string_view one, std::string_view few,
                               std::string_view many) {
    if (count == 1) return one;
    const std::uint64_t last = count % 10;
    const std::uint64_t last_two = count % 100;
    // 22 has last 2 and last_two 22, so it takes `few`; 112 has last_two 12 and takes `many`.
    if (last >= 2 && last <= 4 && (last_two < 12 || last_two > 14)) return few;
    return many;
}

std::string polish_count(std::uint64_t count, std::string_view one, std::string_view few,
                         std::string_view many) {
    return std::to_string(count) + " " + std::string(polish_plural(count, one, few, many));
}
