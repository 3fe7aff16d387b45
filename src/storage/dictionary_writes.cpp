#include "storage/dictionary_writes.hpp"

#include "platform/lock.hpp"
#include "storage/file_names.hpp"

namespace {

// The backup of the dictionary at `path` into `backup`, when one is asked for.
void back_up_if_asked(std::string_view path, std::optional<Backup>* backup) {
    if (backup == nullptr) return;
    platform::FileError error = platform::FileError::none;
    *backup = back_up_dictionary(path, error);
}

// True when the bytes from `start` to `end` are one well-formed entry that begins where an
// entry of the dictionary begins, so that cutting them out never cuts the file apart. Given the
// stamp of the file as a walk over its entries met that range (`walked`), the file must be
// unchanged since, which keeps the place proven, and only the entry's own bytes are read;
// without one the entries are walked from the first.
bool holds_entry(platform::File& file, EntryRange range,
                 const std::optional<platform::FileStamp>& walked) {
    if (walked) {
        if (file.stamp() != *walked || range.start < first_entry_offset) return false;
        file.seek(range.start);
        DictionaryEntry entry;
        return read_entry(file, entry) == EntryRead::entry && entry.end == range.end;
    }
    EntryWalk walk(file);
    ParsedRecord entry;
    while (walk.next(entry) == EntryRead::entry && entry.start <= range.start) {
        if (entry.start == range.start) return entry.end == range.end;
    }
    return false;
}

// The outcome of a lock that was not taken; nothing when it was, or when the file is missing.
std::optional<EntryChange> refused_lock(platform::LockOutcome outcome) {
    switch (outcome) {
        case platform::LockOutcome::held:
        case platform::LockOutcome::missing:
            break;
        case platform::LockOutcome::busy:
            return EntryChange::busy;
        case platform::LockOutcome::failed:
            return EntryChange::not_locked;
    }
    return std::nullopt;
}

// Puts `record` in place of `range` of the dictionary, which must still have the stamp `found`.
// Another program holding the file open, which Windows may not let a file be replaced under,
// keeps it busy as its lock would.
EntryChange replaced(std::string_view path, EntryRange range, std::string_view record,
                     const platform::FileStamp& found) {
    platform::FileError error = platform::FileError::none;
    if (platform::replace_file_range(path, range.start, range.end, record, found, error)) {
        return EntryChange::made;
    }
    return error == platform::FileError::in_use ? EntryChange::busy : EntryChange::failed;
}

}  // namespace

EntryAdd add_entry(std::string_view path, std::string_view polish, std::string_view english,
                   const std::function<void(Backup)>& shown_backup) {
    const auto take_lock = [path](platform::WriteLock& lock) -> std::optional<EntryAdd> {
        switch (platform::lock_for_writing(path, lock)) {
            case platform::LockOutcome::held:
            case platform::LockOutcome::missing:  // opened below, and made
                break;
            case platform::LockOutcome::busy:
                return EntryAdd::busy;
            case platform::LockOutcome::failed:
                return EntryAdd::not_locked;
        }
        return std::nullopt;
    };
    platform::WriteLock lock;
    if (const auto refused = take_lock(lock)) return *refused;
    if (shown_backup) {
        // The entry is not on disk yet, so the copy holds the dictionary as it was before it.
        platform::FileError error = platform::FileError::none;
        const Backup backup = back_up_dictionary(path, error);
        lock.release();
        shown_backup(backup);
        if (const auto refused = take_lock(lock)) return *refused;
    }
    auto file = platform::File::open(path, platform::File::Mode::append);
    if (!file) return EntryAdd::missing;
    return append_entry(*file, polish, english) ? EntryAdd::added : EntryAdd::failed;
}

EntryChange change_entry(std::string_view path, const WalkedEntry& chosen, std::string_view record,
                         std::optional<Backup>* backup) {
    platform::WriteLock lock;
    const platform::LockOutcome locked = platform::lock_for_writing(path, lock);
    if (const auto refused = refused_lock(locked)) return *refused;
    std::optional<platform::File> file = platform::File::open(path, platform::File::Mode::read);
    if (!file) return EntryChange::gone;
    // Found from this stamp on, the range holds while the file keeps it.
    const platform::FileStamp found_in = file->stamp();
    const std::optional<EntryRange> range = find_entry_again(*file, chosen);
    file.reset();
    if (!range) return EntryChange::gone;
    if (backup != nullptr) platform::make_folder(backup_folder);
    back_up_if_asked(path, backup);
    return replaced(path, *range, record, found_in);
}

EntryChange change_range(std::string_view path, EntryRange range,
                         const std::optional<platform::FileStamp>& walked, std::string_view record,
                         std::optional<Backup>* backup) {
    platform::WriteLock lock;
    const platform::LockOutcome locked = platform::lock_for_writing(path, lock);
    if (const auto refused = refused_lock(locked)) return *refused;
    back_up_if_asked(path, backup);
    std::optional<platform::File> file = platform::File::open(path, platform::File::Mode::read);
    if (!file) return EntryChange::gone;
    const platform::FileStamp checked_in = file->stamp();
    const bool holds = holds_entry(*file, range, walked);
    file.reset();
    if (!holds) return EntryChange::gone;
    return replaced(path, range, record, walked ? *walked : checked_in);
}
