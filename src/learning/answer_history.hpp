// What the review logs say of one dictionary: its answers in time order, each naming its card,
// with the corrections of the log applied (an answer overridden has its new rating, one
// withdrawn is left out as if never given).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "learning/review_log.hpp"

namespace learning {

// One answer, as replayed.
struct Replayed {
    std::int64_t time_ms = 0;
    std::uint32_t card = 0;  // the card's place in History::words
    Rating rating = Rating::good;
};

// Every answer the logs hold for one dictionary, in time order.
struct History {
    std::string dictionary;                // its name, UTF-8
    std::vector<std::string> words;        // each card's word (card_word, code page 852)
    std::vector<Direction> directions;     // each card's direction
    std::vector<Replayed> answers;         // time order; in one millisecond, log order
    std::uint64_t withdrawn = 0;           // answers taken back, left out of `answers`
    std::uint64_t other_dictionaries = 0;  // answers to other dictionaries, passed over
    std::uint64_t unstorable_words = 0;    // answers to words code page 852 cannot hold
    LogCounts counts;                      // bad lines and cut lines over all logs
    std::uint64_t cut_logs = 0;            // logs whose last line was cut short
    std::uint64_t unreadable_logs = 0;     // logs that could not be read
};

// Takes the answers to `dictionary` from the logs, with their corrections applied.
History history_of(std::string_view dictionary, const LogSource& logs);
// The same from the texts of logs, given in a fixed order (by file name) so that answers of
// one millisecond always replay alike.
History history_of(std::string_view dictionary, const std::vector<std::string_view>& logs);

// The same for every dictionary the logs name, read in one pass.
struct Histories {
    std::unordered_map<std::string, History> by_dictionary;
    LogCounts counts;  // over all logs
    std::uint64_t cut_logs = 0;
    std::uint64_t unreadable_logs = 0;
};
Histories histories_of(const LogSource& logs);

}  // namespace learning
