// The review logs on disk: every log of Nauka/ read, and this device's own log appended to.
// Nothing here prints: what happened is returned, and the screens say it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "learning/review_log.hpp"

namespace learning {

// Reads the logs of Nauka/, every regular file whose name ends in ".log", in order of their
// names, so that answers of one millisecond always replay alike: a LogSource (review_log.hpp).
// Each log is read a block at a time, never held whole.
LogsRead read_logs(const ReviewVisit& visit);

// This device's log: Nauka/<device id>.log.
std::string own_log_path();

// Appends `answer` to this device's log, making the folder and the log (with its first line)
// when they are missing. A last line that a kill cut short is cut off first. The line goes to
// disk in one write and is synced; false when it could not be written whole, and then nothing
// of it stays.
bool save_answer(const Answer& answer);

}  // namespace learning
