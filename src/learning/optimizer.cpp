/*
 * Fits FSRS-6's weights to a learner's answers and measures how well given weights predict recall.
 * training_set lays the answers out card by card, each card's in the order replayed, with weight 0
 * marking those not scored; the rest reads that layout. walk_card replays one card through the
 * memory model, for evaluate and summed_loss on doubles and for loss_gradient on numbers that
 * carry derivatives. fit_weights joins them: a start, Adam steps over batches of whole cards, the
 * best pass kept, and a last comparison with the defaults. Its draws are seeded, so the same set
 * is walked in the same order at each run.
 */
#include "learning/optimizer.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <tuple>

#include "learning/derived_number.hpp"
#include "learning/first_stabilities.hpp"
#include "learning/memory_model.hpp"
#include "learning/seeded_draws.hpp"

namespace learning {

namespace {

using memory_model::Memory;
using memory_model::WeightsOf;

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
    // Answers after the last scored one are left out, since they bear on no scored chance. With
    // weights 0, 0.3, 0, 0.5, 0 the walk ends after the fourth; with all 0 it comes back to
    // `first` and the card is passed over.
    std::size_t last_scored = end;
    while (last_scored > first && set.answers[last_scored - 1].weight == 0.0f) --last_scored;
    if (last_scored <= first + 1) return;
    Memory<Number> memory = memory_model::first_memory(w, set.answers[first].rating);
    for (std::size_t i = first + 1; i < last_scored; ++i) {
        const TrainingAnswer& answer = set.answers[i];
        // An answer of the same day is not scored, but it still moves the memory below. The chance
        // is taken before the answer is applied, so that no answer helps to predict itself.
        if (answer.weight > 0.0f) {
            scored(answer, memory_model::forgetting_curve(static_cast<double>(answer.elapsed_days),
                                                          memory.stability, w));
        }
        if (i + 1 < last_scored) {
            memory = memory_model::next_memory(w, memory, answer.elapsed_days, answer.rating);
        }
    }
}

double log_loss_of(double chance, bool recall) {
    // Holds one answer's loss to about 20.7, which is -ln(1e-9), so that a single sure miss cannot
    // make the sum infinite.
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

// The squared distance from the start, each weight measured in its own spread: 6.43 off in w[0]
// costs as much as 0.57 off in w[4], namely 1.
double penalty(const Weights& w, const Weights& start) {
    double sum = 0.0;
    for (std::size_t i = 0; i < weight_count; ++i) {
        const double z = (w[i] - start[i]) / weight_spread[i];
        sum += z * z;
    }
    return sum;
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

// The Adam optimiser's state: running means of the gradient and of its square. It must live
// through all the passes, since `steps` sets both the corrections here and the rate in
// fit_weights.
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
        // Makes up for means that start at 0. On the first step m is 0.1 g and v is 0.001 g²,
        // which the corrections turn back into g and g², so that w moves by about `rate` whatever
        // the size of g.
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
            // Answers past longest_card are counted as read but get no event. `count` must match
            // the events pushed, since it sizes the card's range in set.answers.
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
            // The later day is kept: days 10, 8, 12 give 0 for the second answer and 2 for the
            // third, not 4.
            last = std::max(*last, day);
        } else {
            elapsed[i] = -1;  // a card's first answer
            last = day;
        }
    }

