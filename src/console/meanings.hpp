// Meaning lists and phrase matching, and two small text tools.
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
// Szukaj(meaning list of `polish`, phrase, no inflection) gives, found in place. The meanings
// are the pieces between the line feeds and the blanks in front of a capital.
bool has_meaning(std::string_view polish, std::string_view phrase);

// Appends `character` to the text in `text`, which must have room for one more byte.
void addChar(char* text, char character);

// Turns a Polish text into its meaning list in place; the buffer must have room for one more
// byte behind the text's terminator.
void Spacjuj(char* text);

// The meaning list of a Polish text, as Spacjuj makes it (up to a 0x00 byte in the text).
std::string meaning_list(std::string_view polish);

// The items of that list, in order: the meanings as the quiz splits them.
std::vector<std::string> meanings_of(std::string_view polish);

// True when an item of the meaning list `list` matches `phrase`. Without inflection the item
// and the phrase must agree in length and in every character; with inflection only the first
// n characters of the item are compared (n from the item's length L: L up to 3, 3 for 4 and
// 5, 4 for 6, L - 3 from 7), so other word endings pass. Case is ignored for A to Z only.
// Text behind the last line feed is never compared. Neither text is changed.
bool Szukaj(const char* list, const char* phrase, bool inflection);

// Splits `source` at the first `separator`: `destination` (of `size` bytes, terminator
// included) gets the text behind it (with `skip` false, the separator too), cut to fit, and
// `source` is cut at the separator. Without a separator the destination gets the empty text
// and the source stays whole.
void Inne_znaczenie2(bool skip, char separator, char* source, char* destination, unsigned size);
