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
