// Polish counts: one, a few, many.
#include "console/plural.hpp"

#include <gtest/gtest.h>

namespace {

// Only 1 takes the first form. Counts ending in 2 to 4 take the second, but 12 to 14 the third:
// 102 wpisy, 112 wpisów. 21, 101 and 1001 take the third as well, despite their final 1.
TEST(PolishPlural, EveryCountTakesItsForm) {
    const struct {
        std::uint64_t count;
        const char* shown;
    } cases[] = {
        {0, "0 wpisów"},    {1, "1 wpis"},       {2, "2 wpisy"},      {4, "4 wpisy"},
        {5, "5 wpisów"},    {11, "11 wpisów"},   {12, "12 wpisów"},   {14, "14 wpisów"},
        {21, "21 wpisów"},  {22, "22 wpisy"},    {25, "25 wpisów"},   {101, "101 wpisów"},
        {102, "102 wpisy"}, {111, "111 wpisów"}, {112, "112 wpisów"}, {1001, "1001 wpisów"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(polish_count(c.count, "wpis", "wpisy", "wpisów"), c.shown) << c.count;
    }
}

}  // namespace
