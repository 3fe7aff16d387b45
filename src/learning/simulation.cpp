#include "learning/simulation.hpp"

#include <algorithm>

#include "learning/seeded_draws.hpp"

namespace learning {
namespace {

// The paths followed at each retention over all the cards, and at most per card: enough that
// the figures shown (a tenth of a review a day, a percent) hold still between runs of
// different sizes.
constexpr std::size_t paths_wanted = 8000;
constexpr std::size_t most_paths_per_card = 64;

struct Totals {
    double reviews = 0.0;
    double remembered = 0.0;
};

// One path of a card through the days [today, end): its reviews, and its chance of recall on
// the day `end`.
Totals follow(Card card, const SchedulerSettings& settings, std::int64_t today, std::int64_t end,
              SeededDraws& draws) {
    std::int64_t day = std::max(today, card.last_review_day);
    if (card.state == CardState::review) {
        day = std::max(today, card.last_review_day + next_interval(card.stability, settings));
    }
    const auto recall_on = [&](std::int64_t on) {
        const auto elapsed = std::max<std::int64_t>(0, on - card.last_review_day);
        return forgetting_curve(static_cast<double>(elapsed), card.stability, settings.w);
    };
    Totals totals;
    while (day < end) {
        ++totals.reviews;
        // A step on the day is passed; a review is passed with the chance of recall.
        const bool passed = card.state != CardState::review || draws.unit() < recall_on(day);
        // Noon of the day: the time matters only to the steps, which stay on the day.
        const Review review{day * day_ms + day_ms / 2, day, passed ? Rating::good : Rating::again};
        card = review_card(card, review, settings, 0);
        if (card.state == CardState::review) day += std::max(card.interval_days, 1);
    }
    totals.remembered = recall_on(end);
    return totals;
}

}  // namespace

std::vector<RetentionOutlook> retention_outlook(std::span<const Card> cards, const Weights& w,
                                                std::int64_t today,
                                                std::span<const double> retentions, int days) {
    const std::int64_t end = today + std::max(days, 1);
    const auto answered = static_cast<std::size_t>(std::count_if(
        cards.begin(), cards.end(), [](const Card& c) { return c.state != CardState::fresh; }));
    const std::size_t paths =
        answered == 0 ? 0
                      : std::clamp<std::size_t>((paths_wanted + answered - 1) / answered, 1,
                                                most_paths_per_card);
    std::vector<RetentionOutlook> outlook;
    for (const double retention : retentions) {
        SchedulerSettings settings;
        settings.w = w;
        settings.desired_retention = retention;
        settings.fuzz = false;
        Totals sum;
        for (std::size_t c = 0; c < cards.size(); ++c) {
            const Card& card = cards[c];
            if (card.state == CardState::fresh) continue;
            for (std::size_t path = 0; path < paths; ++path) {
                // Each path draws from a seed of its own, the same at every retention, so that
                // the rows differ by the retention alone.
                SeededDraws draws(c * most_paths_per_card + path);
                const Totals one = follow(card, settings, today, end, draws);
                sum.reviews += one.reviews;
                sum.remembered += one.remembered;
            }
        }
        const double followed = static_cast<double>(answered * paths);
        outlook.push_back(
            {retention,
             followed == 0.0 ? 0.0 : sum.reviews / paths / static_cast<double>(end - today),
             followed == 0.0 ? 0.0 : sum.remembered / followed});
    }
    return outlook;
}

}  // namespace learning
