// Lengths of time as a learning session words them for the learner. Code page 852.
#pragma once

#include <cstdint>
#include <string>

namespace learning {

// When something `ms` from now happens: "za 10 minut", "za 3 godziny", "jutro", "za 8 dni"
// (at least a minute; whole days rounded).
std::string in_time(std::int64_t ms);

// How long something took: "12 min 05 s" (nothing below 0).
std::string duration(std::int64_t ms);

}  // namespace learning
