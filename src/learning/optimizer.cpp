#include "learning/optimizer.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <tuple>

#include "learning/memory_model.hpp"
#include "learning/seeded_draws.hpp"

namespace learning {

namespace {

using memory_model::Memory;
using memory_model::WeightsOf;

// ---------------------------------------------------------------- numbers with derivatives

// A number with its derivatives with respect to the 21 weights (forward mode): every step of
// the memory model carries them along, so one pass over a card gives each prediction and its
// gradient.
struct Derived {
    double value = 0.0;
    std::array<double, weight_count> d{};

    Derived() = default;
    explicit Derived(double constant) : value(constant) {}

    // Weight i itself.
    static Derived weight(double value, std::size_t i) {
        Derived w(value);
        w.d[i] = 1.0;
        return w;
    }
};

double value_of(const Derived& x) {
    return x.value;
}

// a * x + b * y, in value and derivatives: the one shape every operation below takes.
Derived combined(double value, double a, const Derived& x, double b, const Derived& y) {
    Derived r(value);
    for (std::size_t i = 0; i < weight_count; ++i) r.d[i] = a * x.d[i] + b * y.d[i];
    return r;
}

Derived scaled(double value, double a, const Derived& x) {
    Derived r(value);
    for (std::size_t i = 0; i < weight_count; ++i) r.d[i] = a * x.d[i];
    return r;
}

Derived operator+(const Derived& x, const Derived& y) {
    return combined(x.value + y.value, 1.0, x, 1.0, y);
}
Derived operator-(const Derived& x, const Derived& y) {
    return combined(x.value - y.value, 1.0, x, -1.0, y);
}
Derived operator*(const Derived& x, const Derived& y) {
    return combined(x.value * y.value, y.value, x, x.value, y);
}
Derived operator/(const Derived& x, const Derived& y) {
    const double q = x.value / y.value;
    return combined(q, 1.0 / y.value, x, -q / y.value, y);
}
Derived operator-(const Derived& x) {
    return scaled(-x.value, -1.0, x);
}
Derived operator+(const Derived& x, double c) {
    return scaled(x.value + c, 1.0, x);
}
Derived operator+(double c, const Derived& x) {
    return x + c;
}
Derived operator-(const Derived& x, double c) {
    return scaled(x.value - c, 1.0, x);
}
Derived operator-(double c, const Derived& x) {
    return scaled(c - x.value, -1.0, x);
}
Derived operator*(const Derived& x, double c) {
    return scaled(x.value * c, c, x);
}
Derived operator/(const Derived& x, double c) {
    return scaled(x.value / c, 1.0 / c, x);
}
Derived operator/(double c, const Derived& x) {
    const double q = c / x.value;
    return scaled(q, -q / x.value, x);
}
Derived exp(const Derived& x) {
    const double e = std::exp(x.value);
    return scaled(e, e, x);
}
// x^y for x > 0.
Derived pow(const Derived& x, const Derived& y) {
    const double p = std::pow(x.value, y.value);
    return combined(p, y.value * p / x.value, x, p * std::log(x.value), y);
}
Derived pow(double c, const Derived& y) {
    const double p = std::pow(c, y.value);
    return scaled(p, p * std::log(c), y);
}

// ---------------------------------------------------------------- the bounds and the start

// The spread of each weight over many learners' fitted weights, which the pull towards the
// start is measured in (the reference's figures).
constexpr std::array<double, weight_count> weight_spread = {
    6.43, 9.66, 17.58, 27.85, 0.57, 0.28, 0.6,  0.12, 0.39, 0.18, 0.33,
    0.3,  0.09, 0.16,  0.57,  0.25, 1.03, 0.31, 0.32, 0.14, 0.27,
};

Weights clipped(Weights w) {
    for (std::size_t i = 0; i < weight_count; ++i) {
        w[i] = std::clamp(w[i], weight_bounds[i].low, weight_bounds[i].high);
    }
    return w;
}

// ---------------------------------------------------------------- walking the answers

// The chance of recall used in a log loss: kept off 0 and 1, where the loss has no bound.
constexpr double least_chance = 1e-9;

// Calls scored(answer, chance) for each scored answer of card `card`, with the chance of
// recall that weights w give it from the card's answers before.
template <typename Number, typename Scored>
void walk_card(const TrainingSet& set, std::size_t card, const WeightsOf<Number>& w,
               Scored&& scored) {
    const std::size_t first = set.card_starts[card];
    const std::size_t end = set.card_starts[card + 1];
    std::size_t last_scored = end;
    while (last_scored > first && set.answers[last_scored - 1].weight == 0.0f) --last_scored;
    if (last_scored <= first + 1) return;
    Memory<Number> memory = memory_model::first_memory(w, set.answers[first].rating);
    for (std::size_t i = first + 1; i < last_scored; ++i) {
        const TrainingAnswer& answer = set.answers[i];
        if (answer.weight > 0.0f) {
            scored(answer, memory_model::forgetting_curve(static_cast<double>(answer.elapsed_days),
                                                          memory.stability, w));
        }
        if (i + 1 < last_scored) {
            memory = memory_model::next_memory(w, memory, answer.elapsed_days, answer.rating);
        }
    }
}

bool recalled(const TrainingAnswer& answer) {
    return answer.rating != Rating::again;
}

double log_loss_of(double chance, bool recall) {
    const double p = std::clamp(chance, least_chance, 1.0 - least_chance);
    return -std::log(recall ? p : 1.0 - p);
}

// The weighted log loss of every scored answer, summed.
double summed_loss(const TrainingSet& set, const Weights& w) {
    double loss = 0.0;
    for (std::size_t card = 0; card + 1 < set.card_starts.size(); ++card) {
        walk_card(set, card, w, [&](const TrainingAnswer& answer, double chance) {
            loss += answer.weight * log_loss_of(chance, recalled(answer));
        });
    }
    return loss;
}

double penalty(const Weights& w, const Weights& start) {
    double sum = 0.0;
    for (std::size_t i = 0; i < weight_count; ++i) {
        const double z = (w[i] - start[i]) / weight_spread[i];
        sum += z * z;
    }
    return sum;
}

// ---------------------------------------------------------------- the first stabilities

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

// The first stabilities of the ratings that have first reviews (`have`), put in order of the
// ratings (where two disagree, the one with more reviews wins), and those of the others
// filled in from them by the relations the reference draws between the four:
//   ln s2 = a ln s1 + (1 - a) ln s3 and ln s3 = (1 - b) ln s2 + b ln s4 (a = 0.41, b = 0.54);
// with a single rating known, the defaults scaled to it.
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

struct FirstStabilities {
    std::array<double, 4> stability{};
    std::array<double, 4> counts{};  // first scored reviews by the first rating
};

// The first stabilities that the reviews of the usual cards suggest.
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

// ---------------------------------------------------------------- the steps

// The cards in an order drawn from `draws`.
void shuffle(std::vector<std::uint32_t>& cards, SeededDraws& draws) {
    for (std::size_t i = cards.size(); i > 1; --i) std::swap(cards[i - 1], cards[draws.next() % i]);
}

constexpr int passes = 5;
constexpr std::size_t batch_reviews = 512;
constexpr double learning_rate = 0.04;
constexpr double pull_to_start = 1.0;  // gamma: the weight of the pull towards the start

struct Adam {
    std::array<double, weight_count> m{};
    std::array<double, weight_count> v{};
    int steps = 0;