    // Running sums: counts 2, 0, 3 give starts 0, 2, 2, 5, so that each card's range ends where
    // the next begins.
    set.card_starts.resize(counts.size() + 1, 0);
    for (std::size_t card = 0; card < counts.size(); ++card) {
        set.card_starts[card + 1] = set.card_starts[card] + counts[card];
    }
    set.answers.resize(events.size());
    // The next free place of each card. Events are taken in their merged order, so each card's
    // answers keep that order.
    std::vector<std::uint32_t> next(set.card_starts.begin(), set.card_starts.end() - 1);
    set.scored = static_cast<std::uint64_t>(
        std::count_if(elapsed.begin(), elapsed.end(), [](std::int32_t days) { return days > 0; }));
    // Recency: from 0.25 for the oldest review scored, rising as the cube, to 1 for the newest.
    const double span = std::max(static_cast<double>(set.scored) - 1.0, 1.0);
    // Counts scored reviews, not time. Of five, the third has age 2 / 4 and weight 0.25 + 0.75 *
    // 0.125 = 0.34375; a lone one gets 0.25.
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
    // Reviews alike in interval, review count and lapses share a bin, where the mean chance is set
    // against the share recalled.
    struct Bin {
        double predicted = 0.0;
        double recalled = 0.0;
        double count = 0.0;
        double weight = 0.0;
    };
    std::map<std::tuple<int, int, int>, Bin> bins;
    // The logarithm of x to `base`, rounded down: with 3.62, 3 days give 0, 4 give 1 and 14 give
    // 2. x must be above 0, which is why a card without lapses gets -1 instead.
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
    // Each weight enters with its index, so that one walk gives the chance and its derivatives
    // together, chance.d[i] being the one with respect to w[i].
    for (std::size_t i = 0; i < weight_count; ++i) derived[i] = Derived::weight(w[i], i);
    LossGradient result;
    for (const std::uint32_t card : cards) {
        walk_card(set, card, derived, [&](const TrainingAnswer& answer, const Derived& chance) {
            const bool recall = recalled(answer);
            result.loss += answer.weight * log_loss_of(chance.value, recall);
            // The loss is flat where log_loss_of clamps the chance, so nothing is added to the
            // gradient; leaving here also keeps the divisions below finite.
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
    // The first four weights, the stabilities after a first answer, come from the data; the others
    // start at the defaults. The pull below draws back to this same start.
    std::copy(first.stability.begin(), first.stability.end(), start.begin());
    start = clipped(start);

    const auto cards = static_cast<std::uint32_t>(set.card_starts.size() - 1);
    std::vector<std::uint32_t> order(cards);
    for (std::uint32_t i = 0; i < cards; ++i) order[i] = i;
    const auto total = static_cast<double>(set.scored);
    // No more steps than this are taken, as each full batch holds at least batch_reviews: 2000
    // scored reviews give (3 + 1) * 5 = 20.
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
            // The cards left had no scored answer; a step here would still move w by Adam's
            // running mean.
            if (reviews == 0) continue;
            LossGradient step = loss_gradient(set, batch, w);
            // The pull towards the start, in the batch's share of the reviews.
            const double share = pull_to_start * static_cast<double>(reviews) / total;
            // Adds the penalty's derivative. The shares of one pass add up to 1, so the pull
            // counts once a pass, as in the loss measured below.
            for (std::size_t i = 0; i < weight_count; ++i) {
                step.gradient[i] +=
                    share * 2.0 * (w[i] - start[i]) / (weight_spread[i] * weight_spread[i]);
                // A step never follows a derivative that is not a number.
                if (!std::isfinite(step.gradient[i])) step.gradient[i] = 0.0;
            }
            const double done = std::min(1.0, (adam.steps + 1) / planned_steps);
            // Half a cosine, from near learning_rate down: of 20 planned steps the tenth runs at
            // 0.02 and the twentieth at 0.
            const double rate = learning_rate * 0.5 * (1.0 + std::cos(std::numbers::pi * done));
            adam.step(w, step.gradient, rate);
            w = clipped(w);
        }
        const double loss = (summed_loss(set, w) + pull_to_start * penalty(w, start)) / total;
        // A later pass can be worse, so the best is kept. A NaN loss fails this test and leaves
        // `best` alone.
        if (loss < best_loss) {
            best_loss = loss;
            best = w;
        }
    }

    // This changes the first four weights after training, so the evaluation has to come after it.
    const std::array<double, 4> fitted_first =
        ordered_and_filled({best[0], best[1], best[2], best[3]}, first.counts);
    std::copy(fitted_first.begin(), fitted_first.end(), best.begin());
    fit.fitted = evaluate(set, best);
    // Put as a negation so that an equal loss, or a NaN, also counts as no better. fit.fitted is
    // filled in by then, as the report shows it for this outcome too.
    if (!weights_within_bounds(best) || !(fit.fitted.log_loss < fit.with_defaults.log_loss)) {
        fit.outcome = Fit::Outcome::no_better;
        return fit;
    }
    fit.outcome = Fit::Outcome::fitted;
    fit.weights = best;
    return fit;
}

}  // namespace learning
