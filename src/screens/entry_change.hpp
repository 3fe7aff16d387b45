// Deleting or replacing one entry of a dictionary file, every other byte kept: what follows
// the choice of an entry on the search screens (keys 8 and 9 of the dictionary menu).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/files.hpp"
#include "storage/dictionary_file.hpp"

// What is done to the chosen entry.
enum class EntryAction {
    modify,  // a new entry is asked for and takes the old one's place
    remove,
};

// Removes the entry whose byte range is `start` to `end` from the dictionary at `path`, or
// asks for a new entry and puts it in the old one's place. Before a
// modification the dictionary is copied to BAK; a failed copy names the dictionary in command
// form. The file is replaced as a whole and atomically: it holds
// either the old content or the new; it is streamed, so memory does not grow with its size.
// The file is read and written under its lock (storage/dictionary_writes.hpp).
// `walked` is the stamp of the file when a walk over its entries found the range: the file
// must still have it, and only the entry itself is checked; without it the entries are walked
// again to find the range. True when the file was rewritten; false on ESC, when the file
// cannot be read, has changed since it was walked or no longer holds that entry, after a red
// message when another copy of the program kept the dictionary busy, and after the critical
// error screen when the new file cannot be written.
bool change_entry_range(std::uint64_t start, std::uint64_t end, std::string_view path,
                        EntryAction action,
                        const std::optional<platform::FileStamp>& walked = std::nullopt);

// The same for the entry a search chose, which is found again by its bytes when the
// dictionary has changed since the search walked it, and changed where it stands now. When it
// is gone, or is no longer the only entry with those bytes, nothing changes (no backup either)
// and a red message says so until a key is pressed.
bool change_chosen_entry(const WalkedEntry& chosen, std::string_view path, EntryAction action);