    // One step of w against `gradient`, at rate `rate`.
    void step(Weights& w, const std::array<double, weight_count>& gradient, double rate) {
        constexpr double beta1 = 0.9;
        constexpr double beta2 = 0.999;
        constexpr double epsilon = 1e-8;
        ++steps;
        const double correction1 = 1.0 - std::pow(beta1, steps);
        const double correction2 = 1.0 - std::pow(beta2, steps);
        for (std::size_t i = 0; i < weight_count; ++i) {
            m[i] = beta1 * m[i] + (1.0 - beta1) * gradient[i];
            v[i] = beta2 * v[i] + (1.0 - beta2) * gradient[i] * gradient[i];
            w[i] -= rate * (m[i] / correction1) / (std::sqrt(v[i] / correction2) + epsilon);
        }
    }
};

}  // namespace

// ---------------------------------------------------------------- the set of answers

TrainingSet training_set(std::span<const History> histories, const UtcOffset& utc_offset) {
    struct Event {
        std::int64_t time_ms;
        std::uint32_t card;
        Rating rating;
    };
    std::vector<Event> events;
    std::vector<std::uint32_t> counts;  // answers taken per card
    TrainingSet set;
    for (const History& history : histories) {
        const auto base = static_cast<std::uint32_t>(counts.size());
        counts.resize(counts.size() + history.words.size(), 0);
        for (const Replayed& answer : history.answers) {
            ++set.answers_read;
            std::uint32_t& count = counts[base + answer.card];
            if (count == longest_card) continue;
            ++count;
            events.push_back({answer.time_ms, base + answer.card, answer.rating});
        }
    }
    // Each history is in time order already; the merge keeps each one's order.
    if (histories.size() > 1) {
        std::stable_sort(events.begin(), events.end(),
                         [](const Event& a, const Event& b) { return a.time_ms < b.time_ms; });
    }

    // The learner's days since each card's answer before, and which answers are scored.
    std::vector<std::int32_t> elapsed(events.size(), 0);
    std::vector<std::optional<std::int64_t>> last_day(counts.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        const Event& event = events[i];
        const std::int64_t day = learner_day(event.time_ms, utc_offset(event.time_ms));
        std::optional<std::int64_t>& last = last_day[event.card];
        if (last) {
            // Days never go back: a review dated before the one before counts as the same day.
            const std::int64_t days = std::clamp<std::int64_t>(day - *last, 0, 10'000'000);
            elapsed[i] = static_cast<std::int32_t>(days);
            last = std::max(*last, day);
        } else {
            elapsed[i] = -1;  // a card's first answer
            last = day;
        }
    }

    set.card_starts.resize(counts.size() + 1, 0);
    for (std::size_t card = 0; card < counts.size(); ++card) {
        set.card_starts[card + 1] = set.card_starts[card] + counts[card];
    }
    set.answers.resize(events.size());
    std::vector<std::uint32_t> next(set.card_starts.begin(), set.card_starts.end() - 1);
    set.scored = static_cast<std::uint64_t>(
        std::count_if(elapsed.begin(), elapsed.end(), [](std::int32_t days) { return days > 0; }));
    // Recency: from 0.25 for the oldest review scored, rising as the cube, to 1 for the newest.
    const double span = std::max(static_cast<double>(set.scored) - 1.0, 1.0);
    std::uint64_t order = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        TrainingAnswer& answer = set.answers[next[events[i].card]++];
        answer.rating = events[i].rating;
        answer.elapsed_days = std::max(elapsed[i], 0);
        if (elapsed[i] > 0) {
            const double age = static_cast<double>(order++) / span;
            answer.weight = static_cast<float>(0.25 + 0.75 * age * age * age);
        }
    }
    return set;
}

