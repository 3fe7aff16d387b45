// The steps of a whole-file write that each system takes its own way. The protocol that puts
// them in order is written once, in platform/replace_file.cpp; the steps are in
// platform/posix/ and platform/windows/.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.hpp"

namespace platform {

// A path as the system's calls take it: UTF-8 with '/' on POSIX systems, UTF-16 on Windows.
#if defined(_WIN32)
using NativePath = std::wstring;
#else
using NativePath = std::string;
#endif

// What a new file keeps of the file it replaces: the permission bits on POSIX systems, the
// attributes (read-only, hidden, ...) on Windows.
using Permissions = std::uint32_t;

// The file that a whole-file write of `path` puts its new file in place of: the file the
// path leads to (on POSIX systems its links followed, within its folder), which must be a
// regular file or not be there at all. Nothing, with the cause, when it may not be written.
std::optional<NativePath> write_target(std::string_view path, FileError& error);

// The permissions of the file at `target`; of a new file when there is none.
Permissions permissions_of(const NativePath& target);
Permissions new_file_permissions();
// What a copy of `source` written to `target` keeps: on POSIX systems the source's permission
// bits, on Windows the attributes of the file it replaces.
Permissions copy_permissions(const File& source, const NativePath& target);

// A temporary file beside the file it will replace, named "." + the file's name (cut to fit) +
// "." + six letters or digits. While `hold` is open, no start-up sweep takes it (see
// remove_leftover_temporaries), also once `descriptor` is closed.
struct Temporary {
    int descriptor = -1;
    int hold = -1;  // a second descriptor holding its lock, where the system has one
    NativePath name;
};

// Makes a new, empty temporary file beside `target`. The file has `permissions` once it is in
// place: on POSIX systems at once, on Windows from the move (a read-only file could not be
// written). False, with the error that last_error() tells, when it cannot be made.
bool create_temporary(const NativePath& target, Permissions permissions, Temporary& temporary);

// Renames the closed temporary file to `target`: over the file there when `replace` is set,
// else only where nothing has that name. Atomic: `target` names the old file or the new one.
bool move_into_place(const NativePath& temporary, const NativePath& target, bool replace,
                     Permissions permissions);

// Makes the names in the folder of `file` survive a power cut (a rename, a deletion).
bool sync_folder_of(const NativePath& file);

// Removes the name `path`, whatever comes of it.
void remove_name(const NativePath& path);

// Writes `bytes` as the whole file `target` (an on-disk path, its links not followed) by the
// replace protocol of platform/replace_file.cpp: over the file there when `replace` is set,
// else only where nothing has that name; the new file gets `permissions`. `name` is what the
// fault hook is told.
bool write_whole_native_file(std::string_view name, const NativePath& target,
                             Permissions permissions, std::string_view bytes, bool replace,
                             FileError& error);

// remove_leftover_temporaries for a folder given by its on-disk path.
void remove_leftover_temporaries_in(const NativePath& folder,
                                    const std::function<bool(std::string_view stem)>& ours);

// Why the last system call of a step failed.
FileError last_error();

// Starts writing out what was written to `file` and waits in the system's cache, without
// waiting for it; the sync at the end of the write still decides what is on disk.
void start_writeback(int file);

// The stem of a temporary file's name (as it stands on disk, UTF-8), or nothing when the name
// is not one.
std::optional<std::string_view> stem_of_temporary(std::string_view name);

}  // namespace platform
