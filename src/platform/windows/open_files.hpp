// Paths for the wide API and opens of regular files, for the Windows file code of this folder.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/files.hpp"
#include "platform/windows/windows_api.hpp"

namespace platform {

// The longest name a folder takes, in UTF-16 units.
inline constexpr std::size_t name_limit = 255;

// Closes a handle on every path out of a function.
class Handle {
  public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
    // Closes now and reports whether the close succeeded.
    bool close() {
        const HANDLE handle = std::exchange(handle_, INVALID_HANDLE_VALUE);
        return handle == INVALID_HANDLE_VALUE || CloseHandle(handle) != 0;
    }

  private:
    HANDLE handle_;
};

// A path for the wide API. Past the classic limit of 260 characters a path goes to the API
// whole, as "\\?\" and the full path, which the API then takes as it is.
std::wstring api_path(std::string_view path);

// Opens the regular file `path` names, sharing everything (so that it may still be replaced
// or deleted, as on POSIX systems). A folder or a device is seen for what it is and closed;
// a link (reparse point) in a folder must lead to a file in that same folder.
HANDLE open_regular(std::string_view path, DWORD access, DWORD disposition, FileError& error);

// The final path of an open handle, as the system spells it; empty when it cannot tell.
std::wstring final_path(HANDLE handle);

// Calls `visit` with the name and attributes of everything in `folder`.
void for_each_in_folder(std::string_view folder,
                        const std::function<void(const std::wstring&, DWORD)>& visit);
// The same for a folder given by its path for the wide API.
void for_each_in_native_folder(const std::wstring& folder,
                               const std::function<void(const std::wstring&, DWORD)>& visit);

}  // namespace platform
