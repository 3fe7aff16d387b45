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
#include "platform/windows/wide_text.hpp"
#include "platform/windows/windows_api.hpp"

namespace platform {
namespace {

constexpr std::size_t buffer_size = 64 * 1024;
// The longest name a folder takes, in UTF-16 units.
constexpr std::size_t name_limit = 255;

std::function<bool(WriteStep, std::string_view)>& fault_hook() {
    static std::function<bool(WriteStep, std::string_view)> hook;
    return hook;
}

// False when a test wants this step to fail.
bool step_allowed(WriteStep step, std::string_view path) {
    return !fault_hook() || fault_hook()(step, path);
}

// Closes a handle on every path out of a function.
class Handle {
  public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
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

bool write_all(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30));
        const int written = _write(descriptor, bytes.data(), chunk);
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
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

}  // namespace

std::string native_path(std::string_view path) {
    std::string native;
    native.reserve(path.size() * 2);
    for (const char byte : path) {
        const auto code = static_cast<unsigned char>(byte);
        if (code == '/') {
            native += '\\';
        } else if (code < 0x80) {
            native += byte;
        } else {
            append_utf8(native, cp852_glyphs[code]);
        }
    }
    return native;
}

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

File::File(int descriptor, std::string_view path) : descriptor_(descriptor), path_(path) {}

File::File(File&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      path_(std::move(other.path_)),
      position_(other.position_),
      buffer_(std::move(other.buffer_)),
      buffer_offset_(other.buffer_offset_) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) _close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
        path_ = std::move(other.path_);
        position_ = other.position_;
        buffer_ = std::move(other.buffer_);
        buffer_offset_ = other.buffer_offset_;
    }
    return *this;
}

File::~File() {
    if (descriptor_ >= 0) _close(descriptor_);
}

std::optional<File> File::open(std::string_view path, Mode mode) {
    // Opened sharing everything, delete included, so that a file open for reading can still
    // be replaced or deleted, as on POSIX systems.
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    int flags = _O_RDONLY;
    if (mode == Mode::append) access = GENERIC_WRITE, flags = _O_WRONLY | _O_APPEND;
    if (mode == Mode::read_append) access |= GENERIC_WRITE, flags = _O_RDWR | _O_APPEND;
    if (mode != Mode::read) disposition = OPEN_ALWAYS;
    const HANDLE handle = CreateFileW(api_path(path).c_str(), access,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return std::nullopt;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        return std::nullopt;
    }
    return File(descriptor, path);
}

std::uint64_t File::size() const {
    struct _stat64 info {};
    if (_fstat64(descriptor_, &info) != 0) return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

bool File::fill(std::uint64_t offset) {
    // Reads at `offset` through the handle, leaving the descriptor's own position (the end,
    // for appends) alone.
    buffer_.resize(buffer_size);
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD count = 0;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor_));
    if (!ReadFile(handle, buffer_.data(), static_cast<DWORD>(buffer_size), &count, &at)) count = 0;
    buffer_.resize(count);
    buffer_offset_ = offset;
    return !buffer_.empty();
}

std::size_t File::read_at(std::uint64_t offset, void* data, std::size_t count) {
    auto* out = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < count) {
        const std::uint64_t at = offset + done;
        if (at < buffer_offset_ || at >= buffer_offset_ + buffer_.size()) {
            if (!fill(at)) break;
        }
        const auto start = static_cast<std::size_t>(at - buffer_offset_);
        const std::size_t take = std::min(count - done, buffer_.size() - start);
        std::copy_n(buffer_.data() + start, take, out + done);
        done += take;
    }
    return done;
}

std::size_t File::read(void* data, std::size_t count) {
    const std::size_t done = read_at(position_, data, count);
    position_ += done;
    return done;
}

int File::get() {
    unsigned char byte = 0;
    return read(&byte, 1) == 1 ? byte : -1;
}

bool File::append(std::string_view bytes) {
    buffer_.clear();
    const std::uint64_t old_size = size();
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor_));
    if (step_allowed(WriteStep::append, path_) && write_all(descriptor_, bytes) &&
        FlushFileBuffers(handle)) {
        return true;
    }
    [[maybe_unused]] const errno_t cut = _chsize_s(descriptor_, static_cast<__int64>(old_size));
    return false;
}

std::optional<std::string> read_file(std::string_view path) {
    auto file = File::open(path, File::Mode::read);
    if (!file) return std::nullopt;
    std::string content(static_cast<std::size_t>(file->size()), '\0');
    content.resize(file->read(content.data(), content.size()));
    return content;
}

