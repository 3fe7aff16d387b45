// The screen side of backup copies (the copies themselves: backups.hpp).
#pragma once

#include "storage/backups.hpp"

// Copies the dictionary at `path` (in command form, "Moje\\name.dat"; the form with '/' is
// taken too) byte for byte to the folder BAK, named after its file name with ".BAK" appended:
// Baza.dat.BAK, Word_Base.dat.BAK, or for "Moje\\name.dat" name.dat.BAK. An older copy of that
// name is replaced atomically. A copy that fails is reported in one line naming the file as
// given, which stays until a key is pressed; 26 line ends follow either way, and a catalogue
// that lists nothing is tidied away. The copy is made only when the catalogue opens (or is
// missing); otherwise a message, a key, and false. The flag changes nothing.
bool KopieBAK(const char* path, bool flag);

// Shows the outcome of a backup of `path` (in the form the screen shows: command form) as
// KopieBAK does; false when nothing was copied because the catalogue cannot be opened.
bool show_backup(const char* path, Backup outcome);

// The line that reports a backup of `path` that failed, which stays until a key is pressed;
// nothing for one that was made or not attempted.
void report_failed_backup(const char* path, Backup outcome);
