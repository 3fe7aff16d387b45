#include "learning/fsrs.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "learning/memory_model.hpp"
#include "learning/seeded_draws.hpp"

namespace learning {

namespace {

// Elapsed days past this are all "very long ago": R is then nil for any stability, and the
// sums below cannot overflow.
constexpr std::int64_t max_elapsed_days = 10'000'000;

// The maximum interval used: at least a day.
int maximum_interval_used(const SchedulerSettings& settings) {
    return std::max(settings.maximum_interval, 1);
}

// a + b, held at the ends of the range instead of overflowing.
std::int64_t add_saturating(std::int64_t a, std::int64_t b) {
    const std::int64_t top = std::numeric_limits<std::int64_t>::max();
    const std::int64_t bottom = std::numeric_limits<std::int64_t>::min();
    if (b >= 0) return a > top - b ? top : a + b;
    return a < bottom - b ? bottom : a + b;
}

// Whole days from `from` to `to`: 0 when `to` is not later, at most max_elapsed_days.
std::int64_t days_between(std::int64_t from, std::int64_t to) {
    if (to <= from) return 0;
    // Unsigned, since the difference of two far-apart days may not fit a signed number.
    const std::uint64_t days = static_cast<std::uint64_t>(to) - static_cast<std::uint64_t>(from);
    return static_cast<std::int64_t>(std::min<std::uint64_t>(days, max_elapsed_days));
}

double retention_used(double retention) {
    if (std::isnan(retention)) return 0.90;
    return std::clamp(retention, min_retention, max_retention);
}

using Memory = memory_model::Memory<double>;

// Stability and difficulty after a review `elapsed` days after the last one.
Memory next_memory(const Weights& w, const Card& card, std::int64_t elapsed, Rating rating) {
    if (card.state == CardState::fresh) return memory_model::first_memory(w, rating);
    return memory_model::next_memory(w, Memory{card.stability, card.difficulty}, elapsed, rating);
}

// Where a rating leaves a card in (re)learning steps: the step and the minutes until it is
// due, or nothing when the card graduates to review.
struct Step {
    int index = 0;
    int minutes = 0;
};

std::optional<Step> step_after(const std::vector<int>& steps, int step, Rating rating) {
    if (steps.empty()) return std::nullopt;
    switch (rating) {
        case Rating::again:
            return Step{0, steps[0]};
        case Rating::hard: {
            // The mean of the first two steps (1.5 times the only one), whatever the step.
            const double minutes = steps.size() == 1
                                       ? steps[0] * 1.5
                                       : (static_cast<double>(steps[0]) + steps[1]) / 2.0;
            return Step{step, static_cast<int>(std::lround(minutes))};
        }
        case Rating::good:
            if (step >= 0 && static_cast<std::size_t>(step) + 1 < steps.size()) {
                return Step{step + 1, steps[static_cast<std::size_t>(step) + 1]};
            }
            return std::nullopt;
        case Rating::easy:
            return std::nullopt;
    }
    return std::nullopt;
}

// A number in [0, 1) drawn from the card's seed and its review count.
double fuzz_draw(std::uint64_t seed, int reps) {
    return SeededDraws(seed + static_cast<std::uint64_t>(reps) * 0x9E3779B97F4A7C15ULL).unit();
}

struct Intervals {
    int scheduled = 0;  // before fuzz
    int fuzzed = 0;
};

}  // namespace

std::optional<Rating> rating_from_number(long long number) {
    if (number < 1 || number > 4) return std::nullopt;
    return static_cast<Rating>(number);
}

bool weights_within_bounds(const Weights& w) {
    for (std::size_t i = 0; i < weight_count; ++i) {
        // Written so that a NaN is out of bounds.
        if (!(w[i] >= weight_bounds[i].low && w[i] <= weight_bounds[i].high)) return false;
    }
    return true;
}

bool valid_retention(double retention) {
    return retention >= min_retention && retention <= max_retention;
}

double forgetting_curve(double elapsed_days, double stability, const Weights& w) {
    return memory_model::forgetting_curve(elapsed_days, stability, w);
}

int next_interval(double stability, const SchedulerSettings& settings) {
    const Weights& w = settings.w;
    const double r = retention_used(settings.desired_retention);
    const double days =
        stability / memory_model::curve_factor(w) * (std::pow(r, 1.0 / -w[20]) - 1.0);
    const double maximum = maximum_interval_used(settings);
    return static_cast<int>(std::clamp(std::round(days), 1.0, maximum));
}

FuzzRange fuzz_range(int interval, std::int64_t elapsed_days, int maximum_interval) {
    struct Band {
        double start;
        double end;
        double factor;
    };
    static constexpr Band bands[] = {
        {2.5, 7.0, 0.15},
        {7.0, 20.0, 0.1},
        {20.0, std::numeric_limits<double>::infinity(), 0.05},
    };
    double delta = 1.0;
    for (const Band& band : bands) {
        delta += band.factor * std::max(std::min<double>(interval, band.end) - band.start, 0.0);
    }
    // The spread is that of the interval asked for, the range about the one that can be had.
    interval = std::min(interval, maximum_interval);
    int low = std::max(2, static_cast<int>(std::round(interval - delta)));
    const int high = static_cast<int>(
        std::min(std::round(interval + delta), static_cast<double>(maximum_interval)));
    if (interval > elapsed_days) {
        low = static_cast<int>(std::max<std::int64_t>(low, elapsed_days + 1));
    }
    return {std::min(low, high), high};
}

int fuzzed_interval(int interval, std::int64_t elapsed_days, int maximum_interval,
                    std::uint64_t fuzz_seed, int reps) {
    if (interval < 3) return interval;
    const FuzzRange range = fuzz_range(interval, elapsed_days, maximum_interval);
    const double u = fuzz_draw(fuzz_seed, reps);
    return static_cast<int>(std::floor(u * (range.max_days - range.min_days + 1) + range.min_days));
}

std::uint64_t card_fuzz_seed(std::string_view card_key) {
    // FNV-1a, 64 bits.
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    for (const char c : card_key) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001B3ULL;
    }
    return hash;
}

