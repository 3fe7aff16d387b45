// The dictionaries the companion commands work on, named as on the command line, and the few
// storage steps they take without a screen: reading a dictionary whole, registering a new
// user dictionary in the catalogue, and the backup copy in BAK. Nothing here prints.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "storage/dictionary_file.hpp"

namespace exchange {

struct Dictionary {
    std::string path;    // file form, code page 852: Baza.dat, Word_Base.dat, Moje/name.dat
    bool listed = true;  // false for a user dictionary the catalogue does not list yet

    // A or B, which need no file: a missing one is a dictionary without entries.
    bool built_in() const { return path == main_dictionary || path == important_words_dictionary; }
};

// The dictionary `name` (UTF-8) names: "A" the main dictionary, "B" the dictionary of the most
// important words, otherwise a listed user dictionary by its name as the choice screen shows
// it, without or with ".dat". Nothing when no dictionary has that name (lines that name no
// file inside Moje are passed over).
std::optional<Dictionary> find_dictionary(std::string_view name);

// A user dictionary named `name` (UTF-8) that is not listed yet, as the dictionary menu would
// create it; or why that name cannot be used (Polish, UTF-8).
std::variant<Dictionary, std::string> new_user_dictionary(std::string_view name);

// Whether a catalogue line names a file right inside Moje. A line written by something else
// may name any path; the commands neither read nor write such a path.
bool inside_user_folder(std::string_view path);

// Every dictionary the program knows: A, B, then the listed user dictionaries in order.
std::vector<Dictionary> known_dictionaries();

// A dictionary file read whole.
struct Contents {
    bool exists = false;
    std::string bytes;
    std::vector<Wpis> entries;            // the well-formed entries in front of any damage
    std::optional<std::uint64_t> damage;  // where the damage starts
    std::string damage_reason;            // Polish, UTF-8
};

// Reads a dictionary the way the listing walks it. An empty file is a dictionary without
// entries; a short or wrong header is damage at offset 0.
Contents read_dictionary(std::string_view path);

// Adds the path of a new user dictionary to the catalogue as its last line, replacing the
// catalogue atomically. False when the catalogue cannot be read or written.
bool register_user_dictionary(std::string_view path);

// Copies the dictionary at `path` to BAK, named after its file name with ".BAK" appended, as
// a modification does before it rewrites a dictionary. False when the copy failed.
bool back_up_dictionary(std::string_view path);

// A UTF-8 text (a path, a name from the command line) in code page 852, or nothing when it is
// not valid UTF-8 or has a character the code page lacks.
std::optional<std::string> code_page_text(std::string_view utf8);

// A code page 852 text (a path, a name) as UTF-8 for a message.
std::string shown(std::string_view cp852);

}  // namespace exchange
