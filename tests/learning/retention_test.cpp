// The one rule of retention, which the end of a session and `stats` share.
#include "learning/retention.hpp"

#include <gtest/gtest.h>

namespace {

using learning::CardState;

// A CardState and a flag for the day's first answer decide together: a card in review still fails
// to count when the flag is false.
TEST(Retention, OnlyTheFirstAnswerOfTheDayToACardInReviewCounts) {
    EXPECT_TRUE(learning::counts_for_retention(CardState::review, true));
    EXPECT_FALSE(learning::counts_for_retention(CardState::review, false));
    // The flag stays true here, so the state alone has to turn these cards down.
    for (const CardState step : {CardState::fresh, CardState::learning, CardState::relearning}) {
        EXPECT_FALSE(learning::counts_for_retention(step, true));
    }
}

TEST(Retention, TheShareIsRoundedHalfUpAndNoneWithoutAnswers) {
    learning::Retention counted;
    // With nothing counted there is no percentage at all, which a caller can tell from 0%.
    EXPECT_FALSE(learning::retention_percent(counted));
    // Only Again fails, and Hard passes: five of these eight pass, 62.5%, which cutting off or
    // rounding half to even would make 62.
    for (const auto rating :
         {learning::Rating::good, learning::Rating::hard, learning::Rating::again,
          learning::Rating::again, learning::Rating::easy, learning::Rating::again,
          learning::Rating::good, learning::Rating::good}) {
        counted.count(rating);
    }
    EXPECT_EQ(counted.passed, 5u);
    EXPECT_EQ(counted.total, 8u);
    EXPECT_EQ(learning::retention_percent(counted), 63u);  // 62.5
}

}  // namespace
