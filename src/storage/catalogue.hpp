// The screens of the catalogue FileList.ini: registering a new user dictionary and choosing a
// listed one. What they read and write is in catalogue_file.hpp; these show the outcomes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "storage/catalogue_file.hpp"
#include "storage/user_dictionaries.hpp"

// Prints the numbered list of the lines: "%2u - %s" with the number (from 1) and the line's
// text behind its first '/' (the whole text when it has none), one line each.
void list_catalogue(const std::vector<CatalogueLine>& lines);

// The message for a path that is listed already: the name behind the first '/' (at most 127
// characters of it), the bell, and a key.
void show_already_listed(const char* path);

// The message for a failed registration: "BŁĄD nr.1" centred, a key, and the folder Moje made.
void show_registration_failure();

// The red message for a catalogue line that names no file in the folder Moje, and a key.
void show_unusable_line();

// The buffer a dictionary's path is put in: at most 255 characters and the NUL.
inline constexpr std::size_t path_buffer_size = 256;

// Lets the user choose a listed user dictionary by its number. True with the chosen line's
// path (no line end) in `path`, a buffer of path_buffer_size bytes; with `remove` set the
// dictionary has also been deleted (see delete_dictionary), its outcome in `deletion`.
// False, with the buffer cleared, when there is no catalogue, on ESC, when the number names no
// line, when a line that is no usable path is chosen to add to (after a red message), or when
// the catalogue cannot be written back; the catalogue is then unchanged.
bool dodaj_case4(char* path, bool remove, Deletion& deletion);
bool dodaj_case4(char* path, bool remove);
