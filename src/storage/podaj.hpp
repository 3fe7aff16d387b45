// The dictionary choice that opens the quiz, the entry listing and the search.
#pragma once

#include <cstddef>

// The size of the buffer that podaj fills.
inline constexpr std::size_t choice_buffer_size = 1000;

// Clears the screen, offers the main dictionary (A), the dictionary of the most important
// words (B) and the listed user dictionaries (by number), and reads the choice. True with the
// chosen file's path in `path` (a buffer of choice_buffer_size bytes): "Baza.dat",
// "Word_Base.dat" or a catalogue line without its line end. False on ESC, and after a red
// error screen when the choice names no dictionary or a catalogue line that names no file in
// the folder Moje. The chosen file need not exist. The flag changes nothing.
bool podaj(char* path, bool flag);

// The red error screen for a number that names no dictionary or entry: "TAKI INDEX NIE
// ISTNIEJE!!!" on a cleared screen, a key, then the normal colours again.
void show_no_such_index();
