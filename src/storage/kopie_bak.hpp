// Backup copies of dictionaries in the folder BAK.
#pragma once

// Copies the dictionary at `path` (a path with '\\' or '/') byte for byte to the folder BAK,
// named after its file name with ".BAK" appended: Baza.dat.BAK, Word_Base.dat.BAK, or for
// "Moje\\name.dat" name.dat.BAK. An older copy of that name is replaced atomically. A copy that
// fails is reported in one line naming the file; 26 line ends follow either way, and a
// catalogue that lists nothing is tidied away. The copy is made only when the catalogue opens
// (it is created when missing); otherwise a message, a key, and false. The flag changes
// nothing.
bool KopieBAK(const char* path, bool flag);
