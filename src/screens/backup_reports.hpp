// The screen side of backup copies (the copies themselves: backups.hpp).
#pragma once

#include "storage/backups.hpp"

// Shows the outcome of a backup (back_up_dictionary) of the dictionary at `path`, given in
// the form the screen shows it, command form ("Moje\\name.dat"). A copy that failed is
// reported in one line naming the file, which stays until a key is pressed; 26 line ends follow
// either way, and a catalogue that lists nothing is tidied away. Nothing is copied when the
// catalogue cannot be opened: then a message, a key, and false.
bool show_backup(const char* path, Backup outcome);

// The line that reports a backup of `path` that failed, which stays until a key is pressed;
// nothing for one that was made or not attempted.
void report_failed_backup(const char* path, Backup outcome);
