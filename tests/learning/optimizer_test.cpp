#include "learning/optimizer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "learning/cards.hpp"
#include "learning/fit_fixtures.hpp"
#include "learning/seeded_draws.hpp"

namespace {

using learning::Fit;
using learning::History;
using learning::Rating;
using learning::TrainingSet;
using learning::Weights;

constexpr std::int64_t minute_ms = 60'000;
constexpr std::int64_t hour_ms = 60 * minute_ms;
constexpr std::int64_t day_ms = 24 * hour_ms;
constexpr std::int64_t start_ms = test::fit_start_ms;

std::int64_t on_utc(std::int64_t) {
    return 0;
}

TrainingSet set_of(const History& history) {
    return learning::training_set(std::span(&history, 1), on_utc);
}

// The fixtures are learners whose memory follows FSRS-6 with weights of their own, fitted by
// the reference optimiser (tools/fsrs-reference/fit.mjs). On each, the weights fitted here
// predict recall at least about as well as the reference's (a log loss within 1% of it), and
// better than the defaults. The reviews scored are the reference's, and the log loss of the
// default and the reference's weights is what ts-fsrs finds, review for review.
TEST(FsrsFit, FitsEachLearnerAtLeastAsWellAsTheReference) {
    const std::vector<test::ReferenceFit> references = test::reference_fits();
    ASSERT_GE(references.size(), 5U);
    std::ostringstream table;
    table << std::fixed << std::setprecision(4);
    for (const test::ReferenceFit& reference : references) {
        SCOPED_TRACE(reference.learner);
        const History history = test::fit_history(reference.learner);
        const TrainingSet set = set_of(history);
        ASSERT_EQ(history.answers.size(), reference.answers);
        ASSERT_EQ(set.answers_read, reference.answers);
        ASSERT_EQ(set.scored, reference.reviews);

        const learning::Evaluation by_reference = learning::evaluate(set, reference.weights);
        EXPECT_NEAR(by_reference.log_loss, reference.reference_log_loss, 1e-9);
        EXPECT_NEAR(learning::evaluate(set, learning::default_weights).log_loss,
                    reference.default_log_loss, 1e-9);

        const Fit fit = learning::fit_weights(set);
        ASSERT_EQ(fit.outcome, Fit::Outcome::fitted);
        EXPECT_TRUE(learning::weights_within_bounds(fit.weights));
        EXPECT_LE(fit.fitted.log_loss, by_reference.log_loss * 1.01);
        EXPECT_LT(fit.fitted.log_loss, fit.with_defaults.log_loss);
        table << "  " << std::setw(8) << std::left << reference.learner << std::right
              << std::setw(7) << reference.answers << std::setw(7) << reference.reviews
              << "   log loss " << fit.with_defaults.log_loss << " " << by_reference.log_loss << " "
              << fit.fitted.log_loss << "   RMSE(bins) " << fit.with_defaults.rmse_bins << " "
              << by_reference.rmse_bins << " " << fit.fitted.rmse_bins << "\n";
    }
    std::cout << "FSRS-6 fits (learner, answers, reviews scored; default, reference, Trelvik):\n"
              << table.str();
}

// The derivatives that each step follows are those of the loss: against central differences
// at a point inside every bound, on a learner's history.
TEST(FsrsFit, GradientIsTheLossDerivative) {
    const TrainingSet set = set_of(test::fit_history("steady"));
    std::vector<std::uint32_t> cards;
    for (std::uint32_t card = 0; card < 60; ++card) cards.push_back(card);
    Weights w = {0.4, 1.5,  3.0, 9.0, 6.0, 0.7, 2.5, 0.05, 1.7, 0.2, 0.8,
                 1.3, 0.08, 0.3, 1.5, 0.5, 2.0, 0.4, 0.15, 0.1, 0.25};
    const learning::LossGradient at = learning::loss_gradient(set, cards, w);
    ASSERT_GT(at.loss, 0.0);
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double h = 1e-6 * std::max(1.0, std::abs(w[i]));
        Weights up = w;
        Weights down = w;
        up[i] += h;
        down[i] -= h;
        const double numeric = (learning::loss_gradient(set, cards, up).loss -
                                learning::loss_gradient(set, cards, down).loss) /
                               (2 * h);
        EXPECT_NEAR(at.gradient[i], numeric, 1e-4 * std::max(1.0, std::abs(numeric)))
            << "weight " << i;
    }
}

