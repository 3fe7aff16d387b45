// Deleting or replacing one entry of a dictionary file, every other byte kept: what follows
// the choice of an entry on the search screens (keys 8 and 9 of the dictionary menu).
#pragma once

#include <string_view>

#include "storage/dictionary_file.hpp"

// What is done to the chosen entry.
enum class EntryAction {
    modify,  // a new entry is asked for and takes the old one's place
    remove,
};

// Removes the entry a search chose from the dictionary at `path`, or asks for a new entry and
// puts it in the old one's place. The entry is found again by its bytes when the dictionary
// has changed since the search walked it, and changed where it stands now. Before a
// modification the dictionary is copied to BAK; a failed copy names the dictionary in command
// form. The file is replaced as a whole and atomically: it holds either the old content or the
// new; it is streamed, so memory does not grow with its size. The file is read and written
// under its lock (storage/dictionary_writes.hpp). True when the file was rewritten; false on
// ESC, when the file cannot be read, after a red message when the entry is gone or is no
// longer the only entry with those bytes (nothing changes, no backup either) or another copy
// of the program kept the dictionary busy, and after the critical error screen when the new
// file cannot be written.
bool change_chosen_entry(const WalkedEntry& chosen, std::string_view path, EntryAction action);
