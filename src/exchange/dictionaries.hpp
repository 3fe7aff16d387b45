// The dictionaries the companion commands work on, named as on the command line, and their
// files read whole. Which catalogue lines are usable, the rule for a new dictionary's name,
// creating, listing and backing up are the storage core's (storage/); nothing here prints.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "storage/dictionary_file.hpp"
#include "storage/file_names.hpp"

namespace exchange {

struct Dictionary {
    std::string path;    // file form, code page 852: Baza.dat, Word_Base.dat, Moje/name.dat
    bool listed = true;  // false for a user dictionary the catalogue does not list yet

    // A or B, which need no file: a missing one is a dictionary without entries.
    bool built_in() const { return path == main_dictionary || path == important_words_dictionary; }
};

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

// A dictionary file read whole.
struct Contents {
    bool exists = false;
    std::string bytes;
    std::vector<DictionaryEntry> entries;  // the well-formed entries in front of any damage
    std::optional<std::uint64_t> damage;   // where the damage starts
    std::string damage_reason;             // Polish, UTF-8
};

// Reads a dictionary the way the listing walks it. An empty file is a dictionary without
// entries; a short or wrong header is damage at offset 0.
Contents read_dictionary(std::string_view path);

// A UTF-8 text (a path, a name from the command line) in code page 852, or nothing when it is
// not valid UTF-8 or has a character the code page lacks.
std::optional<std::string> code_page_text(std::string_view utf8);

}  // namespace exchange