// The reviews scored are the answers a learner's day or more after the card's answer before,
// days beginning at 4 a.m. local time; several dictionaries' answers are scored in one time
// order, each card of its own.
TEST(FsrsFit, ScoresAnswersADayOrMoreAfterTheCardsAnswerBefore) {
    const auto history = [](std::string name, std::size_t cards,
                            std::vector<learning::Replayed> answers) {
        History h;
        h.dictionary = std::move(name);
        h.words.resize(cards, "a");
        h.directions.resize(cards, learning::Direction::english);
        h.answers = std::move(answers);
        return h;
    };
    const std::int64_t day = start_ms + 10 * hour_ms;  // 10:00 UTC
    const std::vector<History> histories = {
        history("A", 2,
                {{day, 0, Rating::good},
                 {day + 10 * minute_ms, 0, Rating::good},  // same day
                 {day + 17 * hour_ms, 0, Rating::again},   // 03:00: still that day
                 {day + 19 * hour_ms, 0, Rating::good},    // 05:00: the next day
                 {day + 3 * day_ms, 1, Rating::hard},      // a card's first answer
                 {day + 5 * day_ms, 1, Rating::easy}}),
        history("B", 1, {{day + day_ms, 0, Rating::good}, {day + 4 * day_ms, 0, Rating::again}}),
    };
    const TrainingSet set = learning::training_set(histories, on_utc);
    EXPECT_EQ(set.answers_read, 8U);
    EXPECT_EQ(set.scored, 3U);
    ASSERT_EQ(set.card_starts, (std::vector<std::uint32_t>{0, 4, 6, 8}));
    std::vector<std::int32_t> elapsed;
    std::vector<bool> scored;
    for (const auto& answer : set.answers) {
        elapsed.push_back(answer.elapsed_days);
        scored.push_back(answer.weight > 0.0f);
    }
    EXPECT_EQ(elapsed, (std::vector<std::int32_t>{0, 0, 0, 1, 0, 2, 0, 3}));
    EXPECT_EQ(scored, (std::vector<bool>{false, false, false, true, false, true, false, true}));
    // Recency by the time order of all three: the first of B's cards, then A's two.
    EXPECT_FLOAT_EQ(set.answers[3].weight, 0.25f);
    EXPECT_FLOAT_EQ(set.answers[7].weight, 0.25f + 0.75f / 8.0f);
    EXPECT_FLOAT_EQ(set.answers[5].weight, 1.0f);
}

History one_card(int answers, std::int64_t gap_ms, const std::vector<Rating>& ratings) {
    History h;
    h.dictionary = "A";
    h.words = {"a"};
    h.directions = {learning::Direction::english};
    for (int i = 0; i < answers; ++i) {
        h.answers.push_back({start_ms + 5 * hour_ms + i * gap_ms, 0,
                             ratings[static_cast<std::size_t>(i) % ratings.size()]});
    }
    return h;
}

// RMSE(bins) compares each bin's mean prediction with its share recalled, the bins by days
// since the answer before (1 to 3 days, 4 to 13, ...): four cards reviewed a day after their
// first answer, two of them recalled, and two reviewed after five days, both recalled.
TEST(FsrsFit, RmseComparesEachBinsMeanPredictionWithItsShareRecalled) {
    History history;
    history.dictionary = "A";
    const std::pair<int, Rating> reviews[] = {{1, Rating::good}, {1, Rating::again},
                                              {1, Rating::hard}, {1, Rating::again},
                                              {5, Rating::easy}, {5, Rating::good}};
    for (std::uint32_t card = 0; card < 6; ++card) {
        history.words.push_back("w" + std::to_string(card));
        history.directions.push_back(learning::Direction::english);
        history.answers.push_back({start_ms + 5 * hour_ms + card * minute_ms, card, Rating::good});
    }
    for (std::uint32_t card = 0; card < 6; ++card) {
        history.answers.push_back(
            {start_ms + 5 * hour_ms + reviews[card].first * day_ms + card * minute_ms, card,
             reviews[card].second});
    }
    std::stable_sort(history.answers.begin(), history.answers.end(),
                     [](const auto& a, const auto& b) { return a.time_ms < b.time_ms; });
    const Weights& w = learning::default_weights;
    const double one_day = learning::forgetting_curve(1, w[2], w);
    const double five_days = learning::forgetting_curve(5, w[2], w);
    const learning::Evaluation evaluation = learning::evaluate(set_of(history), w);
    EXPECT_NEAR(evaluation.rmse_bins,
                std::sqrt((4 * (one_day - 0.5) * (one_day - 0.5) +
                           2 * (five_days - 1.0) * (five_days - 1.0)) /
                          6),
                1e-12);
    EXPECT_NEAR(evaluation.log_loss,
                -(2 * std::log(one_day) + 2 * std::log(1 - one_day) + 2 * std::log(five_days)) / 6,
                1e-12);
}

