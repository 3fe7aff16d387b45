// The spellings a Polish word typed without some of its marks may stand for, for the answer
// judge's search of the form it is. Code page 852.
#pragma once

#include <string>
#include <vector>

namespace learning {

// The ways a typed word may be spelt: as typed, then with the marks of the word meant where
// the two agree from their start, then with a mark or two given to its other letters that
// take one; at most 32 of them.
std::vector<std::string> spellings_with_marks(const std::string& typed, const std::string& meant);

}  // namespace learning
