// What each retention would ask and give, from a learner's cards.
#include "learning/simulation.hpp"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "learning/fit_fixtures.hpp"

namespace {

using learning::Card;
using learning::CardState;
using learning::RetentionOutlook;

// A card in review, last seen `ago` days before day 1000.
Card in_review(double stability, std::int64_t ago) {
    Card card;
    card.state = CardState::review;
    card.stability = stability;
    card.difficulty = 5.0;
    card.reps = 5;
    card.last_review_day = 1000 - ago;
    card.last_review_ms = card.last_review_day * 86'400'000;
    return card;
}

TEST(RetentionOutlook, NoCardsAskNothing) {
    const auto outlook = learning::retention_outlook({}, learning::default_weights, 1000,
                                                     learning::outlook_retentions);
    ASSERT_EQ(outlook.size(), 5U);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(outlook[i].retention, learning::outlook_retentions[i]);
        EXPECT_EQ(outlook[i].reviews_per_day, 0.0);
        EXPECT_EQ(outlook[i].remembered, 0.0);
    }
}

// A card whose next review falls past the year is only forgotten a little more by its end; at
// a retention high enough it comes back within the year.
TEST(RetentionOutlook, ACardDueAfterTheYearIsNotReviewed) {
    const Card card = in_review(1500.0, 10);
    const std::vector<Card> cards{card};
    const double retentions[] = {0.90, 0.97};
    const auto outlook =
        learning::retention_outlook(cards, learning::default_weights, 1000, retentions, 365);
    EXPECT_EQ(outlook[0].reviews_per_day, 0.0);
    EXPECT_NEAR(outlook[0].remembered,
                learning::forgetting_curve(375.0, 1500.0, learning::default_weights), 1e-12);
    EXPECT_GT(outlook[1].reviews_per_day * 365, 1.0);
    EXPECT_GT(outlook[1].remembered, outlook[0].remembered);
}

// On a learner's own cards: the higher the retention, the more reviews and the more
// remembered, never more than all of them.
TEST(RetentionOutlook, HigherRetentionAsksMoreAndKeepsMore) {
    const learning::History history = test::fit_history("steady");
    std::map<std::uint32_t, std::vector<learning::Review>> reviews;
    for (const auto& answer : history.answers) {
        reviews[answer.card].push_back(
            {answer.time_ms, learning::learner_day(answer.time_ms, 0), answer.rating});
    }
    std::vector<Card> cards;
    for (const auto& [card, list] : reviews) {
        cards.push_back(learning::replay(list, learning::SchedulerSettings{}, card));
    }
    const std::int64_t today = learning::learner_day(history.answers.back().time_ms, 0) + 1;
    const auto outlook = learning::retention_outlook(cards, learning::default_weights, today,
                                                     learning::outlook_retentions);
    for (std::size_t i = 1; i < outlook.size(); ++i) {
        EXPECT_GT(outlook[i].reviews_per_day, outlook[i - 1].reviews_per_day);
        EXPECT_GT(outlook[i].remembered, outlook[i - 1].remembered);
    }
    EXPECT_GT(outlook.front().remembered, 0.5);
    EXPECT_LT(outlook.back().remembered, 1.0);
}

}  // namespace
