// Creating and deleting user dictionaries, each all or nothing, and putting right at start-up
// what a killed program left half done. Nothing here prints; the screens show the outcomes.
//
// A dictionary exists when its file is in the folder Moje and its line in the catalogue.
// Creating writes the whole file first (header and entries, appearing at once) and then
// adds the line; deleting moves the file aside under the name path + ".del", then takes out
// the line, then removes the moved file. A kill between two steps leaves one of two states,
// and the start-up repair (finish_interrupted_changes) completes each in the safe direction:
// - a dictionary file that no line lists is listed: a creation killed before its line was
//   added is finished, since the file is already whole. Nothing is thrown away and no
//   dictionary's file stays unreachable (a dictionary put into Moje by hand is listed too);
// - a file set aside for deletion is gone for good: its line is taken out (unless a dictionary
//   of that name exists again) and the file removed.
// A listed line with no file is left alone (the user may have moved the file, or the folder
// may be missing for a while); it blocks no new dictionary of that name.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.hpp"
#include "storage/catalogue_file.hpp"

// Whether a new user dictionary may be made at `path`.
enum class NewDictionary {
    free,          // nothing of that name exists (a listed line without a file included)
    taken,         // a file of that name exists: it is never touched
    no_catalogue,  // the catalogue is there but cannot be read
};
NewDictionary check_new_dictionary(std::string_view path);

enum class Creation {
    created,           // the file holds `content` and the catalogue lists it
    taken,             // a file of that name appeared meanwhile: nothing changed
    file_failed,       // the file could not be made (no folder Moje, a full disk): nothing changed
    catalogue_failed,  // the catalogue could not be written: the new file was removed again
};
// Makes the user dictionary at `path` with `content` (its header and entries: the first entry
// typed in the dictionary menu, or all the entries of an import) and lists it.
Creation create_dictionary(std::string_view path, std::string_view content);

struct Deletion {
    enum class Outcome {
        deleted,           // the file and its line are gone
        file_missing,      // the line is gone; there was no file
        file_kept,         // the file could not be removed (see `error`); what changed, if
                           // anything, is put right at the next start
        unusable_line,     // the line is gone; it named no dictionary, so nothing was deleted
        not_a_file,        // the line is gone; it named a folder, device, FIFO or socket,
                           // which stays
        catalogue_failed,  // the catalogue could not be written: nothing changed
    };
    Outcome outcome = Outcome::deleted;
    platform::FileError error = platform::FileError::none;
};
// Deletes the dictionary of `line`, a line of the catalogue bytes `catalogue`.
Deletion delete_dictionary(std::string_view catalogue, const CatalogueLine& line);

// The start-up repair described above, and the sweep of the temporary files that interrupted
// writes left in the working folder, Moje and BAK.
void finish_interrupted_changes();
