// The state folder on Windows: the program's folder in the user's local application data,
// which roaming profiles do not carry to another machine; its files read without following a
// link.
#include "platform/state_folder.hpp"

#include "platform/windows/open_files.hpp"
#include "platform/windows/wide_text.hpp"

namespace platform {
namespace {

// Room for any value the variables read here may hold.
constexpr DWORD variable_limit = 32767;

// Empty for an unset, an empty and an overlong variable alike: the call returns 0 on failure and
// the size needed when the buffer is too small.
std::wstring environment_variable(const wchar_t* name) {
    std::wstring value(variable_limit, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), variable_limit);
    if (length == 0 || length >= variable_limit) return std::wstring();
    value.resize(length);
    return value;
}

bool is_separator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// "C:\..." or "\\server\share\...": a path that no working folder changes.
bool is_absolute(const std::wstring& path) {
    // "C:notes" does not pass, since it depends on the working folder of that drive.
    const bool drive = path.size() >= 3 && path[1] == L':' && is_separator(path[2]);
    const bool share = path.size() >= 2 && is_separator(path[0]) && is_separator(path[1]);
    return drive || share;
}

bool is_folder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::wstring file_in(const NativePath& folder, std::string_view name) {
    std::wstring path = folder;
    if (path.empty() || !is_separator(path.back())) path += L'\\';
    path += wide_from_utf8(name);
    return path;
}

}  // namespace

std::optional<NativePath> state_folder_path() {
    std::wstring base = environment_variable(L"LOCALAPPDATA");
    // An unset variable comes back empty and stops here, so the state folder never lands relative
    // to the working folder.
    if (!is_absolute(base)) return std::nullopt;
    while (base.size() > 3 && is_separator(base.back())) base.pop_back();
    return base + L"\\Trelvik";
}

bool make_state_folder(const NativePath& folder) {
    if (is_folder(folder)) return true;
    // Past the root: "C:\" or "\\server\share\".
    std::size_t start = 3;
    // For "\\srv\data\me" start moves to 5, the separator after the server, then to 10, the one
    // after the share. With nothing after the share it becomes npos, and the loop below does not
    // run.
    if (is_separator(folder[0])) {
        start = folder.find_first_of(L"\\/", 2);
        start =
            start == std::wstring::npos ? folder.size() : folder.find_first_of(L"\\/", start + 1);
    }
    // CreateDirectoryW makes one level at a time, so parents come first: for "C:\Users\me\x" the
    // loop sees to "C:\Users", then "C:\Users\me". No separator ends the last level, which is made
    // after the loop.
    for (std::size_t at = folder.find_first_of(L"\\/", start); at != std::wstring::npos;
         at = folder.find_first_of(L"\\/", at + 1)) {
        const std::wstring on_the_way = folder.substr(0, at);
        if (!is_folder(on_the_way)) CreateDirectoryW(on_the_way.c_str(), nullptr);
    }
    CreateDirectoryW(folder.c_str(), nullptr);
    // Judged by what stands there now, not by the calls above, which also fail when another
    // process made the folder first.
    return is_folder(folder);
}

// Gives at most the first limit bytes: a longer file is cut there and still comes back as regular.
StateFile read_state_file(const NativePath& folder, std::string_view name, std::size_t limit) {
    StateFile found;
    // The link itself is opened, never what it points to, and then refused.
    const Handle file(CreateFileW(file_in(folder, name).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) {
        const DWORD error = GetLastError();
        const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        found.kind = missing ? StateFile::Kind::missing : StateFile::Kind::refused;
        return found;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    constexpr DWORD not_a_file =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    // Asked of the open handle, not of the name, so the answer holds for the very file read below
    // even if the name is replaced meanwhile. Pipes and consoles drop out by their type.
    if (GetFileType(file.get()) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(file.get(), &info) ||
        (info.dwFileAttributes & not_a_file) != 0) {
        found.kind = StateFile::Kind::refused;
        return found;
    }
    found.bytes.resize(limit);
    std::size_t got = 0;
    // One read may bring less than was asked for; a read of 0 bytes is the end of the file.
    while (got < limit) {
        DWORD n = 0;
        if (!ReadFile(file.get(), found.bytes.data() + got, static_cast<DWORD>(limit - got), &n,
                      nullptr)) {
            found.kind = StateFile::Kind::refused;
            found.bytes.clear();
            return found;
        }
        if (n == 0) break;
        got += n;
    }
    found.bytes.resize(got);
    found.kind = StateFile::Kind::regular;
    return found;
}

// The caller learns only whether the write succeeded: the reason left in error goes no further.
bool write_state_file(const NativePath& folder, std::string_view name, std::string_view bytes,
                      bool replace) {
    const std::wstring target = file_in(folder, name);
    FileError error = FileError::none;
    return write_whole_native_file(utf8_from_wide(target), target, 0, bytes, replace, error);
}

// A link is itself deleted, not the file it leads to. False also when there was nothing to delete.
bool remove_state_file(const NativePath& folder, std::string_view name) {
    return DeleteFileW(file_in(folder, name).c_str()) != 0;
}

// Whether something other than a folder stands at some level of the path, so that the folder
// cannot be made. Missing levels do not count. In the last pass at is npos and substr gives the
// whole path, so the folder itself is tested before the loop ends.
bool state_folder_taken(const NativePath& folder) {
    for (std::size_t at = folder.find_first_of(L"\\/", 3);;
         at = folder.find_first_of(L"\\/", at + 1)) {
        const DWORD attributes = GetFileAttributesW(folder.substr(0, at).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            return true;
        }
        if (at == std::wstring::npos) return false;
    }
}

std::string shown_path(const NativePath& path) {
    return utf8_from_wide(path);
}

}  // namespace platform
