// A review log of 100,000 lines of garbage with a few good lines among them, for the tests
// that read it: through the reader and the cards, and through the built program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "learning/review_log.hpp"

namespace test {

struct GarbageLog {
    std::string text;                       // the log, its first line first
    std::string good_only;                  // the same log without the garbage
    std::vector<learning::Answer> answers;  // what its good lines hold, in file order
    std::uint64_t bad_lines = 0;            // its lines of garbage, each one bad
    std::size_t whole_lines_end = 0;        // where its last, cut line begins
};

// Always the same log (the garbage is drawn from a fixed seed), made once: random bytes,
// lines of six fields with one bad value, too few or too many fields, NUL bytes, text that
// is not UTF-8, empty lines, a few lines of megabytes, and last a long line cut short. The
// good lines answer Cat and Żółw of dictionary A in both directions, House of B, and Gone,
// which dictionary A does not hold; one of them ends in CR LF.
const GarbageLog& garbage_log();

}  // namespace test