std::optional<std::uint64_t> file_size(std::string_view path) {
    WIN32_FILE_ATTRIBUTE_DATA info{};
    if (!GetFileAttributesExW(api_path(path).c_str(), GetFileExInfoStandard, &info)) {
        return std::nullopt;
    }
    return (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

bool file_exists(std::string_view path) {
    return file_size(path).has_value();
}

namespace {

// Writes a new file for `path` with `write` (given the temporary file's handle) and moves it
// over the old one. The new file takes over the old one's attributes; a read-only file is
// replaced and stays read-only, as its permission bits stay on POSIX systems.
bool replace_with(std::string_view path, const std::function<bool(HANDLE)>& write) {
    const std::wstring target = api_path(path);
    const DWORD old_attributes = GetFileAttributesW(target.c_str());
    constexpr DWORD kept_attributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                      FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD attributes =
        old_attributes == INVALID_FILE_ATTRIBUTES ? 0 : old_attributes & kept_attributes;

    if (!step_allowed(WriteStep::create_temporary, path)) return false;
    auto [handle, temporary_path] = create_temporary_next_to(target);
    if (handle == INVALID_HANDLE_VALUE) return false;
    TemporaryFile temporary(temporary_path);  // removed after the handle is closed
    Handle file(handle);

    if (!step_allowed(WriteStep::write_temporary, path) || !write(file.get())) return false;
    if (!step_allowed(WriteStep::sync_temporary, path) || !FlushFileBuffers(file.get())) {
        return false;
    }
    if (!step_allowed(WriteStep::close_temporary, path) || !file.close()) return false;
    if (attributes != 0) SetFileAttributesW(temporary.path().c_str(), attributes);
    const bool read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (read_only) SetFileAttributesW(target.c_str(), old_attributes & ~FILE_ATTRIBUTE_READONLY);
    if (!step_allowed(WriteStep::rename, path) ||
        !MoveFileExW(temporary.path().c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        if (read_only) SetFileAttributesW(target.c_str(), old_attributes);
        SetFileAttributesW(temporary.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        return false;
    }
    temporary.keep();
    // The write-through move is on the disk when it returns; there is no folder to sync.
    step_allowed(WriteStep::sync_folder, path);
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

// Opens a file for reading only its attributes and identity, sharing everything.
HANDLE open_for_query(const std::wstring& path, DWORD access) {
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

bool replace_file(std::string_view path, std::string_view bytes) {
    return replace_with(path, [bytes](HANDLE file) { return write_all(file, bytes); });
}

std::optional<FileStamp> file_stamp(std::string_view path) {
    Handle file(open_for_query(api_path(path), 0));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file.valid() || !GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
    const auto modified = (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                          info.ftLastWriteTime.dwLowDateTime;  // 100 ns steps since 1601
    return FileStamp{(static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
                     static_cast<std::int64_t>(modified) * 100,
                     (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                     info.dwVolumeSerialNumber};
}

bool replace_file_range(std::string_view path, std::uint64_t cut_start, std::uint64_t cut_end,
                        std::string_view bytes) {
    Handle source(open_for_query(api_path(path), GENERIC_READ));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!source.valid() || !GetFileInformationByHandle(source.get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    const std::uint64_t size =
        (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (cut_start > cut_end || cut_end > size) return false;
    return replace_with(path, [&](HANDLE file) {
        const bool written = copy_range(source.get(), file, 0, cut_start) &&
                             write_all(file, bytes) &&
                             copy_range(source.get(), file, cut_end, size - cut_end);
        source.close();  // before the move: an open file may not be replaced
        return written;
    });
}

bool copy_file(std::string_view from, std::string_view to) {
    const auto content = read_file(from);
    return content && replace_file(to, *content);
}

bool make_folder(std::string_view path) {
    return CreateDirectoryW(api_path(path).c_str(), nullptr) ||
           GetLastError() == ERROR_ALREADY_EXISTS;
}

bool delete_file(std::string_view path) {
    if (DeleteFileW(api_path(path).c_str())) return true;
    const DWORD error = GetLastError();
    std::string report;
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
        error == ERROR_INVALID_NAME) {
        report = "Nie można odnaleźć pliku "_cp852;
    } else if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) {
        report = "Brak dostępu do pliku "_cp852;
    } else {
        report = "Nie można usunąć pliku "_cp852;
    }
    report += path;
    report += '\n';
    print(report);
    return false;
}

void set_write_fault_hook(std::function<bool(WriteStep, std::string_view)> hook) {
    fault_hook() = std::move(hook);
}

}  // namespace platform
