// The scheduler's own file, Nauka/fsrs.txt: the FSRS-6 weights fitted to the learner's review
// logs (with when they were fitted and on how many answers) and the retention the learner asked
// for. It sits beside the logs, so that every device of a synchronised folder schedules alike.
// A short text file of `name = value` lines:
//
//     # trelvik FSRS-6 settings, format 1
//     weights = 0.212, 1.2931, 2.3065, ... (21 numbers, separated by commas)
//     fitted = 2025-12-01T10:00:00Z
//     answers = 12345
//     retention = 0.9
//
// Lines that begin with '#' and empty lines are passed over. weights, fitted and answers come
// together or not at all; each name at most once; retention alone is a learner who chose a
// retention but never fitted weights. Anything else is a damaged file: an unknown name, a
// number that is not one (or NaN, or infinite), a weight outside FSRS-6's bounds, a retention
// outside 0.70 to 0.97, a date that is not one. This file owns the format; nothing here
// prints, and the file is written whole or not at all.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "learning/fsrs.hpp"

namespace learning {

// The file's name in the logs' folder (review_log.hpp): Nauka/fsrs.txt.
inline constexpr std::string_view weights_file_name = "fsrs.txt";
std::string weights_file_path();
// A longer file is damaged whatever it holds (a whole one is a few hundred bytes).
inline constexpr std::size_t longest_weights_file = 4096;

struct FittedWeights {
    Weights weights = default_weights;
    std::int64_t fitted_ms = 0;  // when, in milliseconds since 1970 UTC (whole seconds)
    std::uint64_t answers = 0;   // the answers they were fitted on
    bool operator==(const FittedWeights&) const = default;
};

// What the file holds.
struct SchedulerChoices {
    std::optional<FittedWeights> fitted;  // nothing: the default weights
    std::optional<double> retention;      // nothing: 0.90
    bool operator==(const SchedulerChoices&) const = default;
};

// The file's text for `choices`. Weights are written as the shortest decimals that read back
// as the same numbers.
std::string weights_file_text(const SchedulerChoices& choices);

// What a text holds, or nothing when it is damaged; then `bad_line` is the first line found
// wrong (1 for the first), or 0 when the fault is the file as a whole (too long, a name
// missing).
std::optional<SchedulerChoices> parse_weights_file(std::string_view text, int& bad_line);

struct WeightsFileRead {
    enum class State {
        missing,     // no file: the defaults
        read,        // read: `choices`
        damaged,     // it does not parse: the defaults; `bad_line` as parse_weights_file says
        unreadable,  // it is there but cannot be read (a folder, no permission): the defaults
    };
    State state = State::missing;
    SchedulerChoices choices;
    int bad_line = 0;
};

// Reads Nauka/fsrs.txt of the working folder.
WeightsFileRead read_weights_file();

// Writes Nauka/fsrs.txt (making Nauka/ when it is missing), replacing the old file at once:
// a failure or a kill leaves the old one or the new one, never a mix; the temporary file an
// earlier write left when it was killed goes first. False when it could not be written.
bool write_weights_file(const SchedulerChoices& choices);

// The scheduler's settings with the weights and the retention chosen.
SchedulerSettings scheduler_settings(const SchedulerChoices& choices);

}  // namespace learning
