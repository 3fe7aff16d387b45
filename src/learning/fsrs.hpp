// The review scheduler: FSRS-6 (the free spaced-repetition scheduler) with 21 weights (its
// published defaults, or weights fitted to the learner: optimizer.hpp), and the learning and
// relearning steps of its published reference scheduler. Pure functions on numbers: no clock,
// no time zone, no I/O. A card's state is never stored; it is what replay() folds out of the
// card's reviews.
//
// Memory model, for a card of difficulty D (1 to 10) and stability S (days until the chance
// of recall falls to 90%), t whole days after its last review, rated G (1 Again .. 4 Easy):
//   R(t, S) = (1 + f t / S)^(-w20), with f = 0.9^(-1/w20) - 1, so that R(S, S) = 0.9;
//   the first review: S = w[G-1], D = w4 - e^(w5 (G-1)) + 1;
//   D' = w7 D0(Easy) + (1 - w7) (D + (10 - D)/9 * -w6 (G - 3)), D0(Easy) not clamped;
//   a later review on the same day: S' = S e^(w17 (G - 3 + w18)) S^(-w19), never below S for
//     Hard, Good and Easy;
//   a lapse on a later day: S' = min(w11 D^(-w12) ((S + 1)^w13 - 1) e^(w14 (1 - R)),
//     S / e^(w17 w18));
//   a success on a later day: S' = S (1 + e^w8 (11 - D) S^(-w9) (e^(w10 (1 - R)) - 1) h e),
//     h = w15 for Hard, e = w16 for Easy, else 1;
//   D is kept in [1, 10] and S in [0.001, 36500].
// The next interval is the t at which R falls to the desired retention, rounded to whole days
// and kept in [1, maximum interval].
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "learning/clock.hpp"

