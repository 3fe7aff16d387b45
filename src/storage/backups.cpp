/*
 * Puts copies of dictionaries into the backup folder, from an existing file or as an empty one.
 * Both ways first check that the catalogue can be read, and then turn the outcome of one file call
 * into a result.
 */
#include "storage/backups.hpp"

#include "storage/catalogue_file.hpp"
#include "storage/dictionary_file.hpp"
#include "storage/paths.hpp"

namespace {

// Only the catalogue's being readable is asked for: it is neither made nor changed.
bool catalogue_opens() {
    return read_catalogue().has_value();
}

// The two built-in dictionaries lie outside Moje and would fail the path test, so they are let
// through by name.
bool may_be_copied(std::string_view path) {
    return path == main_dictionary || path == important_words_dictionary ||
           usable_dictionary_path(path);
}

}  // namespace

Backup back_up_dictionary(std::string_view path, platform::FileError& error) {
    if (!catalogue_opens()) return Backup::no_catalogue;
    if (!may_be_copied(path)) {
        error = platform::FileError::outside;
        return Backup::copy_failed;
    }
    if (platform::copy_file(path, backup_path(path), error)) return Backup::copied;
    // A missing file counts as a missing source only if nothing bears its name; otherwise the copy
    // itself failed.
    return error == platform::FileError::missing && !platform::name_taken(path)
               ? Backup::source_missing
               : Backup::copy_failed;
}

Backup back_up_new_dictionary(std::string_view path, platform::FileError& error) {
    if (!catalogue_opens()) return Backup::no_catalogue;
    return platform::replace_file(backup_path(path), "", error) ? Backup::copied
                                                                : Backup::copy_failed;
}
