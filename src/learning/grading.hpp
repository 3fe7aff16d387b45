// Grading a typed answer as a Polish learner needs: right, almost right (one retry), or
// wrong. All texts are code page 852.
//
// An answer is almost right when it has at least 4 letters and equals an accepted answer but
// for Polish letters typed without their marks (ą as a, ł as l, ...), or differs from one by
// a single edit: a letter added, left out, changed, or two neighbours swapped (two edits from
// 10 letters on). Case never counts in that comparison. It is never almost right when what
// was typed is an accepted answer of another card: the learner then knows a word, just not
// this one.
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

// True when `typed` is almost `accepted`, as this file's opening says (without the rule about
// other cards, which needs the whole dictionary: see Grader).
bool almost(std::string_view typed, std::string_view accepted);

// Which letters of `accepted` differ from `typed`: true at every place of `accepted` that a
// shortest edit from `typed` changes, puts in or swaps (a letter left out of `accepted` marks
// its neighbour). Used to underline the correct form.
std::vector<bool> differing_letters(std::string_view typed, std::string_view accepted);

}  // namespace learning
