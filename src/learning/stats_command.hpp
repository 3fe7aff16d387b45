// `trelvik stats [DICTIONARY] [--days N] [--format tsv]`: what the review logs say of progress,
// for a terminal of 80 columns and 24 rows, or as name<TAB>value lines for scripts.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace learning {

struct StatsOrder {
    std::optional<std::string> dictionary;  // UTF-8; nothing: every dictionary
    int days = 30;                          // the charts' window, 1 to 365
    bool tsv = false;
};

// Writes the report to `out` (in colour when `colour`), as of `now_ms` with the learner's
// local offset from UTC `utc_offset_ms`. Logs that cannot be read and lines that do not parse
// are counted on `err`. False when the dictionary named does not exist.
bool show_stats(const StatsOrder& order, std::int64_t now_ms,
                const std::function<std::int64_t(std::int64_t)>& utc_offset_ms, bool colour,
                std::ostream& out, std::ostream& err);

// The same now, in colour when standard output is a terminal and NO_COLOR is not set.
bool show_stats(const StatsOrder& order, std::ostream& out, std::ostream& err);

}  // namespace learning
