// Temporary files on Windows: their names, and the start-up sweep. A writer holds its
// temporary file open without sharing, so that a sweep cannot delete it meanwhile.
#include <fcntl.h>
#include <io.h>

#include <random>

#include "platform/replace_steps.hpp"
#include "platform/windows/open_files.hpp"
#include "platform/windows/wide_text.hpp"

namespace platform {
namespace {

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

// The attributes are given when the file is moved into place.
bool create_temporary(const NativePath& target, Permissions, Temporary& temporary) {
    auto [handle, path] = create_temporary_next_to(target);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const int descriptor =
        _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        DeleteFileW(path.c_str());
        SetLastError(ERROR_TOO_MANY_OPEN_FILES);
        return false;
    }
    temporary.descriptor = descriptor;
    temporary.name = std::move(path);
    return true;
}

void remove_leftover_temporaries(std::string_view folder,
                                 const std::function<bool(std::string_view stem)>& ours) {
    remove_leftover_temporaries_in(api_path(folder), ours);
}

void remove_leftover_temporaries_in(const NativePath& folder,
                                    const std::function<bool(std::string_view stem)>& ours) {
    std::wstring prefix = folder;
    if (!prefix.empty() && prefix.back() != L'\\') prefix += L'\\';
    for_each_in_native_folder(folder, [&](const std::wstring& name, DWORD attributes) {
        if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) return;
        const std::string utf8 = utf8_from_wide(name);
        const auto stem = stem_of_temporary(utf8);
        const bool cut = name.size() >= name_limit - 3;  // a stem cut to fit a long name
        // A writer holds its temporary file open without sharing: the deletion then fails.
        if (stem && (ours(*stem) || cut)) DeleteFileW((prefix + name).c_str());
    });
}

}  // namespace platform
