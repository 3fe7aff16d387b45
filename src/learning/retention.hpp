// Retention: the share of answers that recalled a card, counted by one rule wherever a learner
// reads it (the end of a learning session, `stats`).
//
// An answer counts for true retention when it is the first answer of the learner's day to a
// card in review: later answers that day, and those in the learning and relearning steps,
// have just seen the word. It recalled the card unless it was rated Again.
#pragma once

#include <cstdint>
#include <optional>

#include "learning/fsrs.hpp"

namespace learning {

struct Retention {
    std::uint64_t passed = 0;
    std::uint64_t total = 0;

    void count(Rating rating) {
        ++total;
        if (rating != Rating::again) ++passed;
    }
};

// Whether an answer counts for true retention: `before` is the card's state before it, and
// `first_of_day` whether it is the card's first answer of the learner's day.
bool counts_for_retention(CardState before, bool first_of_day);

// The share in whole percent, rounded half up; nothing when nothing was counted.
std::optional<unsigned> retention_percent(const Retention& retention);

}  // namespace learning
