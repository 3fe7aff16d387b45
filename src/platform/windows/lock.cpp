// The lock of a dictionary on Windows: LockFileEx on a lock file of its own. The dictionary
// cannot carry the lock itself: a rewrite renames its new file over the old one, which Windows
// refuses while the old one is open. Nor does the lock file lie beside it, where the user
// sees the folder: it is in the state folder (locks\ in %LOCALAPPDATA%\Trelvik), named after
// the dictionary's final path as the system spells it, so that every path to one dictionary
// leads to one lock. Copies of the program run by other users are not kept apart by it.
#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cwctype>
#include <optional>
#include <string>

#include "platform/lock_steps.hpp"
#include "platform/replace_steps.hpp"
#include "platform/state_folder.hpp"
#include "platform/windows/open_files.hpp"

namespace platform {
namespace {

// The full path of `path` as the wide API takes it, for a file whose final path the system
// does not tell.
std::wstring full_path(std::string_view path) {
    const std::wstring given = api_path(path);
    std::wstring full(32768, L'\0');
    const DWORD length =
        GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size()) return given;
    full.resize(length);
    return full;
}

// The lock file of the dictionary at `path`, open as `dictionary`: FNV-1a of its final path
// names it.
std::optional<std::wstring> lock_file_of(std::string_view path_given, HANDLE dictionary) {
    std::wstring path = final_path(dictionary);
    if (path.empty()) path = full_path(path_given);
    const auto state = state_folder_path();
    if (!state) return std::nullopt;
    // Letters small: names differ in more than case.
    std::uint64_t hash = 14695981039346656037ull;
    for (const wchar_t unit : path) {
        hash = (hash ^ static_cast<std::uint16_t>(std::towlower(unit))) * 1099511628211ull;
    }
    const std::wstring folder = *state + L"\\locks";
    if (!make_state_folder(folder)) return std::nullopt;
    wchar_t name[17];
    for (int i = 15; i >= 0; --i, hash >>= 4) name[i] = L"0123456789abcdef"[hash & 0xF];
    name[16] = L'\0';
    return folder + L"\\" + name + L".lck";
}

}  // namespace

LockTry try_lock(std::string_view path, int& descriptor) {
    FileError error = FileError::none;
    Handle dictionary(open_regular(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, error));
    if (!dictionary.valid()) {
        return error == FileError::missing ? LockTry::missing : LockTry::failed;
    }
    const auto lock_path = lock_file_of(path, dictionary.get());
    if (!lock_path) return LockTry::failed;
    Handle file(CreateFileW(lock_path->c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return LockTry::failed;
    OVERLAPPED first_byte{};
    if (!LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                    &first_byte)) {
        return GetLastError() == ERROR_LOCK_VIOLATION ? LockTry::busy : LockTry::failed;
    }
    const int held = _open_osfhandle(reinterpret_cast<intptr_t>(file.get()), _O_RDONLY | _O_BINARY);
    if (held < 0) return LockTry::failed;  // the handle's close lets the lock go
    file.release();
    descriptor = held;
    return LockTry::held;
}

// The lock is let go before the close: Windows lets a closed file's locks go in its own time.
void unlock(int descriptor) {
    OVERLAPPED first_byte{};
    UnlockFileEx(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)), 0, 1, 0, &first_byte);
    _close(descriptor);
}

}  // namespace platform
