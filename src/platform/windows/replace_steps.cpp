// The steps of a whole-file write on Windows (the protocol: platform/replace_file.cpp). The
// new file takes over the old one's attributes; a read-only file is replaced and stays
// read-only, as its permission bits stay on POSIX systems.
#include "platform/replace_steps.hpp"

#include "platform/descriptors.hpp"
#include "platform/windows/open_files.hpp"

namespace platform {
namespace {

constexpr DWORD kept_attributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

std::optional<NativePath> write_target(std::string_view path, FileError& error) {
    std::wstring target = api_path(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
        error = FileError::not_regular;
        return std::nullopt;
    }
    return target;
}

Permissions permissions_of(const NativePath& target) {
    const DWORD attributes = GetFileAttributesW(target.c_str());
    return attributes == INVALID_FILE_ATTRIBUTES ? 0 : attributes & kept_attributes;
}

Permissions new_file_permissions() {
    return 0;
}

Permissions copy_permissions(const File&, const NativePath& target) {
    return permissions_of(target);
}

bool move_into_place(const NativePath& temporary, const NativePath& target, bool replace,
                     Permissions permissions) {
    if (permissions != 0) SetFileAttributesW(temporary.c_str(), permissions);
    // A read-only file is not replaced by a move: it loses the attribute for the move, and
    // gets it back when the move fails.
    const DWORD old_attributes = GetFileAttributesW(target.c_str());
    const bool read_only = old_attributes != INVALID_FILE_ATTRIBUTES &&
                           (old_attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (read_only) SetFileAttributesW(target.c_str(), old_attributes & ~FILE_ATTRIBUTE_READONLY);
    if (MoveFileExW(temporary.c_str(), target.c_str(),
                    MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0))) {
        return true;
    }
    const DWORD code = GetLastError();
    if (read_only) SetFileAttributesW(target.c_str(), old_attributes);
    SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);  // so that it can be removed
    SetLastError(code);
    return false;
}

// The write-through move is on the disk when it returns; there is no folder to sync.
bool sync_folder_of(const NativePath&) {
    return true;
}

void remove_name(const NativePath& path) {
    DeleteFileW(path.c_str());
}

// Windows has no call that starts the writing without waiting for it.
void start_writeback(int) {}

}  // namespace platform
