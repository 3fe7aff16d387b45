// Adding words to a dictionary, a new user dictionary made with its first entry.
#pragma once

#include "settings/settings_file.hpp"

// Where the words go.
enum class WordsTarget {
    main,                 // Baza.dat
    important_words,      // Word_Base.dat, the dictionary of the most important words
    user_dictionary,      // a user dictionary chosen from the catalogue
    new_user_dictionary,  // a user dictionary made anew; its name is asked
};

// Reads entries one after another, each on disk before the next is asked; with the setting for
// backups on, the dictionary as it was before each entry is copied to BAK first. A new
// dictionary is registered in the catalogue and created only with its first complete entry.
// Returns on ESC at any prompt, and after a failure.
void add_words(WordsTarget target, const Settings& settings);
