// Files on Windows: code page 852 names become UTF-16 and go to the wide API, so a dictionary
// named "Zwierzęta" is Zwierzęta.dat in Explorer. Open files are C runtime descriptors over
// Win32 handles; a replaced file is written next to the old one, flushed to the disk, and
// moved over it with write-through.
#include "platform/files.hpp"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "platform/descriptors.hpp"
#include "platform/windows/wide_text.hpp"
#include "platform/windows/windows_api.hpp"
#include "platform/write_steps.hpp"

namespace platform {
namespace {

constexpr std::size_t buffer_size = 64 * 1024;
// The longest name a folder takes, in UTF-16 units.
constexpr std::size_t name_limit = 255;

// Closes a handle on every path out of a function.
class Handle {
  public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    void release() { handle_ = INVALID_HANDLE_VALUE; }
    // Closes now and reports whether the close succeeded.
    bool close() {
        const HANDLE handle = std::exchange(handle_, INVALID_HANDLE_VALUE);
        return handle == INVALID_HANDLE_VALUE || CloseHandle(handle) != 0;
    }

  private:
    HANDLE handle_;
};

bool write_all(HANDLE handle, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

// A path for the wide API. Past the classic limit of 260 characters a path goes to the API
// whole, as "\\?\" and the full path, which the API then takes as it is.
std::wstring api_path(std::string_view path) {
    const std::wstring wide = wide_path(path);
    const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    // Room for a temporary name next to the file, and for a folder's own limit.
    if (needed == 0 || needed + 12 < MAX_PATH) return wide;
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return wide;
    full.resize(length);
    if (full.starts_with(L"\\\\?\\")) return full;
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// The part of a file's name that its temporary file's name repeats, cut so that the temporary
// name (a dot, the stem, a dot and six random characters) fits a folder, also one on a file
// system that counts a name in bytes of UTF-8 (a share served from Linux, wine).
std::wstring temporary_stem(const std::wstring& name) {
    constexpr std::size_t room = name_limit - std::wstring_view(L"..XXXXXX").size();
    std::size_t units = 0;
    std::size_t utf8_bytes = 0;
    while (units < name.size()) {
        const auto c = static_cast<unsigned>(name[units]);
        const std::size_t bytes = c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (units + 1 > room || utf8_bytes + bytes > room) break;
        utf8_bytes += bytes;
        ++units;
    }
    return name.substr(0, units);
}

// Removes a temporary file unless the write it belongs to succeeded.
class TemporaryFile {
  public:
    explicit TemporaryFile(std::wstring path) : path_(std::move(path)) {}
    ~TemporaryFile() {
        if (!kept_) DeleteFileW(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::wstring& path() const { return path_; }
    void keep() { kept_ = true; }

  private:
    std::wstring path_;
    bool kept_ = false;
};

// Creates a new, empty file with a random name next to `target`; its handle and name.
std::pair<HANDLE, std::wstring> create_temporary_next_to(const std::wstring& target) {
    const auto separator = target.find_last_of(L'\\');
    const std::wstring folder =
        separator == std::wstring::npos ? std::wstring() : target.substr(0, separator + 1);
    const std::wstring name =
        separator == std::wstring::npos ? target : target.substr(separator + 1);
    static std::minstd_rand random(static_cast<unsigned>(GetTickCount()) ^ GetCurrentProcessId());
    constexpr wchar_t letters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring path = folder + L"." + temporary_stem(name) + L".";
        for (int i = 0; i < 6; ++i) path += letters[random() % (std::size(letters) - 1)];
        const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) return {handle, path};
        if (GetLastError() != ERROR_FILE_EXISTS) break;
    }
    return {INVALID_HANDLE_VALUE, std::wstring()};
}

bool fail(FileError& error, FileError cause) {
    error = cause;
    return false;
}

// The error of the last failed call of the Windows API.
bool fail(FileError& error) {
    switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
            return fail(error, FileError::missing);
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return fail(error, FileError::exists);
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return fail(error, FileError::denied);
        default:
            return fail(error, FileError::failed);
    }
}

// The final path of an open handle, as the system spells it; empty when it cannot tell.
std::wstring final_path(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD length =
            GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
        if (length == 0) return std::wstring();
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length + 1);
    }
    return std::wstring();
}

std::wstring folder_part(const std::wstring& path) {
    const auto separator = path.find_last_of(L'\\');
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

// Opens the regular file `path` names, sharing everything (so that it may still be replaced
// or deleted, as on POSIX systems). A folder or a device is seen for what it is and closed;
// a link (reparse point) in a folder must lead to a file in that same folder.
HANDLE open_regular(std::string_view path, DWORD access, DWORD disposition, FileError& error) {
    const std::wstring wide = api_path(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        fail(error, FileError::not_regular);
        return INVALID_HANDLE_VALUE;
    }
    Handle file(CreateFileW(wide.c_str(), access,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        fail(error);
        return INVALID_HANDLE_VALUE;
    }
    if (GetFileType(file.get()) != FILE_TYPE_DISK) {
        fail(error, FileError::not_regular);
        return INVALID_HANDLE_VALUE;
    }
    const auto separator = wide.find_last_of(L'\\');
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
        separator != std::wstring::npos) {
        Handle folder(CreateFileW(wide.substr(0, separator).c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        const std::wstring folder_path = folder.valid() ? final_path(folder.get()) : L"";
        if (folder_path.empty() || folder_part(final_path(file.get())) != folder_path) {
            fail(error, FileError::outside);
            return INVALID_HANDLE_VALUE;
        }
    }
    const HANDLE handle = file.get();
    file.release();
    return handle;
}

// The stem of a temporary file's name (UTF-8), or nothing when the name is not one.
std::optional<std::string_view> stem_of_temporary(std::string_view name) {
    constexpr std::size_t added = std::string_view("..XXXXXX").size();
    constexpr std::size_t random_characters = 6;
    if (name.size() < added + 1 || name.front() != '.') return std::nullopt;
    if (name[name.size() - random_characters - 1] != '.') return std::nullopt;
    for (const char c : name.substr(name.size() - random_characters)) {
        const bool letter_or_digit =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letter_or_digit) return std::nullopt;
    }
    return name.substr(1, name.size() - added);
}

std::string utf8_from_wide(std::wstring_view wide) {
    std::string utf8;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t c = static_cast<char32_t>(wide[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size()) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(wide[++i]) - 0xDC00);
        }
        append_utf8(utf8, c);
    }
    return utf8;
}

// Calls `visit` with the name and attributes of everything in `folder`.
void for_each_in_folder(std::string_view folder,
                        const std::function<void(const std::wstring&, DWORD)>& visit) {
    std::wstring pattern = api_path(folder);
    if (!pattern.empty() && pattern.back() != L'\\') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") visit(name, found.dwFileAttributes);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

}  // namespace

FileNameCheck check_file_name(std::string_view name) {
    constexpr std::string_view forbidden = "<>:\"/\\|?*";
    const bool bad_character = std::any_of(name.begin(), name.end(), [&](char c) {
        return static_cast<unsigned char>(c) < 0x20 || forbidden.find(c) != std::string_view::npos;
    });
    if (name.empty() || bad_character || name.back() == ' ' || name.back() == '.') {
        return FileNameCheck::not_allowed;
    }
    // Device names, with any extension: "CON", "nul.txt", "COM1.dat".
    std::string base(name.substr(0, name.find('.')));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    for (char& c : base) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    const bool numbered = base.size() == 4 &&
                          (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '0' &&
                          base[3] <= '9';
    if (numbered || base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" ||
        base == "CONIN$" || base == "CONOUT$") {
        return FileNameCheck::not_allowed;
    }
    return wide_path(name).size() <= name_limit ? FileNameCheck::usable : FileNameCheck::too_long;
}

bool write_descriptor(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30));
        const int written = _write(descriptor, bytes.data(), chunk);
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::size_t read_descriptor_at(int descriptor, std::uint64_t offset, char* data,
                               std::size_t count) {
    // Through the handle with an offset, so the descriptor's own position stays.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
    if (!ReadFile(handle, data, wanted, &got, &at)) return 0;
    return got;
}

bool sync_descriptor(int descriptor) {
    return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor))) != 0;
}

