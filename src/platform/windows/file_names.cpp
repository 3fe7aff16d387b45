#include <algorithm>
#include <string>

#include "platform/files.hpp"
#include "platform/windows/open_files.hpp"
#include "platform/windows/wide_text.hpp"

namespace platform {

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

}  // namespace platform