// Below the minimum of reviews scored the defaults stay, and how many there are is told.
TEST(FsrsFit, TooFewReviewsKeepTheDefaults) {
    const History history = one_card(300, day_ms, {Rating::good, Rating::again, Rating::hard});
    const Fit fit = learning::fit_weights(set_of(history));
    EXPECT_EQ(fit.outcome, Fit::Outcome::too_few_reviews);
    EXPECT_EQ(fit.scored, 299U);
    EXPECT_EQ(fit.answers, 300U);
    EXPECT_EQ(fit.weights, learning::default_weights);
    EXPECT_TRUE(std::isfinite(fit.with_defaults.log_loss));
}

// Logs no memory follows: one card answered 10,000 times, a card answered on one day only,
// every other answer Again with years between answers, random answers. The fit ends with weights
// within their bounds (or the defaults, when it finds none better), and finite measures.
TEST(FsrsFit, OddLogsGiveBoundedWeightsOrTheDefaults) {
    struct Case {
        const char* what;
        History history;
        std::uint64_t scored;
    };
    std::vector<Case> cases;
    cases.push_back({"one card answered 10,000 times a day apart",
                     one_card(10'000, day_ms, {Rating::good, Rating::easy, Rating::again}),
                     learning::longest_card - 1});
    cases.push_back({"one card answered 10,000 times in a day",
                     one_card(10'000, 5000, {Rating::again, Rating::good}), 0});
    History lapses;
    lapses.dictionary = "A";
    for (std::uint32_t card = 0; card < 200; ++card) {
        lapses.words.push_back("w" + std::to_string(card));
        lapses.directions.push_back(learning::Direction::english);
        for (int i = 0; i < 4; ++i) {
            lapses.answers.push_back({start_ms + 5 * hour_ms + i * 900 * day_ms + card * minute_ms,
                                      card, i % 2 == 0 ? Rating::again : Rating::easy});
        }
    }
    std::stable_sort(lapses.answers.begin(), lapses.answers.end(),
                     [](const auto& a, const auto& b) { return a.time_ms < b.time_ms; });
    cases.push_back({"every other answer Again, 900 days apart", lapses, 600});
    // Noise: 3,000 answers to 100 cards, any rating after any time up to 3 years.
    History noise;
    noise.dictionary = "A";
    for (std::uint32_t card = 0; card < 100; ++card) {
        noise.words.push_back("w" + std::to_string(card));
        noise.directions.push_back(learning::Direction::english);
    }
    learning::SeededDraws draws(99);
    std::int64_t time = start_ms;
    std::uint64_t scored = 0;
    std::vector<std::int64_t> last_day(100, -1);
    for (int i = 0; i < 3000; ++i) {
        time += static_cast<std::int64_t>(draws.next() % (30 * day_ms));
        const auto card = static_cast<std::uint32_t>(draws.next() % 100);
        const std::int64_t day = learning::learner_day(time, 0);
        if (last_day[card] >= 0 && day > last_day[card]) ++scored;
        last_day[card] = day;
        noise.answers.push_back({time, card, static_cast<Rating>(1 + draws.next() % 4)});
    }
    cases.push_back({"random answers at random times", noise, scored});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TrainingSet set = set_of(c.history);
        EXPECT_EQ(set.scored, c.scored);
        const Fit fit = learning::fit_weights(set);
        EXPECT_TRUE(learning::weights_within_bounds(fit.weights));
        EXPECT_TRUE(std::isfinite(fit.with_defaults.log_loss));
        EXPECT_TRUE(std::isfinite(fit.with_defaults.rmse_bins));
        if (fit.outcome != Fit::Outcome::too_few_reviews) {
            EXPECT_TRUE(std::isfinite(fit.fitted.log_loss));
            EXPECT_TRUE(std::isfinite(fit.fitted.rmse_bins));
        }
        if (fit.outcome != Fit::Outcome::fitted) {
            EXPECT_EQ(fit.weights, learning::default_weights);
        }
    }
}

}  // namespace
