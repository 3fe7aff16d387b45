/*
 * Judges whether a name can be given to a file on Windows; length is tested last, so a name both
 * forbidden and too long is not_allowed.
 */
#include <algorithm>

#include "platform/files.hpp"
#include "platform/windows/open_files.hpp"
#include "platform/windows/wide_text.hpp"

namespace platform {

FileNameCheck check_file_name(std::string_view name) {
    constexpr std::string_view forbidden = "<>:\"/\\|?*";
    const bool bad_character = std::any_of(name.begin(), name.end(), [&](char c) {
        return static_cast<unsigned char>(c) < 0x20 || forbidden.find(c) != std::string_view::npos;
    });
    // Win32 drops a trailing space or dot, so "a." would reach the file "a".
    if (name.empty() || bad_character || name.back() == ' ' || name.back() == '.') {
        return FileNameCheck::not_allowed;
    }
    if (names_windows_device(name)) return FileNameCheck::not_allowed;
    return wide_path(name).size() <= name_limit ? FileNameCheck::usable : FileNameCheck::too_long;
}

}  // namespace platform