namespace {

// The card after one more review; its interval and due date too when `fuzz_seed` is given,
// else they stay those of `card`.
Card reviewed(const Card& card, const Review& review, const SchedulerSettings& settings,
              const std::uint64_t* fuzz_seed) {
    const Weights& w = settings.w;
    const bool fresh = card.state == CardState::fresh;
    const std::int64_t elapsed = fresh ? 0 : days_between(card.last_review_day, review.day);
    const int maximum = maximum_interval_used(settings);

    // The interval of a card that leaves the steps or passes a review with stability s.
    const auto interval_of = [&](double s) {
        const int scheduled = next_interval(s, settings);
        return Intervals{scheduled, settings.fuzz ? fuzzed_interval(scheduled, elapsed, maximum,
                                                                    *fuzz_seed, card.reps)
                                                  : scheduled};
    };

    Card next = card;
    const Memory memory = next_memory(w, card, elapsed, review.rating);
    next.stability = memory.stability;
    next.difficulty = memory.difficulty;
    next.reps = card.reps + 1;
    next.elapsed_days = elapsed;
    next.last_review_ms = fresh ? review.time_ms : std::max(card.last_review_ms, review.time_ms);
    next.last_review_day = fresh ? review.day : std::max(card.last_review_day, review.day);

    const auto to_step = [&](CardState state, const Step& step) {
        next.state = state;
        next.step = step.index;
        if (!fuzz_seed) return;
        next.interval_days = 0;
        next.due_ms = add_saturating(review.time_ms, std::int64_t{step.minutes} * minute_ms);
    };
    // To review, scheduled by the interval `interval` gives.
    const auto to_review = [&](const auto& interval) {
        next.state = CardState::review;
        next.step = 0;
        if (!fuzz_seed) return;
        const Intervals chosen = interval();
        next.interval_days = chosen.scheduled;
        next.due_ms = add_saturating(review.time_ms, std::int64_t{chosen.fuzzed} * day_ms);
    };

    if (card.state == CardState::review) {
        if (review.rating == Rating::again) {
            ++next.lapses;
            if (auto step = step_after(settings.relearning_steps, 0, Rating::again)) {
                to_step(CardState::relearning, *step);
            } else {
                to_review([&] { return interval_of(memory.stability); });
            }
            return next;
        }
        // Hard, Good and Easy keep their order: Hard no longer than Good, Good and Easy each
        // at least a day longer than the rating below. At the maximum interval that takes
        // Good and Easy a day or two past it, as the reference scheduler does, so that a
        // replay agrees with it review for review.
        to_review([&] {
            const auto passing = [&](Rating rating) {
                return interval_of(next_memory(w, card, elapsed, rating).stability);
            };
            Intervals hard = passing(Rating::hard);
            Intervals good = passing(Rating::good);
            hard.scheduled = std::min(hard.scheduled, good.scheduled);
            hard.fuzzed = std::min(hard.fuzzed, good.fuzzed);
            good.scheduled = std::max(good.scheduled, hard.scheduled + 1);
            good.fuzzed = std::max(good.fuzzed, hard.fuzzed + 1);
            Intervals chosen = hard;
            if (review.rating == Rating::good) chosen = good;
            if (review.rating == Rating::easy) {
                chosen = passing(Rating::easy);
                chosen.scheduled = std::max(chosen.scheduled, good.scheduled + 1);
                chosen.fuzzed = std::max(chosen.fuzzed, good.fuzzed + 1);
            }
            return chosen;
        });
        return next;
    }

    const bool relearning = card.state == CardState::relearning;
    const std::vector<int>& steps =
        relearning ? settings.relearning_steps : settings.learning_steps;
    if (auto step = step_after(steps, fresh ? 0 : card.step, review.rating)) {
        to_step(relearning ? CardState::relearning : CardState::learning, *step);
    } else {
        to_review([&] { return interval_of(memory.stability); });
    }
    return next;
}

}  // namespace

