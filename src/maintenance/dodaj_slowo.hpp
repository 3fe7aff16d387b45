// Adding words to a dictionary, and creating and deleting user dictionaries.
#pragma once

// The operations of the dictionary menu, by `type`:
//   0  add entries to the main dictionary Baza.dat;
//   1  add entries to the dictionary of the most important words Word_Base.dat;
//   2  create a user dictionary (its name is asked) and add entries to it;
//   3  add entries to a user dictionary chosen from the catalogue;
//   4  delete a user dictionary chosen from the catalogue (its backup in BAK stays).
// Entries are read one after another and each is on disk before the next is asked; with
// `Kopie` on, the dictionary as it was before each entry is copied to BAK first. A new
// dictionary is registered in the catalogue and created only with its first complete entry.
// Returns on ESC at any prompt, after a failure, or once a dictionary has been deleted.
void Dodaj_slowo(unsigned type);

// Why `name` cannot name a new user dictionary, as the message that says so; nullptr when it
// can. Refused are "." and "..", a name holding a folder separator, and a name whose path
// ("Moje/" + name + ".dat") passes 254 characters or whose backup file name
// (name + ".dat.BAK") does not fit the file system, or that the system does not allow as a
// file name. Any other character is part of the name.
const char* refused_dictionary_name(const char* name);
