// `trelvik optimize [DICTIONARY]`: FSRS-6's weights fitted to the review logs (the answers to
// every dictionary, or to one), kept in Nauka/fsrs.txt for every schedule after, with how well
// they predict recall and what each retention would ask of the learner.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "learning/cards.hpp"
#include "learning/optimizer.hpp"
#include "learning/simulation.hpp"

namespace learning {

struct OptimizeOrder {
    std::optional<std::string> dictionary;  // UTF-8; nothing: every dictionary
};

// The report, UTF-8. When weights were fitted: the 21 weights on the first line, with 4
// decimals, separated by ", " (as flashcard programs take them); the log loss and RMSE(bins)
// of the default and of the fitted weights; then, when `outlook` holds any, what each
// retention would ask and give, the row of `retention` (the one in use) marked. When the fitted
// weights are no better, that, with the same figures. When there are too few reviews, how many
// there are and how many are needed. Either way, which weights stay: the defaults, or those of
// an earlier fit (`fitted_before`).
std::string optimize_text(const Fit& fit, std::span<const RetentionOutlook> outlook,
                          double retention, bool fitted_before);

// Fits, writes Nauka/fsrs.txt (keeping the retention it holds) when the weights are fitted,
// and writes the report to `out`, as of `now_ms`; what went wrong to `err`. False when the
// dictionary named does not exist or the file could not be written.
bool optimize(const OptimizeOrder& order, std::int64_t now_ms, const UtcOffset& utc_offset,
              std::ostream& out, std::ostream& err);

// The same now, on this system's clock.
bool optimize(const OptimizeOrder& order, std::ostream& out, std::ostream& err);

}  // namespace learning
