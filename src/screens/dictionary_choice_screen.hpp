// The dictionary choice that opens the quiz, the entry listing and the search.
#pragma once

#include <optional>
#include <string>

// Clears the screen, offers the main dictionary (A), the dictionary of the most important
// words (B) and the listed user dictionaries (by number), and reads the choice: the chosen
// file's path, "Baza.dat", "Word_Base.dat" or a catalogue line without its line end. Nothing
// on ESC, and after a red error screen when the choice names no dictionary or a catalogue line
// that names no file in the folder Moje. The chosen file need not exist.
std::optional<std::string> choose_dictionary();

// The red error screen for a number that names no dictionary or entry: "TAKI INDEX NIE
// ISTNIEJE!!!" on a cleared screen, a key, then the normal colours again.
void show_no_such_index();
