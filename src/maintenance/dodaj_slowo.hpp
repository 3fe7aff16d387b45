// Adding words to a dictionary, and creating and deleting user dictionaries.
#pragma once

#include "settings/settings_file.hpp"

// The operations of the dictionary menu that add words or create or delete a dictionary.
enum class DictionaryTask : unsigned {
    add_to_main,             // add entries to the main dictionary Baza.dat
    add_to_important_words,  // ... to the dictionary of the most important words
    create_user_dictionary,  // create a user dictionary (its name is asked), add entries
    add_to_user_dictionary,  // add entries to a user dictionary chosen from the catalogue
    delete_user_dictionary,  // delete one chosen from the catalogue (its backup stays)
};

// Carries out `task`. Entries are read one after another and each is on disk before the next
// is asked; with the setting for backups on, the dictionary as it was before each entry is
// copied to BAK first. A new dictionary is registered in the catalogue and created only with its
// first complete entry. Returns on ESC at any prompt, after a failure, or once a dictionary has
// been deleted.
void Dodaj_slowo(DictionaryTask task, const Settings& settings);

// Why `name` cannot name a new user dictionary, as the message that says so; nullptr when it
// can. Refused are "." and "..", a name holding a folder separator, and a name whose path
// ("Moje/" + name + ".dat") passes 254 characters or whose backup file name
// (name + ".dat.BAK") does not fit the file system, or that the system does not allow as a
// file name. Any other character is part of the name.
const char* refused_dictionary_name(const char* name);
