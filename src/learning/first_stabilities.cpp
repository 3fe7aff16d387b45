#include "learning/first_stabilities.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace learning {
namespace {

// What the first scored reviews of cards first rated `rating` say: for each number of days
// since the first answer, how many were recalled of how many.
struct FirstReviews {
    std::map<std::int32_t, std::pair<double, double>> by_days;  // days: recalled, total
    double total = 0.0;
};

// The stability, within [0.001, 100], whose forgetting curve (with the default decay) best
// fits `reviews`, drawn a little towards `usual` and each day's share towards the mean
// recall `average` (as the reference searches it).
double first_stability(const FirstReviews& reviews, double usual, double average) {
    const auto loss = [&](double s) {
        double sum = std::abs(s - usual) / 16.0;
        for (const auto& [days, counts] : reviews.by_days) {
            const auto [passed, total] = counts;
            const double recall = (passed + average) / (total + 1.0);
            const double r = forgetting_curve(days, s, default_weights);
            sum -= total * (recall * std::log(r) + (1.0 - recall) * std::log(1.0 - r));
        }
        return sum;
    };
    double low = weight_bounds[0].low;
    double high = weight_bounds[0].high;
    for (int i = 0; i < 1000 && high - low > 1e-12; ++i) {
        const double third = (high - low) / 3.0;
        if (loss(low + third) < loss(high - third)) {
            high -= third;
        } else {
            low += third;
        }
    }
    return (low + high) / 2.0;
}

// Which cards are usual, as the reference tells them: for each first rating, the numbers of
// days before the first scored review shared by fewest cards, at least 20 cards or 5% of them
// in all, are unusual, and so is any number of days that fewer than 6 cards share or that is
// over 100 (365 for Easy). A card never scored is usual.
std::vector<bool> usual_cards(const TrainingSet& set) {
    const std::size_t cards = set.card_starts.size() - 1;
    // Each card's first rating and the days before its first scored review (-1: none).
    std::vector<std::pair<std::size_t, std::int32_t>> first(cards, {0, -1});
    // By first rating: the cards of each number of days.
    std::array<std::map<std::int32_t, std::size_t>, 4> days_by_rating;
    for (std::size_t card = 0; card < cards; ++card) {
        const std::size_t start = set.card_starts[card];
        for (std::size_t i = start + 1; i < set.card_starts[card + 1]; ++i) {
            if (set.answers[i].weight == 0.0f) continue;
            first[card] = {static_cast<std::size_t>(set.answers[start].rating) - 1,
                           set.answers[i].elapsed_days};
            ++days_by_rating[first[card].first][first[card].second];
            break;
        }
    }
    std::array<std::map<std::int32_t, bool>, 4> unusual;
    for (std::size_t rating = 0; rating < 4; ++rating) {
        std::vector<std::pair<std::size_t, std::int32_t>> groups;  // cards, days
        std::size_t total = 0;
        for (const auto& [days, count] : days_by_rating[rating]) {
            groups.push_back({count, days});
            total += count;
        }
        // Fewest cards first; of as many, fewest days first.
        std::sort(groups.begin(), groups.end());
        const std::int32_t longest = rating == 3 ? 365 : 100;
        std::size_t left_out = 0;
        for (const auto& [count, days] : groups) {
            if (left_out + count < std::max<std::size_t>(20, total / 20)) {
                left_out += count;
                unusual[rating][days] = true;
            } else if (count < 6 || days > longest) {
                unusual[rating][days] = true;
            }
        }
    }
    std::vector<bool> usual(cards, true);
    for (std::size_t card = 0; card < cards; ++card) {
        const auto [rating, days] = first[card];
        usual[card] = days < 0 || unusual[rating].count(days) == 0;
    }
    return usual;
}

}  // namespace