Card review_card(const Card& card, const Review& review, const SchedulerSettings& settings,
                 std::uint64_t fuzz_seed) {
    return reviewed(card, review, settings, &fuzz_seed);
}

Card review_card_unscheduled(const Card& card, const Review& review,
                             const SchedulerSettings& settings) {
    return reviewed(card, review, settings, nullptr);
}

Card replay(std::span<const Review> reviews, const SchedulerSettings& settings,
            std::uint64_t fuzz_seed) {
    Card card;
    if (reviews.empty()) return card;
    for (const Review& review : reviews.first(reviews.size() - 1)) {
        card = review_card_unscheduled(card, review, settings);
    }
    return review_card(card, reviews.back(), settings, fuzz_seed);
}

double retrievability(const Card& card, std::int64_t time_ms, const SchedulerSettings& settings) {
    if (card.state == CardState::fresh) return 0.0;
    // Whole spans of 24 hours since the last review, as the reference counts them here.
    std::int64_t elapsed = 0;
    if (time_ms > card.last_review_ms) {
        const std::uint64_t ms =
            static_cast<std::uint64_t>(time_ms) - static_cast<std::uint64_t>(card.last_review_ms);
        elapsed = static_cast<std::int64_t>(std::min<std::uint64_t>(ms / day_ms, max_elapsed_days));
    }
    return forgetting_curve(static_cast<double>(elapsed), card.stability, settings.w);
}

std::string_view state_name(CardState state) {
    switch (state) {
        case CardState::learning:
            return "learning";
        case CardState::review:
            return "review";
        case CardState::relearning:
            return "relearning";
        case CardState::fresh:
            break;
    }
    return "new";
}

}  // namespace learning
