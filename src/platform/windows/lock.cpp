// The lock of a dictionary on Windows: LockFileEx on a hidden file beside it, its name with
// ".lck" appended (as long as the ".BAK" of a backup name, so that it fits wherever that does).
// The dictionary cannot carry the lock itself: a rewrite renames its new file over the old
// one, which Windows refuses while the old one is open.
#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <string>

#include "platform/lock_steps.hpp"
#include "platform/replace_steps.hpp"
#include "platform/windows/open_files.hpp"

namespace platform {

LockTry try_lock(std::string_view path, int& descriptor) {
    const DWORD attributes = GetFileAttributesW(api_path(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return last_error() == FileError::missing ? LockTry::missing : LockTry::failed;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return LockTry::failed;
    Handle file(CreateFileW(api_path(std::string(path) + ".lck").c_str(),
                            GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr));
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
