// Backup copies of dictionaries in the folder BAK, made without a word on the screen. Paths
// are in the program's own form (storage/paths.hpp).
#pragma once

#include <string_view>

#include "platform/files.hpp"

enum class Backup {
    copied,          // the copy is in BAK
    no_catalogue,    // the catalogue is there but cannot be opened: nothing was copied
    source_missing,  // there is no dictionary to copy: the older copy stays
    copy_failed,     // the copy could not be made (see the error): the older copy stays
};

// Copies the dictionary at `path` byte for byte to its backup path (backup_path), keeping its
// permission bits; an older copy is replaced atomically. A path that is no usable dictionary
// path (a catalogue line leading out of Moje) is never read.
Backup back_up_dictionary(std::string_view path, platform::FileError& error);

// The copy of a dictionary that does not exist yet: an empty file at its backup path.
Backup back_up_new_dictionary(std::string_view path, platform::FileError& error);
