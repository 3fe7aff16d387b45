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

// Removes what an interrupted making of a log left in Nauka/ (a temporary file nobody holds);
// for the start of the program.
void tidy_log_folder();

enum class SaveOutcome {
    saved,       // the answer's line stands whole in the log, synced
    failed,      // it could not be written (a full disk, an input/output error): nothing of it
                 // stays, or what stays is a cut line, which the next append cuts off
    busy,        // another copy held the log's lock for the whole wait: nothing written
    link,        // the log is a symbolic link, which the reader passes over: nothing written
    unstorable,  // the answer makes no line (a time before 1970, a text with a TAB): nothing
                 // written
};

// Appends `answer` to this device's log. A log that is missing is made whole with its first
// line and the answer, or not at all. Copies of the program that share the device append
// under the log's lock (platform/lock.hpp), so that none ever cuts another's line: a last line
// left without its end is cut off first, and only under the lock, since every writer holds it
// from the first byte of its line to the last, such a line was left by a writer that is gone
// (killed, or failed). The line goes to disk in one write and is synced.
SaveOutcome save_answer(const Answer& answer);

// Appends `correction` to this device's log, as save_answer appends an answer: an answer just
// given is corrected or taken back by a line of its own, never by rewriting the log.
SaveOutcome save_correction(const Correction& correction);

}  // namespace learning
