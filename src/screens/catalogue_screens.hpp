// The screens of the catalogue FileList.ini: its numbered list, the choice of a listed user
// dictionary, and the messages about the catalogue. What they read and write is in
// catalogue_file.hpp; these show the outcomes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/catalogue_file.hpp"

// Prints the numbered list of the lines: "%2u - %s" with the number (from 1) and the line's
// shown name (at most 255 characters of a name behind a folder), one line each.
void list_catalogue(const std::vector<CatalogueLine>& lines);

// The message for a path that is listed already: its shown name (at most 127 characters of
// it), the bell, and a key.
void show_already_listed(std::string_view path);

// The message for a catalogue that cannot be read or written: "BŁĄD nr.1" centred, a key, and
// the folder Moje made.
void show_registration_failure();

// The red message for a catalogue line that names no file in the folder Moje, and a key.
void show_unusable_line();

// The message for a catalogue that lists nothing, or that cannot be written back after a
// choice: centred, a key, and the folder Moje made. The two wordings differ in their last
// byte only.
void show_no_dictionary_listed();
void show_catalogue_not_written();

// A catalogue line chosen by its number, seen in the catalogue's bytes as read.
struct ChosenLine {
    std::string catalogue;
    std::size_t index = 0;  // of the chosen line in catalogue_lines(catalogue)

    CatalogueLine line() const { return catalogue_lines(catalogue)[index]; }
};

// What the chosen line is for; the prompt says it.
enum class LinePurpose { add_to, remove };

// Lists the catalogue and reads the number of one of its lines, then tidies a catalogue left
// empty. Nothing when there is no catalogue (after its message), on ESC, or when the number
// names no line (after its message).
std::optional<ChosenLine> choose_listed_line(LinePurpose purpose);

// Lets the user choose a listed user dictionary to add words to: its path. Nothing as above,
// and after a red message when the chosen line names no dictionary in the folder Moje.
std::optional<std::string> choose_dictionary_to_add_to();
