// What a desired retention would cost and give: the learner's own cards, as they stand now,
// scheduled ahead with their weights at each retention, for the next year.
//
// Each card is followed along paths of its own: at each review it is recalled with the chance
// the memory model gives (then rated Good) or lapses (Again, its relearning step the same day,
// then Good), as numbers drawn from a fixed seed decide; some 8,000 paths in all (one to 64 a
// card), their figures averaged. The draws are the same at every retention and in every run.
// Only the cards answered so far are scheduled; new cards are not brought in. A card in review
// is due again by the retention asked, counted from its last review; a card due before today
// (or in its steps) is reviewed today. Pure and deterministic.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "learning/fsrs.hpp"

namespace learning {

struct RetentionOutlook {
    double retention = 0.0;
    double reviews_per_day = 0.0;  // expected answers a day, over the days ahead
    double remembered = 0.0;       // expected share of the cards recalled on the last day ahead
};

inline constexpr std::array<double, 5> outlook_retentions = {0.75, 0.80, 0.85, 0.90, 0.95};
inline constexpr int outlook_days = 365;

// For each retention, what `cards` (their states as replayed) would bring over the `days`
// learner's days from `today` on, today included, with weights `w`.
std::vector<RetentionOutlook> retention_outlook(std::span<const Card> cards, const Weights& w,
                                                std::int64_t today,
                                                std::span<const double> retentions,
                                                int days = outlook_days);

}  // namespace learning
