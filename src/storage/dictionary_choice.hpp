// The dictionary a typed choice names, worked out without a word on the screen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "storage/catalogue_file.hpp"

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
