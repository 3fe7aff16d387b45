// Meaning lists, and finding a meaning in an entry's Polish text.
//
// The Polish text of an entry holds its meanings separated by single blanks; each meaning
// begins with a capital letter, so a blank followed by a capital begins the next meaning.
// A meaning list is that text with every such blank turned into a line feed and one line
// feed appended: one meaning per line. All texts are code page 852.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// True when the two texts are equal but for the case of the letters A to Z; Polish letters
// must agree exactly.
bool same_text_ignoring_case(std::string_view a, std::string_view b);

// True when `phrase` is one of the meanings of the Polish text `polish`: what
// accepts_meaning(meaning list of `polish`, phrase, no inflection) gives, found in place. The
// meanings are the pieces between the line feeds and the blanks in front of a capital.
bool has_meaning(std::string_view polish, std::string_view phrase);

// The meaning list of a Polish text (up to a 0x00 byte in the text).
std::string meaning_list(std::string_view polish);

// The items of that list, in order: the meanings as the quiz splits them.
std::vector<std::string> meanings_of(std::string_view polish);