// ---------------------------------------------------------------- measures

Evaluation evaluate(const TrainingSet& set, const Weights& w, bool recency_weighted) {
    struct Bin {
        double predicted = 0.0;
        double recalled = 0.0;
        double count = 0.0;
        double weight = 0.0;
    };
    std::map<std::tuple<int, int, int>, Bin> bins;
    const auto step = [](double x, double base) {
        return static_cast<int>(std::floor(std::log(x) / std::log(base)));
    };
    double loss = 0.0;
    double weights = 0.0;
    for (std::size_t card = 0; card + 1 < set.card_starts.size(); ++card) {
        int reviews = 0;  // scored so far, this one included
        int lapses = 0;   // on reviews scored before this one
        walk_card(set, card, w, [&](const TrainingAnswer& answer, double chance) {
            const double weight = recency_weighted ? answer.weight : 1.0;
            const bool recall = recalled(answer);
            loss += weight * log_loss_of(chance, recall);
            weights += weight;
            ++reviews;
            Bin& bin = bins[{step(answer.elapsed_days, 3.62), step(reviews + 1, 1.89),
                             lapses == 0 ? -1 : step(lapses, 1.73)}];
            bin.predicted += chance;
            bin.recalled += recall ? 1.0 : 0.0;
            bin.count += 1.0;
            bin.weight += weight;
            if (!recall) ++lapses;
        });
    }
    if (weights == 0.0) return {};
    double squares = 0.0;
    for (const auto& [key, bin] : bins) {
        const double difference = bin.predicted / bin.count - bin.recalled / bin.count;
        squares += difference * difference * bin.weight;
    }
    return {loss / weights, std::sqrt(squares / weights)};
}