void cut_descriptor(int descriptor, std::uint64_t size) {
    [[maybe_unused]] const errno_t cut = _chsize_s(descriptor, static_cast<__int64>(size));
}

std::uint64_t descriptor_size(int descriptor) {
    struct _stat64 info {};
    if (_fstat64(descriptor, &info) != 0) return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

void close_descriptor(int descriptor) {
    _close(descriptor);
}

std::optional<File> open_file(std::string_view path, File::Mode mode, FileError& error) {
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    int flags = _O_RDONLY;
    if (mode == File::Mode::append) access = GENERIC_WRITE, flags = _O_WRONLY | _O_APPEND;
    if (mode == File::Mode::read_append) access |= GENERIC_WRITE, flags = _O_RDWR | _O_APPEND;
    if (mode != File::Mode::read) disposition = OPEN_ALWAYS;
    const HANDLE handle = open_regular(path, access, disposition, error);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        fail(error, FileError::failed);
        return std::nullopt;
    }
    return File(descriptor, path);
}

std::optional<std::uint64_t> file_size(std::string_view path) {
    WIN32_FILE_ATTRIBUTE_DATA info{};
    if (!GetFileAttributesExW(api_path(path).c_str(), GetFileExInfoStandard, &info)) {
        return std::nullopt;
    }
    return (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

bool name_taken(std::string_view path) {
    return GetFileAttributesW(api_path(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool is_special_file(std::string_view path) {
    const DWORD attributes = GetFileAttributesW(api_path(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0;
}

namespace {

// Writes a new file for `path` with `write` (given the temporary file's handle) and moves it
// in place: over the old file when `replace` is set, beside no file of that name otherwise.
// The temporary file is held open without sharing while it is written, so that no start-up
// sweep takes it. The new file takes over the old one's attributes; a read-only file is
// replaced and stays read-only, as its permission bits stay on POSIX systems.
bool replace_with(std::string_view path, const std::function<bool(HANDLE)>& write, bool replace,
                  FileError& error) {
    const std::wstring target = api_path(path);
    const DWORD old_attributes = GetFileAttributesW(target.c_str());
    if (old_attributes != INVALID_FILE_ATTRIBUTES &&
        (old_attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
        return fail(error, FileError::not_regular);
    }
    constexpr DWORD kept_attributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                      FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD attributes =
        old_attributes == INVALID_FILE_ATTRIBUTES ? 0 : old_attributes & kept_attributes;

    if (!step_allowed(WriteStep::create_temporary, path)) return fail(error, FileError::failed);
    auto [handle, temporary_path] = create_temporary_next_to(target);
    if (handle == INVALID_HANDLE_VALUE) return fail(error);
    TemporaryFile temporary(temporary_path);  // removed after the handle is closed
    Handle file(handle);

    if (!step_allowed(WriteStep::write_temporary, path)) return fail(error, FileError::failed);
    if (!write(file.get())) return fail(error);
    if (!step_allowed(WriteStep::sync_temporary, path)) return fail(error, FileError::failed);
    if (!FlushFileBuffers(file.get())) return fail(error);
    if (!step_allowed(WriteStep::close_temporary, path)) return fail(error, FileError::failed);
    if (!file.close()) return fail(error);
    if (attributes != 0) SetFileAttributesW(temporary.path().c_str(), attributes);
    const bool read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (read_only) SetFileAttributesW(target.c_str(), old_attributes & ~FILE_ATTRIBUTE_READONLY);
    if (!step_allowed(WriteStep::rename, path) ||
        !MoveFileExW(temporary.path().c_str(), target.c_str(),
                     MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0))) {
        const DWORD code = GetLastError();
        if (read_only) SetFileAttributesW(target.c_str(), old_attributes);
        SetFileAttributesW(temporary.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        SetLastError(code);
        return fail(error);
    }
    temporary.keep();
    // The write-through move is on the disk when it returns; there is no folder to sync.
    if (!step_allowed(WriteStep::sync_folder, path)) {
        if (!replace) DeleteFileW(target.c_str());
        return fail(error, FileError::failed);
    }
    return true;
}

// Copies `count` bytes of `from`, starting at `offset`, to the end of what `to` holds.
bool copy_range(HANDLE from, HANDLE to, std::uint64_t offset, std::uint64_t count) {
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(count, buffer_size)));
    while (count > 0) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        const auto wanted = static_cast<DWORD>(std::min<std::uint64_t>(count, buffer.size()));
        DWORD got = 0;
        if (!ReadFile(from, buffer.data(), wanted, &got, &at) || got == 0) return false;
        if (!write_all(to, std::string_view(buffer.data(), got))) return false;
        offset += got;
        count -= got;
    }
    return true;
}

std::uint64_t size_of(HANDLE file) {
    LARGE_INTEGER size{};
    return GetFileSizeEx(file, &size) ? static_cast<std::uint64_t>(size.QuadPart) : 0;
}

}  // namespace

bool replace_file(std::string_view path, std::string_view bytes, FileError& error) {
    return replace_with(
        path, [bytes](HANDLE file) { return write_all(file, bytes); }, true, error);
}

bool copy_file(std::string_view from, std::string_view to, FileError& error) {
    Handle source(open_regular(from, GENERIC_READ, OPEN_EXISTING, error));
    if (!source.valid()) return false;
    const std::uint64_t size = size_of(source.get());
    return replace_with(
        to, [&](HANDLE file) { return copy_range(source.get(), file, 0, size); }, true, error);
}

bool create_file(std::string_view path, std::string_view bytes, FileError& error) {
    if (name_taken(path)) return fail(error, FileError::exists);
    return replace_with(
        path, [bytes](HANDLE file) { return write_all(file, bytes); }, false, error);
}

bool remove_file(std::string_view path, FileError& error) {
    return DeleteFileW(api_path(path).c_str()) || fail(error);
}

bool rename_file(std::string_view from, std::string_view to, FileError& error) {
    return MoveFileExW(api_path(from).c_str(), api_path(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ||
           fail(error);
}

namespace {

// The stamp of an open file: size, write time, file index and volume.
std::optional<FileStamp> stamp_of(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) return std::nullopt;
    const auto modified = (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                          info.ftLastWriteTime.dwLowDateTime;  // 100 ns steps since 1601
    return FileStamp{(static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
                     static_cast<std::int64_t>(modified) * 100,
                     (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                     info.dwVolumeSerialNumber};
}

}  // namespace

std::optional<FileStamp> file_stamp(std::string_view path) {
    const Handle file(CreateFileW(api_path(path).c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return file.valid() ? stamp_of(file.get()) : std::nullopt;
}

FileStamp File::stamp() const {
    return stamp_of(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor_))).value_or(FileStamp{});
}

bool replace_file_range(std::string_view path, std::uint64_t cut_start, std::uint64_t cut_end,
                        std::string_view bytes, const std::optional<FileStamp>& expected) {
    FileError error = FileError::none;
    Handle source(open_regular(path, GENERIC_READ, OPEN_EXISTING, error));
    if (!source.valid()) return false;
    if (expected && stamp_of(source.get()) != expected) return false;
    const std::uint64_t size = size_of(source.get());
    if (cut_start > cut_end || cut_end > size) return false;
    return replace_with(
        path,
        [&](HANDLE file) {
            const bool written = copy_range(source.get(), file, 0, cut_start) &&
                                 write_all(file, bytes) &&
                                 copy_range(source.get(), file, cut_end, size - cut_end);
            source.close();  // before the move: an open file may not be replaced
            return written;
        },
        true, error);
}

// Here backups stay copies: no second name is made, and the caller copies.
std::optional<KeptVersion> KeptVersion::keep(std::string_view, std::string_view, FileError& error) {
    error = FileError::unsupported;
    return std::nullopt;
}

KeptVersion::~KeptVersion() = default;

bool KeptVersion::replaced() const {
    return false;
}

bool KeptVersion::publish(FileError& error) {
    error = FileError::failed;
    return false;
}

// Windows frees a replaced file within the move; nothing is left to wait for.
void finish_freeing_files() {}

bool make_folder(std::string_view path) {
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
            if (byte < 0 || (unit >= 0x80 && byte < 0x80)) return;  // not in code page 852
            spelled += static_cast<char>(byte);
        }
        names.push_back(std::move(spelled));
    });
    return names;
}

void remove_leftover_temporaries(std::string_view folder,
                                 const std::function<bool(std::string_view stem)>& ours) {
    std::wstring prefix = api_path(folder);
    if (!prefix.empty() && prefix.back() != L'\\') prefix += L'\\';
    for_each_in_folder(folder, [&](const std::wstring& name, DWORD attributes) {
        if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) return;
        const std::string utf8 = utf8_from_wide(name);
        const auto stem = stem_of_temporary(utf8);
        const bool cut = name.size() >= name_limit - 3;  // a stem cut to fit a long name
        // A writer holds its temporary file open without sharing: the deletion then fails.
        if (stem && (ours(*stem) || cut)) DeleteFileW((prefix + name).c_str());
    });
}

}  // namespace platform
