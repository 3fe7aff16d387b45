// The names of dictionaries: the name each goes by on the command line and in the review logs,
// the dictionary a name or a typed choice names, and a new user dictionary's name. Nothing here
// prints; the messages for a refused name are for the commands to show.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "storage/catalogue_file.hpp"
#include "storage/file_names.hpp"

struct Dictionary {
    std::string path;    // file form, code page 852: Baza.dat, Word_Base.dat, Moje/name.dat
    bool listed = true;  // false for a user dictionary the catalogue does not list yet

    // A or B, which need no file: a missing one is a dictionary without entries.
    bool built_in() const { return path == main_dictionary || path == important_words_dictionary; }
};

// The name a dictionary goes by on the command line and in the review logs (UTF-8), from its
// path in file form: "A" for the main dictionary, "B" for the dictionary of the most
// important words, and for a user dictionary its name as the choice screen lists it (what
// follows the first '/'), without ".dat".
std::string dictionary_name(std::string_view path);

// The dictionary `name` (UTF-8) names: "A" the main dictionary, "B" the dictionary of the most
// important words, otherwise a listed user dictionary by its name as the choice screen shows
// it, without or with ".dat". Nothing when no dictionary has that name (lines that are no
// usable dictionary path are passed over).
std::optional<Dictionary> find_dictionary(std::string_view name);

// A user dictionary named `name` (UTF-8) that is not listed yet, at the path the dictionary
// menu would give it; or why that name cannot be used (Polish, UTF-8).
std::variant<Dictionary, std::string> new_user_dictionary(std::string_view name);

// Every dictionary the program knows: A, B, then every line of the catalogue in order, usable
// or not.
std::vector<Dictionary> known_dictionaries();

// The dictionary a typed choice names, on the choice screens.
struct DictionaryChoice {
    enum class Outcome {
        chosen,         // `path` is the dictionary to use
        no_such_index,  // the text names no dictionary
        unusable_line,  // the number names a catalogue line that is no usable path
    };
    Outcome outcome = Outcome::no_such_index;
    std::string path;
};

// A text beginning with A or B (either case) chooses Baza.dat or Word_Base.dat; otherwise the
// text is read as "%i" reads it (a sign, then decimal digits, "0x" and hexadecimal digits, or
// 0 and octal digits) and names the catalogue line of that number, counted from 1.
DictionaryChoice dictionary_of_choice(const char* typed, const std::vector<CatalogueLine>& lines);
