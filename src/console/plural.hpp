// Counts in proper Polish: the noun takes one of three forms after a number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The form of a noun for `count`: `one` for 1 ("wpis"); `few` for 2 to 4 and every count that
// ends in 2 to 4 but not in 12 to 14 ("wpisy": 22, 34, 102); `many` for every other count
// ("wpisów": 0, 5 to 21, 25, 111, 112). Texts are in any encoding; only the count is looked at.
std::string_view polish_plural(std::uint64_t count, std::string_view one, std::string_view few,
                               std::string_view many);

// The count and its noun: "1 wpis", "3 wpisy", "5 wpisów".
std::string polish_count(std::uint64_t count, std::string_view one, std::string_view few,
                         std::string_view many);
