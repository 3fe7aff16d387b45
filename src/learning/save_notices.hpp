// What a learning session tells the learner of where its answers go: why an answer was not
// saved, and why the answers of a run go to a log of its own.
#pragma once

#include <cstdint>
#include <string>

#include "learning/log_files.hpp"

namespace learning {

// What the learner is told of an answer that was not saved (`outcome`, at `now`), besides that
// it was not; empty when there is nothing to add. Code page 852.
std::string why_unsaved(SaveOutcome outcome, std::int64_t now);

// When this device's id cannot be kept in the state folder, says why on a screen of its own,
// and where this run's answers go; nothing otherwise.
void report_own_device_id();

}  // namespace learning