namespace learning {

enum class Rating : std::uint8_t { again = 1, hard = 2, good = 3, easy = 4 };

// The rating of a stored number 1 to 4; nothing for any other number.
std::optional<Rating> rating_from_number(long long number);

enum class CardState : std::uint8_t {
    fresh,       // never reviewed
    learning,    // in the learning steps after its first reviews
    review,      // scheduled in days
    relearning,  // in the relearning steps after a lapse
};

// "new", "learning", "review" or "relearning".
std::string_view state_name(CardState state);

inline constexpr std::size_t weight_count = 21;
using Weights = std::array<double, weight_count>;

// FSRS-6's default parameters w0 .. w20.
inline constexpr Weights default_weights = {
    0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194, 0.001,  1.8722, 0.1666, 0.796,
    1.4835, 0.0614, 0.2629, 1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542,
};

// The bounds FSRS-6 keeps each weight within (with one relearning step and its same-day terms
// in use), as its published optimiser does.
struct WeightBounds {
    double low;
    double high;
};
inline constexpr std::array<WeightBounds, weight_count> weight_bounds = {{
    {0.001, 100.0}, {0.001, 100.0}, {0.001, 100.0}, {0.001, 100.0}, {1.0, 10.0},  {0.001, 4.0},
    {0.001, 4.0},   {0.001, 0.75},  {0.0, 4.5},     {0.0, 0.8},     {0.001, 3.5}, {0.001, 5.0},
    {0.001, 0.25},  {0.001, 0.9},   {0.0, 4.0},     {0.0, 1.0},     {1.0, 6.0},   {0.0, 2.0},
    {0.0, 2.0},     {0.01, 0.8},    {0.1, 0.8},
}};

// Whether every weight is a finite number within its bounds.
bool weights_within_bounds(const Weights& w);

inline constexpr double min_retention = 0.70;
inline constexpr double max_retention = 0.97;

// Whether a desired retention may be set: 0.70 to 0.97, both included.
bool valid_retention(double retention);

struct SchedulerSettings {
    Weights w = default_weights;
    double desired_retention = 0.90;         // kept in [0.70, 0.97] when used
    std::vector<int> learning_steps{1, 10};  // minutes
    std::vector<int> relearning_steps{10};   // minutes
    int maximum_interval = 36500;            // days
    bool fuzz = true;                        // spread intervals of 3 days and more (fuzz_range)
};

struct Card {
    CardState state = CardState::fresh;
    int step = 0;  // the learning or relearning step the card is in; 0 otherwise
    double stability = 0.0;
    double difficulty = 0.0;
    std::int64_t due_ms = 0;
    std::int64_t last_review_ms = 0;
    std::int64_t last_review_day = 0;  // the learner's day of the last review (learner_day)
    int reps = 0;                      // reviews so far
    int lapses = 0;                    // times Again was given in review
    int interval_days = 0;             // days until due as scheduled, before fuzz; 0 in a step
    std::int64_t elapsed_days = 0;     // whole days between the last review and the one before
    bool operator==(const Card&) const = default;
};

struct Review {
    std::int64_t time_ms = 0;  // milliseconds since 1970 UTC
    std::int64_t day = 0;      // the learner's day of that time, as learner_day gives it
    Rating rating = Rating::good;
};

// The card after one more review. A review dated before the last one counts as the same day.
// fuzz_seed identifies the card (see card_fuzz_seed); with the card's review count it draws
// the fuzz, so the same reviews always give the same dates.
//
// The steps, as the reference scheduler takes them: a new card rated Again, Hard or Good
// enters the learning steps, Easy goes to review at once. In a step, Again goes back to the
// first step; Hard stays in its step, due after the mean of the first two steps (1.5 times the
// only one) whichever step it is; Good moves to the next step, and from the last one to
// review; Easy goes to review. A card graduates with the interval of its new stability.
// In review, Again is a lapse and starts the relearning steps; Hard, Good and Easy schedule in
// days, Hard no longer than Good, Good and Easy each a day longer than the rating below, which
// at the maximum interval takes them a day or two past it, as in the reference. Without
// steps, a card is scheduled in days at once.
// Stability and difficulty change on every review, in steps too, by the days elapsed.
Card review_card(const Card& card, const Review& review, const SchedulerSettings& settings,
                 std::uint64_t fuzz_seed);

// The same, but for the interval and the due date, which stay those of `card`: what a
// replay needs of every review of a card but its last, since nothing a later review gives
// depends on them (the Hard, Good and Easy intervals of a review cost most of it).
Card review_card_unscheduled(const Card& card, const Review& review,
                             const SchedulerSettings& settings);

// The card after all its reviews, folded in the order given (the caller sorts them by time).
Card replay(std::span<const Review> reviews, const SchedulerSettings& settings,
            std::uint64_t fuzz_seed);

// The chance that the card is recalled at time_ms, counting the whole 24 hours since its last
// review (as the reference does here): 0 for a card never reviewed, 1 within a day of its last
// review.
double retrievability(const Card& card, std::int64_t time_ms, const SchedulerSettings& settings);

// The forgetting curve R(t, S) of weights w (its decay is w20).
double forgetting_curve(double elapsed_days, double stability, const Weights& w);

// The interval in days after which the chance of recall falls to the desired retention,
// rounded, and at least 1 and at most settings.maximum_interval.
int next_interval(double stability, const SchedulerSettings& settings);

// The days a fuzzed interval is drawn from: an interval of 3 days and more spreads by 15% of
// its part from 2.5 to 7 days, 10% of its part from 7 to 20 days, 5% of the rest, and one day,
// never below 2, never above the maximum, and beyond the days already elapsed when it can be.
struct FuzzRange {
    int min_days = 0;
    int max_days = 0;
};
FuzzRange fuzz_range(int interval, std::int64_t elapsed_days, int maximum_interval);

// The interval drawn from fuzz_range by the card's seed and review count; intervals under 3
// days are kept as they are.
int fuzzed_interval(int interval, std::int64_t elapsed_days, int maximum_interval,
                    std::uint64_t fuzz_seed, int reps);

// A seed for the fuzz of one card from the bytes that name it (its dictionary, its English
// word as the card is known, and its direction): the same bytes give the same seed on every
// system and in every run.
std::uint64_t card_fuzz_seed(std::string_view card_key);

}  // namespace learning
