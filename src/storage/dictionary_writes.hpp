// Changes to a dictionary that another copy of the program may be changing too: an entry
// appended, an entry modified or deleted. Each holds the dictionary's lock (platform/lock.hpp)
// from its first read of the file to its last write, backup included, so that two copies
// working on one folder never interleave their writes and each backup holds the dictionary the
// change was made to. Nothing here prints; the screens show the outcomes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/files.hpp"
#include "storage/backups.hpp"
#include "storage/dictionary_file.hpp"

enum class EntryAdd {
    added,
    busy,        // another copy held the lock for the whole wait: nothing written
    missing,     // the file could not be opened or made: nothing written
    not_locked,  // the system refused the lock: nothing written
    failed,      // the write failed: the file is as it was
};

// Appends the entry to the dictionary at `path` (append_entry), made with its header when it
// is missing. With `shown_backup` given, the dictionary is copied to BAK first, under the
// lock, and the copy's outcome given to it before the entry is written; the lock is let go
// meanwhile (the screen may wait for a key) and taken again for the append.
EntryAdd add_entry(std::string_view path, std::string_view polish, std::string_view english,
                   const std::function<void(Backup)>& shown_backup = nullptr);

enum class EntryChange {
    made,
    busy,        // another copy held the lock for the whole wait, or held the file open where
                 // the system would not replace it then: nothing changed
    gone,        // the entry is no longer there to change, or no longer the only one with its
                 // bytes; or the file is missing: nothing changed
    not_locked,  // the system refused the lock: nothing changed
    failed,      // the new file could not be written: the old file stays
};

// Puts `record` in place of the entry a search walked in the dictionary at `path`, found
// again by its bytes when the file has changed since (find_entry_again); an empty `record`
// deletes it. The file is replaced atomically (platform::replace_file_range). With `backup`
// given, the dictionary is copied to BAK (the folder made when missing) once the entry is
// found, and the copy's outcome put there (nothing when no copy was tried).
EntryChange change_entry(std::string_view path, const WalkedEntry& chosen, std::string_view record,
                         std::optional<Backup>* backup = nullptr);
