// Comparing a typed answer with an accepted one letter by letter, as a Polish learner needs:
// case, Polish marks, slips of a letter. All texts are code page 852.
//
// An answer is almost right when it equals an accepted answer but for Polish letters typed
// without their marks (ą as a, ł as l, ...), whatever its length, or when the accepted answer
// has at least 4 letters and the two differ by a single edit besides marks: a letter added,
// left out, changed, or two neighbours swapped (two edits from 10 letters on). Case never
// counts in that comparison. The verdicts built on it (and the rule about other cards'
// answers) are answer_judge.hpp's.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace learning {

// The text with every Polish letter without its mark (ą → a, Ł → L, ż and ź → z, ...): the
// letters module's without_mark, letter by letter.
std::string without_marks(std::string_view text);

// The least number of single-letter insertions, deletions, substitutions and swaps of two
// neighbours that turn `a` into `b` (each letter moved by at most one swap), counting letters
// as `same_letter` compares them.
std::size_t edit_distance(std::string_view a, std::string_view b);

// True when `typed` is `accepted` but for the marks of Polish letters (and case).
bool marks_left_out(std::string_view typed, std::string_view accepted);
// True when `typed` is a slip of a letter away from `accepted` (or two), as this file's opening
// says, marks not counted.
bool slip_of_letters(std::string_view typed, std::string_view accepted);
// True when `typed` is almost `accepted`: either of the two.
bool almost(std::string_view typed, std::string_view accepted);

// Which letters of `accepted` differ from `typed`: true at every place of `accepted` that a
// shortest edit from `typed` changes, puts in or swaps (a letter left out of `accepted` marks
// its neighbour). Used to underline the correct form; given the accepted answer first, it
// marks the wrong letters of what was typed.
std::vector<bool> differing_letters(std::string_view typed, std::string_view accepted);

}  // namespace learning
