// The steps of a whole-file write on Windows (the protocol: platform/replace_file.cpp). The
// new file takes over the old one's attributes; a read-only file is replaced and stays
// read-only, as its permission bits stay on POSIX systems.
#include "platform/replace_steps.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/descriptors.hpp"
#include "platform/windows/open_files.hpp"

namespace platform {
namespace {

constexpr DWORD kept_attributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Renames the closed file `temporary` over `target` with POSIX semantics, which Windows 10 has
// on NTFS from version 1709: the old file goes even while another program holds it open
// (shared for deletion, as every open of this program shares it), as on POSIX systems, where
// a plain move would be refused. False, with the system's error, where they are not to be had.
bool posix_rename(const std::wstring& temporary, const std::wstring& target) {
    // FileRenameInfoEx, which MinGW-w64's headers declare only for a later _WIN32_WINNT.
    constexpr auto rename_info_ex = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
    Handle file(CreateFileW(temporary.c_str(), DELETE | GENERIC_WRITE | SYNCHRONIZE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;
    std::wstring full(32768, L'\0');
    const DWORD length =
        GetFullPathNameW(target.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size()) return false;
    full.resize(length);
    const std::size_t size = sizeof(FILE_RENAME_INFO) + full.size() * sizeof(wchar_t);
    std::vector<std::uint64_t> buffer(size / sizeof(std::uint64_t) + 1);  // aligned
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(full.size() * sizeof(wchar_t));
    std::copy(full.begin(), full.end(), rename->FileName);
    if (!SetFileInformationByHandle(file.get(), rename_info_ex, rename,
                                    static_cast<DWORD>(buffer.size() * sizeof(std::uint64_t)))) {
        return false;
    }
    // On the disk when this returns, as a write-through move is.
    FlushFileBuffers(file.get());
    return true;
}

// Whether another program holds the file at `path` open, so that it cannot be replaced by a
// plain move.
bool held_open(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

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
    // A read-only file is not replaced by a move: it loses the attribute for the move, and
    // gets it back when the move fails.
    const DWORD old_attributes = GetFileAttributesW(target.c_str());
    const bool read_only = old_attributes != INVALID_FILE_ATTRIBUTES &&
                           (old_attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (read_only) SetFileAttributesW(target.c_str(), old_attributes & ~FILE_ATTRIBUTE_READONLY);
    if (replace && posix_rename(temporary, target)) {
        if (permissions != 0) SetFileAttributesW(target.c_str(), permissions);
        return true;
    }
    if (permissions != 0) SetFileAttributesW(temporary.c_str(), permissions);
    if (MoveFileExW(temporary.c_str(), target.c_str(),
                    MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0))) {
        return true;
    }
    DWORD code = GetLastError();
    if (code == ERROR_ACCESS_DENIED && held_open(target)) code = ERROR_SHARING_VIOLATION;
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
