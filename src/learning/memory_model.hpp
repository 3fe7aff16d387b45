// FSRS-6's memory model, written once for any number type: the scheduler (fsrs.cpp) runs it on
// plain doubles, the optimiser (optimizer.cpp) on numbers that carry their derivatives with
// respect to the 21 weights. The formulas are those fsrs.hpp lists.
//
// A number type needs +, -, *, / with itself and with double, and exp and pow found by
// argument-dependent lookup (std's for double), and value_of giving its plain value. The
// clamps and the minimum compare plain values and keep the number chosen whole, so that a
// clamped value carries no derivative.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "learning/fsrs.hpp"

namespace learning::memory_model {

template <typename Number>
using WeightsOf = std::array<Number, weight_count>;

inline double value_of(double x) {
    return x;
}

inline constexpr double min_stability = 0.001;
inline constexpr double max_stability = 36500.0;
inline constexpr double min_difficulty = 1.0;
inline constexpr double max_difficulty = 10.0;

// x held in [low, high]; a NaN stays a NaN.
template <typename Number>
Number clamped(const Number& x, double low, double high) {
    if (value_of(x) < low) return Number(low);
    if (value_of(x) > high) return Number(high);
    return x;
}

template <typename Number>
Number stability_clamped(const Number& s) {
    return clamped(s, min_stability, max_stability);
}

template <typename Number>
Number difficulty_clamped(const Number& d) {
    return clamped(d, min_difficulty, max_difficulty);
}

inline int grade(Rating rating) {
    return static_cast<int>(rating);
}

// f in R(t, S) = (1 + f t / S)^(-w20), chosen so that R(S, S) = 0.9.
template <typename Number>
Number curve_factor(const WeightsOf<Number>& w) {
    using std::pow;
    return pow(0.9, 1.0 / -w[20]) - 1.0;
}

template <typename Number>
Number forgetting_curve(double elapsed_days, const Number& stability, const WeightsOf<Number>& w) {
    using std::pow;
    return pow(1.0 + curve_factor(w) * elapsed_days / stability, -w[20]);
}

template <typename Number>
Number initial_difficulty(const WeightsOf<Number>& w, Rating rating) {
    using std::exp;
    return w[4] - exp(w[5] * static_cast<double>(grade(rating) - 1)) + 1.0;
}

template <typename Number>
Number next_difficulty(const WeightsOf<Number>& w, const Number& d, Rating rating) {
    const Number delta = -w[6] * static_cast<double>(grade(rating) - 3);
    const Number damped = d + delta * (10.0 - d) / 9.0;
    // Mean reversion towards the unclamped initial difficulty of Easy.
    return difficulty_clamped(w[7] * initial_difficulty(w, Rating::easy) + (1.0 - w[7]) * damped);
}

template <typename Number>
Number stability_same_day(const WeightsOf<Number>& w, const Number& s, Rating rating) {
    using std::exp;
    using std::pow;
    Number increase =
        exp(w[17] * (static_cast<double>(grade(rating) - 3) + w[18])) * pow(s, -w[19]);
    if (rating != Rating::again && value_of(increase) < 1.0) increase = Number(1.0);
    return s * increase;
}

template <typename Number>
Number stability_after_lapse(const WeightsOf<Number>& w, const Number& d, const Number& s,
                             const Number& r) {
    using std::exp;
    using std::pow;
    const Number fresh =
        w[11] * pow(d, -w[12]) * (pow(s + 1.0, w[13]) - 1.0) * exp(w[14] * (1.0 - r));
    // Never above what a same-day Again would leave.
    const Number ceiling = s / exp(w[17] * w[18]);
    return value_of(ceiling) < value_of(fresh) ? ceiling : fresh;
}

template <typename Number>
Number stability_after_success(const WeightsOf<Number>& w, const Number& d, const Number& s,
                               const Number& r, Rating rating) {
    using std::exp;
    using std::pow;
    Number factor = exp(w[8]) * (11.0 - d) * pow(s, -w[9]) * (exp(w[10] * (1.0 - r)) - 1.0);
    if (rating == Rating::hard) factor = factor * w[15];
    if (rating == Rating::easy) factor = factor * w[16];
    return s * (1.0 + factor);
}

template <typename Number>
struct Memory {
    Number stability;
    Number difficulty;
};

// The memory after the first review.
template <typename Number>
Memory<Number> first_memory(const WeightsOf<Number>& w, Rating rating) {
    return {stability_clamped(w[static_cast<std::size_t>(grade(rating) - 1)]),
            difficulty_clamped(initial_difficulty(w, rating))};
}

// The memory after a later review, `elapsed` learner's days after the one before (0: the
// same day).
template <typename Number>
Memory<Number> next_memory(const WeightsOf<Number>& w, const Memory<Number>& before,
                           std::int64_t elapsed, Rating rating) {
    const Number& s = before.stability;
    const Number& d = before.difficulty;
    Number next_s = s;
    if (elapsed == 0) {
        next_s = stability_same_day(w, s, rating);
    } else {
        const Number r = forgetting_curve(static_cast<double>(elapsed), s, w);
        next_s = rating == Rating::again ? stability_after_lapse(w, d, s, r)
                                         : stability_after_success(w, d, s, r, rating);
    }
    return {stability_clamped(next_s), next_difficulty(w, d, rating)};
}

}  // namespace learning::memory_model