std::array<double, 4> ordered_and_filled(std::array<double, 4> s,
                                         const std::array<double, 4>& counts) {
    std::array<bool, 4> have{};
    int known = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        have[i] = counts[i] > 0.0;
        known += have[i] ? 1 : 0;
    }
    static constexpr std::pair<std::size_t, std::size_t> pairs[] = {{0, 1}, {1, 2}, {2, 3},
                                                                    {0, 2}, {1, 3}, {0, 3}};
    for (const auto& [small, big] : pairs) {
        if (have[small] && have[big] && s[small] > s[big]) {
            if (counts[small] > counts[big]) {
                s[big] = s[small];
            } else {
                s[small] = s[big];
            }
        }
    }
    if (known == 0)
        return {default_weights[0], default_weights[1], default_weights[2], default_weights[3]};
    if (known == 1) {
        std::size_t k = 0;
        while (!have[k]) ++k;
        const double factor = s[k] / default_weights[k];
        for (std::size_t i = 0; i < 4; ++i) s[i] = default_weights[i] * factor;
    } else if (known < 4) {
        // In logarithms, the two relations as rows: coefficients of ln s1..ln s4, summing to 0.
        constexpr double a = 0.41;
        constexpr double b = 0.54;
        const double rows[2][4] = {{a, -1.0, 1.0 - a, 0.0}, {0.0, 1.0 - b, -1.0, b}};
        std::array<double, 4> l{};
        for (std::size_t i = 0; i < 4; ++i) l[i] = have[i] ? std::log(s[i]) : 0.0;
        std::vector<std::size_t> missing;
        for (std::size_t i = 0; i < 4; ++i) {
            if (!have[i]) missing.push_back(i);
        }
        // The known part of each row, moved to the right-hand side.
        const auto rest = [&](std::size_t row) {
            double sum = 0.0;
            for (std::size_t i = 0; i < 4; ++i) sum -= have[i] ? rows[row][i] * l[i] : 0.0;
            return sum;
        };
        if (missing.size() == 1) {
            // s1 and s2 from the first relation, s3 and s4 from the second.
            const std::size_t m = missing[0];
            const std::size_t row = m < 2 ? 0 : 1;
            l[m] = rest(row) / rows[row][m];
        } else {
            const std::size_t m = missing[0];
            const std::size_t n = missing[1];
            const double det = rows[0][m] * rows[1][n] - rows[0][n] * rows[1][m];
            l[m] = (rest(0) * rows[1][n] - rows[0][n] * rest(1)) / det;
            l[n] = (rows[0][m] * rest(1) - rest(0) * rows[1][m]) / det;
        }
        for (std::size_t i = 0; i < 4; ++i) s[i] = std::exp(l[i]);
    }
    for (double& v : s) v = std::clamp(v, weight_bounds[0].low, weight_bounds[0].high);
    return s;
}

FirstStabilities first_stabilities(const TrainingSet& set) {
    const std::vector<bool> usual = usual_cards(set);
    std::array<FirstReviews, 4> by_rating;
    double recalled_count = 0.0;
    double scored = 0.0;
    for (std::size_t card = 0; card + 1 < set.card_starts.size(); ++card) {
        if (!usual[card]) continue;
        const std::size_t first = set.card_starts[card];
        bool first_scored = true;
        for (std::size_t i = first + 1; i < set.card_starts[card + 1]; ++i) {
            const TrainingAnswer& answer = set.answers[i];
            if (answer.weight == 0.0f) continue;
            ++scored;
            if (recalled(answer)) ++recalled_count;
            if (!first_scored) continue;
            first_scored = false;
            FirstReviews& group =
                by_rating[static_cast<std::size_t>(set.answers[first].rating) - 1];
            auto& [passed, total] = group.by_days[answer.elapsed_days];
            passed += recalled(answer) ? 1.0 : 0.0;
            total += 1.0;
            group.total += 1.0;
        }
    }
    const double average = scored == 0.0 ? 0.0 : recalled_count / scored;
    FirstStabilities found;
    for (std::size_t i = 0; i < 4; ++i) {
        found.counts[i] = by_rating[i].total;
        if (by_rating[i].total > 0.0) {
            found.stability[i] = first_stability(by_rating[i], default_weights[i], average);
        }
    }
    found.stability = ordered_and_filled(found.stability, found.counts);
    return found;
}

}  // namespace learning
