// Entries as rows of cells: the English word, then one cell per meaning. Cells are UTF-8;
// entries are code page 852 as the dictionary stores them.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace commands {

struct NewEntry {
    std::string english;  // code page 852
    std::string polish;   // code page 852: the meanings joined by single blanks
};

// A refused row or text: why, in Polish (UTF-8).
struct Refusal {
    std::string reason;
    bool no_polish = false;  // the row has no Polish cell: its separator may not be the file's
};

// A UTF-8 text as the add screen would have stored it when typed (first character a capital,
// the rest small letters), in code page 852. Refused when it is not valid UTF-8, holds a
// character the code page lacks, or one the line editor does not take.
std::variant<std::string, Refusal> typed_text(std::string_view utf8);

// The entry a row gives: cell 0 is the English word, the further cells its meanings (empty
// cells at the end of a row are left out). Refused when a text is refused, when the English
// word is empty or longer than 31 characters, or the Polish text empty or longer than 254.
std::variant<NewEntry, Refusal> entry_from_cells(const std::vector<std::string>& cells);

// The cells of a stored entry: its English word, then the items of its meaning list (the
// split the quiz uses), as UTF-8.
std::vector<std::string> cells_of_entry(std::string_view polish, std::string_view english);

}  // namespace commands
