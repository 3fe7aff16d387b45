// `trelvik cards [DICTIONARY]`: every card that has been answered, as the review logs make it,
// one TSV line each, for scripts and for checking the schedule from outside.
#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace learning {

struct CardsOrder {
    std::optional<std::string> dictionary;  // UTF-8; nothing: every dictionary
};

// Writes to `out`, sorted by dictionary, English word and direction:
//   dictionary  english  direction  state  due_ms  interval_days  stability  difficulty  reps
//   lapses  last_review_ms
// state is learning, review or relearning; interval_days the interval before fuzz; stability
// and difficulty with 6 decimals. The logs are replayed with the scheduler in use
// (scheduler_in_use: the weights and retention of Nauka/fsrs.txt). Logs that cannot be read,
// lines that do not parse and a damaged weights file are said on `err`. False when the
// dictionary named does not exist.
bool list_cards(const CardsOrder& order, std::ostream& out, std::ostream& err);

}  // namespace learning