LossGradient loss_gradient(const TrainingSet& set, std::span<const std::uint32_t> cards,
                           const Weights& w) {
    WeightsOf<Derived> derived;
    for (std::size_t i = 0; i < weight_count; ++i) derived[i] = Derived::weight(w[i], i);
    LossGradient result;
    for (const std::uint32_t card : cards) {
        walk_card(set, card, derived, [&](const TrainingAnswer& answer, const Derived& chance) {
            const bool recall = recalled(answer);
            result.loss += answer.weight * log_loss_of(chance.value, recall);
            if (chance.value <= least_chance || chance.value >= 1.0 - least_chance) return;
            // d/dR of -ln R or -ln (1 - R).
            const double slope =
                answer.weight * (recall ? -1.0 / chance.value : 1.0 / (1.0 - chance.value));
            for (std::size_t i = 0; i < weight_count; ++i) {
                result.gradient[i] += slope * chance.d[i];
            }
        });
    }
    return result;
}

// ---------------------------------------------------------------- the fit

Fit fit_weights(const TrainingSet& set) {
    Fit fit;
    fit.answers = set.answers_read;
    fit.scored = set.scored;
    fit.with_defaults = evaluate(set, default_weights);
    if (set.scored < minimum_reviews) return fit;

    const FirstStabilities first = first_stabilities(set);
    Weights start = default_weights;
    std::copy(first.stability.begin(), first.stability.end(), start.begin());
    start = clipped(start);

    const auto cards = static_cast<std::uint32_t>(set.card_starts.size() - 1);
    std::vector<std::uint32_t> order(cards);
    for (std::uint32_t i = 0; i < cards; ++i) order[i] = i;
    const auto total = static_cast<double>(set.scored);
    const double planned_steps = static_cast<double>((set.scored / batch_reviews + 1) * passes);

    SeededDraws draws(2023);
    Adam adam;
    Weights w = start;
    Weights best = start;
    double best_loss = std::numeric_limits<double>::infinity();
    std::vector<std::uint32_t> batch;
    for (int pass = 0; pass < passes; ++pass) {
        shuffle(order, draws);
        std::size_t next = 0;
        while (next < order.size()) {
            batch.clear();
            std::size_t reviews = 0;
            while (next < order.size() && reviews < batch_reviews) {
                const std::uint32_t card = order[next++];
                for (std::size_t i = set.card_starts[card] + 1; i < set.card_starts[card + 1];
                     ++i) {
                    reviews += set.answers[i].weight > 0.0f ? 1 : 0;
                }
                batch.push_back(card);
            }
            if (reviews == 0) continue;
            LossGradient step = loss_gradient(set, batch, w);
            // The pull towards the start, in the batch's share of the reviews.
            const double share = pull_to_start * static_cast<double>(reviews) / total;
            for (std::size_t i = 0; i < weight_count; ++i) {
                step.gradient[i] +=
                    share * 2.0 * (w[i] - start[i]) / (weight_spread[i] * weight_spread[i]);
                // A step never follows a derivative that is not a number.
                if (!std::isfinite(step.gradient[i])) step.gradient[i] = 0.0;
            }
            const double done = std::min(1.0, (adam.steps + 1) / planned_steps);
            const double rate = learning_rate * 0.5 * (1.0 + std::cos(std::numbers::pi * done));
            adam.step(w, step.gradient, rate);
            w = clipped(w);
        }
        const double loss = (summed_loss(set, w) + pull_to_start * penalty(w, start)) / total;
        if (loss < best_loss) {
            best_loss = loss;
            best = w;
        }
    }

    const std::array<double, 4> fitted_first =
        ordered_and_filled({best[0], best[1], best[2], best[3]}, first.counts);
    std::copy(fitted_first.begin(), fitted_first.end(), best.begin());
    fit.fitted = evaluate(set, best);
    if (!weights_within_bounds(best) || !(fit.fitted.log_loss < fit.with_defaults.log_loss)) {
        fit.outcome = Fit::Outcome::no_better;
        return fit;
    }
    fit.outcome = Fit::Outcome::fitted;
    fit.weights = best;
    return fit;
}

}  // namespace learning
