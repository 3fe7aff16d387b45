// Files on Windows: code page 852 names become UTF-16 and go to the wide API, so a dictionary
// named "Zwierzęta" is Zwierzęta.dat in Explorer. Open files are C runtime descriptors over
// Win32 handles. Here: opens of regular files, the descriptor operations that File is built
// on, and the plain operations on names.
#include "platform/windows/open_files.hpp"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/cp852.hpp"
#include "platform/descriptors.hpp"
#include "platform/replace_steps.hpp"
#include "platform/windows/wide_text.hpp"

namespace platform {
namespace {

// The text before the last backslash: "C:\a\b.dat" gives "C:\a". A path with no backslash gives an
// empty string.
std::wstring folder_part(const std::wstring& path) {
    const auto separator = path.find_last_of(L'\\');
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

// The stamp of an open file: size, write time, file index and volume.
std::optional<FileStamp> stamp_of(HANDLE file) {
    // An empty result means the system gave no information for the handle; File::stamp turns that
    // into a default FileStamp, while file_stamp passes it on.
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) return std::nullopt;
    // The high half is widened before the shift, since shifting a 32-bit DWORD by 32 is undefined.
    // A high half of 1 and a low half of 5 join to 4294967301; size and file index below are
    // joined the same way.
    const auto modified = (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                          info.ftLastWriteTime.dwLowDateTime;  // 100 ns steps since 1601
    return FileStamp{(static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
                     static_cast<std::int64_t>(modified) * 100,
                     (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                     info.dwVolumeSerialNumber};
}

}  // namespace

// The path the system itself gives for an open handle, links resolved. Empty on failure:
// lock_file_of then falls back to the full path, and open_regular refuses the link it is checking.
std::wstring final_path(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD length =
            GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
        if (length == 0) return std::wstring();
        // On success the length leaves out the terminator; for a buffer too small it is the size
        // needed. With 260 units, 259 is therefore a finished path, while 300 leads to one more
        // try with a larger buffer.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length + 1);
    }
    return std::wstring();
}

// Must run directly after the call that failed, because a later API call may overwrite the
// thread's error code.
FileError last_error() {
    switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
            return FileError::missing;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return FileError::exists;
        case ERROR_ACCESS_DENIED:
        case ERROR_LOCK_VIOLATION:
            return FileError::denied;
        case ERROR_SHARING_VIOLATION:
            return FileError::in_use;
        default:
            return FileError::failed;
    }
}

std::wstring api_path(std::string_view path) {
    const std::wstring wide = wide_path(path);
    // Asked without a buffer, the call returns the size needed, terminator included. With MAX_PATH
    // at 260, a size of 247 stays as it is (247 + 12 = 259) and 248 takes the long form.
    const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    // Room for a temporary name next to the file, and for a folder's own limit.
    if (needed == 0 || needed + 12 < MAX_PATH) return wide;
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return wide;
    full.resize(length);
    // Tested before the network form, which a prefixed path would match too, as both begin with
    // two backslashes.
    if (full.starts_with(L"\\\\?\\")) return full;
    // \\server\share\x becomes \\?\UNC\server\share\x; substr(2) drops the two leading
    // backslashes.
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// On success the caller owns the returned handle and `error` is left alone; on failure the result
// is INVALID_HANDLE_VALUE and `error` tells why.
HANDLE open_regular(std::string_view path, DWORD access, DWORD disposition, FileError& error) {
    const std::wstring wide = api_path(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    // Folders are sorted out before the open, which would fail on them with access denied and so
    // be reported as `denied`. A missing file passes here, since OPEN_ALWAYS may still create it.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = FileError::not_regular;
        return INVALID_HANDLE_VALUE;
    }
    Handle file(CreateFileW(wide.c_str(), access,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        error = last_error();
        return INVALID_HANDLE_VALUE;
    }
    // Device names such as NUL can open without an error, so the kind is asked of the open handle.
    if (GetFileType(file.get()) != FILE_TYPE_DISK) {
        error = FileError::not_regular;
        return INVALID_HANDLE_VALUE;
    }
    // A link given with its folder must lead to a file in that same folder: D:\a\x.dat may point
    // to D:\a\y.dat, but D:\b\y.dat gives `outside`.
    const auto separator = wide.find_last_of(L'\\');
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
        separator != std::wstring::npos) {
        // Access 0 is enough to ask for the path, and FILE_FLAG_BACKUP_SEMANTICS is what lets
        // CreateFileW open a folder. Taking both paths from final_path gives them one spelling, so
        // a link higher up in the path makes no difference.
        Handle folder(CreateFileW(wide.substr(0, separator).c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        const std::wstring folder_path = folder.valid() ? final_path(folder.get()) : L"";
        if (folder_path.empty() || folder_part(final_path(file.get())) != folder_path) {
            error = FileError::outside;
            return INVALID_HANDLE_VALUE;
        }
    }
    return file.release();
}

void for_each_in_folder(std::string_view folder,
                        const std::function<void(const std::wstring&, DWORD)>& visit) {
    for_each_in_native_folder(api_path(folder), visit);
}

// Calls `visit` with each entry's bare name and attributes, subfolders included but not entered. A
// folder that cannot be searched looks like an empty one: no call is made.
void for_each_in_native_folder(const std::wstring& folder,
                               const std::function<void(const std::wstring&, DWORD)>& visit) {
    std::wstring pattern = folder;
    if (!pattern.empty() && pattern.back() != L'\\') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    // FindFirstFileW has already filled in the first entry, so it is handled before the next is
    // fetched.
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") visit(name, found.dwFileAttributes);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// ---------------------------------------------------------------- descriptors

bool write_descriptor(int descriptor, std::string_view bytes) {
    // _write returns an int, so a chunk is held to 1 GiB: 2.5 GiB goes out in at least three
    // calls. A short write continues from where it stopped; after a false result part of the bytes
    // may already be in the file.
    while (!bytes.empty()) {
        const auto chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30));
        const int written = _write(descriptor, bytes.data(), chunk);
        // Zero counts as failure too, or the loop might never end.
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::size_t read_descriptor_at(int descriptor, std::uint64_t offset, char* data,
                               std::size_t count) {
    // Through the handle with an offset, so the descriptor's own position stays.
    OVERLAPPED at{};
    // The offset is split into halves: 4294967301 becomes OffsetHigh 1 and Offset 5.
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    // One call reads at most 1 GiB and may return less than `count`. A result of 0 stands for the
    // end of the file as well as for an error.
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
    if (!ReadFile(handle, data, wanted, &got, &at)) return 0;
    return got;
}

bool sync_descriptor(int descriptor) {
    // Needs a descriptor opened for writing; FlushFileBuffers fails on a read-only handle.
    return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor))) != 0;
}

bool cut_descriptor(int descriptor, std::uint64_t size) {
    // A size beyond the present end lengthens the file with zero bytes.
    return _chsize_s(descriptor, static_cast<__int64>(size)) == 0;
}

std::uint64_t descriptor_size(int descriptor) {
    struct _stat64 info {};
    // A failure gives 0, the same as an empty file.
    if (_fstat64(descriptor, &info) != 0) return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

bool close_descriptor(int descriptor) {
    // A negative descriptor means nothing is open, and counts as closed.
    return descriptor < 0 || _close(descriptor) == 0;
}

// ---------------------------------------------------------------- files and names

std::optional<File> open_file(std::string_view path, File::Mode mode, FileError& error) {
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    int flags = _O_RDONLY;
    // Win32 access and runtime flags must agree, so each mode sets both. Append replaces the read
    // access, read_append adds to it; both create a missing file, while read requires one.
    if (mode == File::Mode::append) access = GENERIC_WRITE, flags = _O_WRONLY | _O_APPEND;
    if (mode == File::Mode::read_append) access |= GENERIC_WRITE, flags = _O_RDWR | _O_APPEND;
    if (mode != File::Mode::read) disposition = OPEN_ALWAYS;
    const HANDLE handle = open_regular(path, access, disposition, error);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    // From here the descriptor owns the handle and _close closes both; only when this call fails
    // must the handle be closed directly. _O_BINARY keeps line ends and Ctrl-Z bytes untranslated.
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        error = FileError::failed;
        return std::nullopt;
    }
    return File(descriptor, path);
}

FileStamp File::stamp() const {
    return stamp_of(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor_))).value_or(FileStamp{});
}

std::optional<FileStamp> file_stamp(std::string_view path) {
    // Access 0 asks for information only, and the backup flag lets folders be stamped too. A link
    // is followed, so the stamp is its target's.
    const Handle file(CreateFileW(api_path(path).c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return file.valid() ? stamp_of(file.get()) : std::nullopt;
}

std::optional<std::uint64_t> file_size(std::string_view path) {
    WIN32_FILE_ATTRIBUTE_DATA info{};
    // Read by name without opening the file; for a link these are the link's own data, unlike in
    // file_stamp.
    if (!GetFileAttributesExW(api_path(path).c_str(), GetFileExInfoStandard, &info)) {
        return std::nullopt;
    }
    return (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

bool name_taken(std::string_view path) {
    return GetFileAttributesW(api_path(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool is_special_file(std::string_view path) {
    // A link to a folder carries the directory attribute as well, so links are excluded here and
    // left to is_link.
    const DWORD attributes = GetFileAttributesW(api_path(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0;
}

bool is_link(std::string_view path) {
    const DWORD attributes = GetFileAttributesW(api_path(path).c_str());
    // Reparse points include junctions as well as symbolic links.
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool remove_file(std::string_view path, FileError& error) {
    // Given a symbolic link, this deletes the link and leaves its target.
    if (DeleteFileW(api_path(path).c_str())) return true;
    error = last_error();
    return false;
}

bool rename_file(std::string_view from, std::string_view to, FileError& error) {
    // Write-through makes the call return only once the move is on disk. Copying is not allowed
    // for, so a move to another volume fails.
    if (MoveFileExW(api_path(from).c_str(), api_path(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    error = last_error();
    return false;
}

bool make_folder(std::string_view path) {
    // Only the last folder of the path is created; a missing parent gives false.
    return CreateDirectoryW(api_path(path).c_str(), nullptr) ||
           GetLastError() == ERROR_ALREADY_EXISTS;
}

std::vector<std::string> regular_files_in(std::string_view folder) {
    std::vector<std::string> names;
    for_each_in_folder(folder, [&](const std::wstring& name, DWORD attributes) {
        if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT |
                           FILE_ATTRIBUTE_DEVICE)) != 0) {
            return;
        }
        std::string spelled;
        for (const wchar_t unit : name) {
            const int byte = unit < 0x80 ? static_cast<int>(unit) : cp852_from_unicode(unit);
            // A name with even one character outside the code page is left out whole, since a
            // changed spelling would not lead back to the file. The return ends this visit only;
            // the listing goes on.
            if (byte < 0 || (unit >= 0x80 && byte < 0x80)) return;  // not in code page 852
            spelled += static_cast<char>(byte);
        }
        names.push_back(std::move(spelled));
    });
    return names;
}

}  // namespace platform
