// Numbers that carry their derivatives with respect to FSRS-6's 21 weights, on which the fit
// runs the memory model (memory_model.hpp) to get each prediction and its gradient at once.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>

#include "learning/fsrs.hpp"

namespace learning {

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

inline double value_of(const Derived& x) {
    return x.value;
}

// a * x + b * y, in value and derivatives: the one shape every operation below takes.
inline Derived combined(double value, double a, const Derived& x, double b, const Derived& y) {
    Derived r(value);
    for (std::size_t i = 0; i < weight_count; ++i) r.d[i] = a * x.d[i] + b * y.d[i];
    return r;
}

inline Derived scaled(double value, double a, const Derived& x) {
    Derived r(value);
    for (std::size_t i = 0; i < weight_count; ++i) r.d[i] = a * x.d[i];
    return r;
}

inline Derived operator+(const Derived& x, const Derived& y) {
    return combined(x.value + y.value, 1.0, x, 1.0, y);
}
inline Derived operator-(const Derived& x, const Derived& y) {
    return combined(x.value - y.value, 1.0, x, -1.0, y);
}
inline Derived operator*(const Derived& x, const Derived& y) {
    return combined(x.value * y.value, y.value, x, x.value, y);
}
inline Derived operator/(const Derived& x, const Derived& y) {
    const double q = x.value / y.value;
    return combined(q, 1.0 / y.value, x, -q / y.value, y);
}
inline Derived operator-(const Derived& x) {
    return scaled(-x.value, -1.0, x);
}
inline Derived operator+(const Derived& x, double c) {
    return scaled(x.value + c, 1.0, x);
}
inline Derived operator+(double c, const Derived& x) {
    return x + c;
}
inline Derived operator-(const Derived& x, double c) {
    return scaled(x.value - c, 1.0, x);
}
inline Derived operator-(double c, const Derived& x) {
    return scaled(c - x.value, -1.0, x);
}
inline Derived operator*(const Derived& x, double c) {
    return scaled(x.value * c, c, x);
}
inline Derived operator/(const Derived& x, double c) {
    return scaled(x.value / c, 1.0 / c, x);
}
inline Derived operator/(double c, const Derived& x) {
    const double q = c / x.value;
    return scaled(q, -q / x.value, x);
}
inline Derived exp(const Derived& x) {
    const double e = std::exp(x.value);
    return scaled(e, e, x);
}
// x^y for x > 0.
inline Derived pow(const Derived& x, const Derived& y) {
    const double p = std::pow(x.value, y.value);
    return combined(p, y.value * p / x.value, x, p * std::log(x.value), y);
}
inline Derived pow(double c, const Derived& y) {
    const double p = std::pow(c, y.value);
    return scaled(p, p * std::log(c), y);
}

}  // namespace learning
