// What the quiz accepts as an answer: the one rule by which the quiz judges, and on which the
// learning session builds its own verdicts. All texts are code page 852.
#pragma once

#include <string_view>

// The English word: the typed text equal to it but for the case of A to Z.
bool accepts_english(std::string_view typed, std::string_view english);

// A Polish meaning: an item of the meaning list `list` (console/meanings.hpp) that matches
// `typed`. Without inflection the item and the typed text must agree in length and in every
// character; with inflection only the first n characters of the item are compared (n from the
// item's length L: L up to 3, 3 for 4 and 5, 4 for 6, L - 3 from 7), so other word endings
// pass. Case is ignored for A to Z only. Text behind the last line feed is never compared.
bool accepts_meaning(std::string_view list, std::string_view typed, bool inflection);
